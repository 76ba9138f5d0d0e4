// AnimLib: small fire-and-forget animations that gameplay and views share:
// coins bursting out of the ground, the start arrow, the bar wave, and the
// fly-in, fly-out and scale-in moves of interface elements.
#pragma once

#include <functional>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/tween/ease.h"

namespace dapple {

class AnimLib {
 public:
  // The coin template; coins are pooled (MapPoolManager::GetPooled).
  static constexpr const char* kCoinPath = "Floors/gold_coin";
  static engine::GameObject* CreateCoin(const engine::Vec3& position, const engine::Vec2& angleRange,
                                        const engine::Vec2& distRange);
  static engine::GameObject* CreateStartArrow(engine::Transform* parent, const engine::Vec3& position);
  static engine::GameObject* CreateCubicWave(engine::Transform* parent, const engine::Vec3& position);
  static void FlyIn(engine::GameObject* o, float duration, const engine::Vec2& deltaVec, std::function<void()> done,
                    engine::Ease ease);
  static void FlyOut(engine::GameObject* o, float duration, const engine::Vec2& deltaVec, std::function<void()> done,
                     engine::Ease ease);
  static void ScaleIn(engine::Transform& t, float duration, engine::Ease ease);
};

// BarWave: four bars that sweep outwards when a cube dies or a run continues.
class BarWave : public engine::Component {
 public:
  // The bars are the wave's direct children unless a template names them.
  void Awake() override;
  void Animate();
  std::vector<engine::Ref<engine::GameObject>> bars;
};

}  // namespace dapple
