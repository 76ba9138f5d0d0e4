// Colliders: registration with the physics world and world shapes.
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

// Ties a collider's registration and edits to the main physics world, with proxy_ as the switch. A
// value below zero means unregistered, so enabling or disabling twice does nothing the second
// time. Setters store the new value before noting the edit, because the world reads the fields
// back later.
Collider::~Collider() {
  if (proxy_ >= 0) PhysicsWorld::Main().RemoveCollider(this);
}

Rigidbody* Collider::attachedRigidbody() const { return GetComponentInParent<Rigidbody>(); }

void Collider::OnEnable() {
  if (proxy_ < 0) PhysicsWorld::Main().AddCollider(this);
}

void Collider::OnDisable() {
  if (proxy_ >= 0) PhysicsWorld::Main().RemoveCollider(this);
}

// Without the check, an unregistered collider's -1 would cast to 4294967295 and index past the
// world's proxies.
void Collider::NoteEdit() {
  if (proxy_ >= 0) PhysicsWorld::Main().NoteEdit(static_cast<uint32_t>(proxy_));
}

void Collider::SetIsTrigger(bool trigger) {
  isTrigger_ = trigger;
  NoteEdit();
}

void Collider::SetCenter(const Vec3& center) {
  center_ = center;
  NoteEdit();
}

void BoxCollider::SetSize(const Vec3& size) {
  size_ = size;
  NoteEdit();
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  NoteEdit();
}

WorldShape BoxCollider::ComputeWorldShape() const {
  return WorldShape::Box(transform().localToWorldMatrix(), center(), size_);
}

WorldShape SphereCollider::ComputeWorldShape() const {
  return WorldShape::Sphere(transform().localToWorldMatrix(), center(), radius_);
}

}  // namespace engine
