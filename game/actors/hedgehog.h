// Hedgehog: a short-range roller. It waits, then rolls three cells along the
// axis that points most directly at the leader, stopping short of trees,
// trunks and scorpions; it dies on obstacles and drowns in holes. Its spines
// hurt like a snake's bite, so it goes by the snake's kind in contacts.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_handle.h"
#include "game/actors/actor.h"
#include "game/core/fsm.h"
#include "game/cubes/cube_contact_target.h"
#include "game/map/grid_utils.h"

namespace dapple {

class Map;

class Hedgehog : public Actor, public CubeContactTarget {
 public:
  static constexpr float kIdleSquash = 0.7f;
  static constexpr float kIdleHalfSeconds = 0.25f;
  static constexpr float kTurnSeconds = 0.5f;
  static constexpr float kRollCells = 3.0f;
  static constexpr float kSinkHeight = -2.0f;
  static constexpr float kSinkSeconds = 0.5f;
  static constexpr float kEffectHeight = 0.5f;

  Hedgehog() : Actor(ActorType::Snake) {}

  engine::Ref<Map> map;
  engine::TweenHandle scaleTween;
  FSM<Hedgehog> fsm;
  float speed = 2.0f;
  float alertRadius = 6.0f;
  float alertDuration = 1.0f;
  float destructRadius = 10.0f;
  engine::Ref<engine::GameObject> view;

  void Init();
  // Gives the hedgehog its map and runs it from its waiting state.
  void Start(Map* owner);
  void Die() override;
  std::string StateName() const { return fsm.state ? fsm.state->name() : std::string(); }
  IntVec2 Cell() const { return RoundToInt(transform().position()); }

  void Update() override;

  class AlertState;
  class MoveState;
  class DieState;
  class FallState;

  void DestroySelf();

 private:
  bool gone_ = false;
};

}  // namespace dapple
