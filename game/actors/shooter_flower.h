// ShooterFlower: the plant on its own tile that turns its neck towards the
// leader and, while the leader is close, spits a bullet at it every 3 s.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/transform.h"
#include "game/actors/actor.h"
#include "game/core/fsm.h"
#include "game/cubes/cube_contact_target.h"
#include "game/map/grid_utils.h"

namespace dapple {

class Map;
class BulletStraight;

class ShooterFlower : public Actor, public CubeContactTarget {
 public:
  static constexpr const char* kPoolKey = "shooter_flower_animated";
  static constexpr const char* kBulletPath = "Floors/bullet_01";
  static constexpr const char* kShootSound = "Sound/shoot";
  static constexpr float kBulletSpeed = 2.0f;
  static constexpr int kBulletSeconds = 4;
  static constexpr float kMuzzleHeight = 0.5f;
  static constexpr float kSinkHeight = -2.0f;
  static constexpr float kSinkSeconds = 1.0f;
  static constexpr float kEffectHeight = 0.5f;

  ShooterFlower() : Actor(ActorType::ShooterFlower) {}

  float alertRadius = 5.0f;
  engine::Ref<engine::GameObject> neck;  // "head" when the template leaves it unset
  FSM<ShooterFlower> fsm;
  engine::Ref<Map> map;

  void Init(Map* owner);
  void Die() override;
  bool dead() const { return dead_; }
  IntVec2 Cell() const { return RoundToInt(transform().position()); }
  // Fires one bullet at the leader's position; null without a template.
  BulletStraight* Fire(const engine::Vec3& leaderPosition);

  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

  class AlertState;
  class ShootState;
  class FallState;

  // The flower leaves its tile through the pools, so the tile stays whole.
  void Remove();
  void MarkDead() { dead_ = true; }

 private:
  bool dead_ = false;
};

}  // namespace dapple
