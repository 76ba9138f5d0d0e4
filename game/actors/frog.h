// Frog: the most common creature. It grows out of a lotus leaf or drops from
// the rain, waits, and jumps at a cell near the leader; it drowns in holes,
// dies on obstacles and is crushed by whatever lands on it while it waits.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/tween/tween_handle.h"
#include "game/actors/actor.h"
#include "game/map/int_vec2.h"
#include "game/core/fsm.h"
#include "game/cubes/cube_contact_target.h"

namespace engine {
class AudioClip;
}

namespace dapple {

class GameSession;
class Map;

class Frog : public Actor, public CubeContactTarget {
 public:
  static constexpr float kIdleSquash = 0.7f;
  static constexpr float kIdleHalfSeconds = 0.25f;
  static constexpr float kGrowSeconds = 0.35f;
  static constexpr float kSpawnWaitSeconds = 1.0f;
  static constexpr float kRainDropSeconds = 0.65f;
  static constexpr float kJumpHeight = 2.0f;
  static constexpr float kJumpSeconds = 1.2f;
  static constexpr float kMaxJumpLength = 5.0f;
  static constexpr int kJumpTries = 5;
  static constexpr float kHarmlessShare = 0.2f;  // of the jump, before it hurts
  static constexpr float kSinkHeight = -2.0f;
  static constexpr float kSinkSeconds = 0.5f;
  static constexpr float kCrushedHeight = 0.1f;
  static constexpr float kCrushedSeconds = 0.2f;
  static constexpr float kCrushedLinger = 3.0f;
  static constexpr float kEffectHeight = 0.5f;

  Frog();
  ~Frog() override;

  float alertRadius = 6.0f;
  float destructRadius = 10.0f;
  float alertDuration = 2.1f;
  engine::AudioClip* defaultSound = nullptr;
  engine::AudioClip* crushSound = nullptr;
  engine::Ref<engine::GameObject> view;
  engine::Ref<Map> map;
  FSM<Frog> fsm;
  engine::TweenHandle scaleTween;

  void Init(Map* owner);
  // The run's frog count holds this frog from now until its object goes.
  void CountIn(const std::shared_ptr<GameSession>& session);
  void StartWithSpawn();
  void StartWithRain(const engine::Vec3& fromPos);

  bool IsInAir() const;
  bool IsHarmless() const override;
  void Die() override;
  void Crush();
  void PlayFrogSound();
  void PlayFrogCrushedSound();

  // The running state's name, or "" when none runs.
  std::string StateName() const;
  IntVec2 Cell() const;

  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;

  // States.
  class EnterState;
  class RainState;
  class AlertState;
  class MoveState;
  class FallState;
  class DieState;
  class CrushedState;

  // Destroys the frog's object (once) and stops its machine.
  void DestroySelf(float delay = 0.0f);
  void SetColliderEnabled(bool on);

 private:
  bool CanChange() const;
  std::weak_ptr<GameSession> countedIn_;
  bool counted_ = false;
  bool gone_ = false;
};

}  // namespace dapple
