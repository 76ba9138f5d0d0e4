// Snake: a slow hunter that crawls cell by cell to the free neighbour closest
// to the leader while it is within reach. Its head turns and moves, its tail
// (a separate object under the map) slides after it, and its pupils watch the
// leader. It dies on nail boards and other creatures and sinks into holes.
#pragma once

#include <array>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/transform.h"
#include "game/actors/actor.h"
#include "game/core/fsm.h"
#include "game/cubes/cube_contact_target.h"
#include "game/map/grid_utils.h"
#include "game/map/int_vec2.h"

namespace dapple {

class Map;

class Snake : public Actor, public CubeContactTarget {
 public:
  static constexpr float kTurnSeconds = 0.2f;
  static constexpr float kCrawlSeconds = 1.0f;
  static constexpr float kTailSeconds = 1.0f;
  static constexpr float kTailGap = 0.05f;
  static constexpr float kEyeShift = 0.1f;
  static constexpr float kSinkHeight = -2.0f;
  static constexpr float kSinkSeconds = 1.0f;
  static constexpr float kEffectHeight = 0.5f;
  static constexpr float kBehindRows = 12.0f;  // rows behind the leader at which it is removed

  Snake() : Actor(ActorType::Snake) {}

  engine::Ref<engine::GameObject> head;  // the part that turns and moves; the snake's own object when unset
  engine::Ref<engine::GameObject> tail;
  std::array<engine::Ref<engine::GameObject>, 2> eyes;
  float alertRadius = 10.0f;
  engine::Ref<Map> map;
  FSM<Snake> fsm;
  std::array<engine::Vec3, 2> eyesRef{};

  // Finds head, tail and eyes by name when the template leaves them unset.
  void Init(Map* owner);
  void Die() override;
  bool dead() const { return dead_; }
  IntVec2 Cell() const { return RoundToInt(transform().position()); }
  engine::Transform& headTransform() const;

  void Update() override;
  void OnDestroy() override;
  void OnTriggerEnter(engine::Collider& other) override;

  class AlertState;
  class MoveState;
  class FallState;
  class DieState;

  // Removes snake and tail (once).
  void DestroyWithTail();
  void MarkDead() { dead_ = true; }

 private:
  void MoveEyes(const engine::Vec3& leaderPosition);
  bool dead_ = false;
};

}  // namespace dapple
