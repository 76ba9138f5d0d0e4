// BulletStraight: a projectile that flies in a straight line for a fixed
// time, spinning, then shrinks away. The same component carries the shooter
// flower's shots, the cubes' arrows and fists, and bullets a cube reflects;
// its collision layer ("EnemyBullet" or "PlayerBullet") decides what it hurts.
// It hurts nothing itself: the contact rules of cubes and creatures do.
#pragma once

#include <string_view>

#include "engine/core/math.h"
#include "engine/tween/tween_handle.h"
#include "game/actors/actor.h"

namespace dapple {

class BulletStraight : public Actor {
 public:
  static constexpr float kSpinDegreesPerSecond = 360.0f;
  static constexpr float kShrinkSeconds = 0.5f;
  static constexpr const char* kEnemyLayer = "EnemyBullet";
  static constexpr const char* kPlayerLayer = "PlayerBullet";

  BulletStraight() : Actor(ActorType::BulletStraight) {}

  // Puts the bullet on the layer `layerName`, at `position`, and starts its
  // flight of `duration` whole seconds along `direction`.
  void Init(const engine::Vec3& position, const engine::Vec3& direction, float bulletSpeed, int bulletDuration,
            std::string_view layerName);
  // Flies on along `direction` for what is left of the flight time; each
  // redirection counts the time left from the start of the flight it stops.
  void MoveInDir(const engine::Vec3& direction);
  // The bullet and everything under it onto the layer `layerName` (unknown names warn).
  void SetLayer(std::string_view layerName);
  bool IsOnLayer(std::string_view layerName) const;
  // The direction of the current flight.
  const engine::Vec3& flightDirection() const { return flightDirection_; }

  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

  float duration = 5.0f;          // seconds of flight; Init sets it
  float speed = 0.0f;             // units per second; Init sets it
  engine::TweenHandle moveTween;  // the running flight, kept after it completes

 private:
  engine::Vec3 flightDirection_{0, 0, 1};
  bool shrinking_ = false;
};

}  // namespace dapple
