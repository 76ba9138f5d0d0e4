// BulletStraight: flight, spin, shrink and the contacts that remove it.
#include "game/actors/bullet_straight.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/cubes/cube.h"

namespace dapple {

using engine::Vec3;

// Position, duration and speed must be set before MoveInDir, which reads all three to work out
// where the flight ends.
void BulletStraight::Init(const Vec3& position, const Vec3& direction, float bulletSpeed, int bulletDuration,
                          std::string_view layerName) {
  SetLayer(layerName);
  transform().SetPosition(position);
  duration = static_cast<float>(bulletDuration);
  speed = bulletSpeed;
  MoveInDir(direction);
}

// Replaces the running flight with one from the current position. With a duration of 5, a turn 2
// seconds in leaves a flight of 3 seconds. The duration field itself stays 5.
void BulletStraight::MoveInDir(const Vec3& direction) {
  float remaining = duration;
  if (moveTween.IsActive()) {
    remaining -= moveTween.Elapsed();
    moveTween.Kill();
  }
  // A flight that has run its full time has nothing left, and the clamp keeps the new tween from
  // getting a negative length.
  remaining = std::max(0.0f, remaining);
  const float length = glm::length(direction);
  // A zero vector cannot be normalised, as dividing by its length would give NaN. The last
  // direction is used instead, which is +z before any flight.
  if (length <= 0.0f) {
    engine::Log::Warning("BulletStraight: no flight direction; the bullet keeps its facing");
  } else {
    flightDirection_ = direction / length;
    transform().SetRotation(engine::math::LookRotation(flightDirection_));
  }
  // The direction has length 1, so speed 6 with 3 seconds left ends 18 units away. Linear easing
  // then keeps the pace at exactly that speed.
  const Vec3 end = transform().position() + flightDirection_ * speed * remaining;
  moveTween = engine::TweenService::Main().Move(transform(), end, remaining);
  // Auto-kill is off so that the finished tween stays active and Update can see that it completed.
  moveTween.SetEase(engine::Ease::Linear).SetAutoKill(false);
}

void BulletStraight::SetLayer(std::string_view layerName) {
  const int layer = engine::Layers::NameToLayer(layerName);
  if (layer < 0) {
    engine::Log::Warning("BulletStraight: no layer named '" + std::string(layerName) + "'");
    return;
  }
  gameObject()->SetLayerRecursively(layer);
}

bool BulletStraight::IsOnLayer(std::string_view layerName) const {
  const int layer = engine::Layers::NameToLayer(layerName);
  // The check for a negative index keeps an unknown name from matching. Only the root object's
  // layer is compared.
  return layer >= 0 && gameObject()->layer() == layer;
}

void BulletStraight::Update() {
  transform().Rotate(Vec3(0, 0, kSpinDegreesPerSecond * engine::Time::deltaTime()));
  // Goes on only when a flight exists and has finished. The flag set below lets the shrink start
  // just once.
  if (shrinking_ || !moveTween.IsActive() || !moveTween.IsComplete()) return;
  moveTween.Kill();
  moveTween = {};
  shrinking_ = true;
  // The callback holds a Ref because a contact may destroy the bullet during the half second of
  // shrinking.
  const engine::Ref<engine::GameObject> self(gameObject());
  engine::TweenService::Main().Scale(transform(), 0.0f, kShrinkSeconds).OnComplete([self] {
    if (engine::GameObject* o = self.Get()) engine::Destroy(o);
  });
}

namespace {

bool RemovesEnemyBullet(ActorType kind) {
  switch (kind) {
    case ActorType::Cube:
    case ActorType::BunnyKing:
    case ActorType::Trunk:
    case ActorType::Tree:
      return true;
    default:
      return false;
  }
}

// Cubes are not listed, so the group's own shots pass through them. The king, trunks and trees
// stop bullets of both layers.
bool RemovesPlayerBullet(ActorType kind) {
  switch (kind) {
    case ActorType::Bee:
    case ActorType::Snake:
    case ActorType::Scorpion:
    case ActorType::Frog:
    case ActorType::ShooterFlower:
    case ActorType::BunnyKing:
    case ActorType::Trunk:
    case ActorType::Tree:
      return true;
    default:
      return false;
  }
}

}  // namespace

void BulletStraight::OnTriggerEnter(engine::Collider& other) {
  // Objects without an Actor never remove a bullet, even if their collider is solid.
  const Actor* actor = other.gameObject()->GetComponent<Actor>();
  if (!actor) return;
  // A bouncer reflects an enemy shot; the same contact must not also remove
  // it, whichever side's handler the physics calls first.
  if (IsOnLayer(kEnemyLayer) && actor->actorType == ActorType::Cube) {
    const Cube* cube = other.gameObject()->GetComponent<Cube>();
    // A dead bouncer stops the shot like any other cube. If the cube's handler ran first and
    // already moved the bullet to the player layer, this block is skipped, and the player list
    // below has no cubes, so the bullet survives in either order.
    if (cube && !cube->IsDead() && cube->skill() == CubeSkill::BulletBouncer) return;
  }
  const bool removed = (IsOnLayer(kEnemyLayer) && RemovesEnemyBullet(actor->actorType)) ||
                       (IsOnLayer(kPlayerLayer) && RemovesPlayerBullet(actor->actorType));
  // Destruction waits for the end of the frame, so the other side's handler
  // of this same contact still sees the bullet.
  if (removed) engine::Destroy(gameObject());
}

}  // namespace dapple
