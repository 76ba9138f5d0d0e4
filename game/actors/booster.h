// Booster: a timed item on a tile (an axe that cuts trees, a log that bridges
// water). Lying on the map it turns in place; once a cube of the group touches
// it, the controller carries it: it trails the leader, hovering over it, lends
// the leader its skill, blinks when its time is nearly up and then expires.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/object_blocks.h"
#include "game/actors/actor.h"
#include "game/cubes/cube_spec.h"

namespace engine {
class MeshRenderer;
}

namespace dapple {

class Cube;

enum class BoosterType { Log = 0, Axe = 1 };

class Booster : public Actor {
 public:
  // --- Tuning ----------------------------------------------------------------
  static constexpr float kDuration = 7.0f;               // seconds a booster is carried
  static constexpr float kDefaultCritRatio = 0.67f;      // share of the duration before it blinks
  static constexpr float kCarryHeight = 1.8f;            // hovers over the leader
  static constexpr float kFollowShare = 0.7f;            // of the way to the leader, per frame
  static constexpr float kSpinDegreesPerSecond = 160.0f;
  static constexpr float kBlinkInterval = 0.1f;          // seconds between visibility toggles

  Booster() : Actor(ActorType::Booster) {}

  BoosterType boosterType = BoosterType::Log;
  // Raised once, when the booster expires. Kept on the scene's block lists,
  // like the booster itself, so a booster built in play needs no heap.
  using Callbacks = std::vector<std::function<void()>, engine::object_blocks::Allocator<std::function<void()>>>;
  Callbacks OnBoosterExpired{[] {}};
  CubeSkill boosterSkill = CubeSkill::BridgeBuilder;
  float duration = kDuration;
  float critRatio = kDefaultCritRatio;
  bool statusMode = false;
  float timer = 0.0f;
  engine::RoutineHandle blinkingCoro;

  static CubeSkill SkillOf(BoosterType type) {
    return type == BoosterType::Axe ? CubeSkill::TreeStomper : CubeSkill::BridgeBuilder;
  }

  // Placed by the map: the skill follows the type, the clock starts afresh.
  void Init();
  // Carried from now on: it follows the leader and cannot be touched again.
  void FollowLeaderAsStatus(Cube* self);
  // Stops blinking, raises OnBoosterExpired and destroys the booster.
  void ForceExpire();
  void AnimateBlinkFade();
  bool IsBlinking() const;
  bool expired() const { return expired_; }

  void Awake() override;
  void LateUpdate() override;

 private:
  engine::Routine Blink();
  engine::MeshRenderer* FirstRenderer();

  engine::Ref<engine::MeshRenderer> blinkRenderer_;
  bool rendererLooked_ = false;
  bool expired_ = false;
};

}  // namespace dapple
