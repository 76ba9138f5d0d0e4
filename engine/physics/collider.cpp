// Colliders: registration with the physics world and world shapes.
#include "engine/physics/collider.h"

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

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

WorldShape BoxCollider::ComputeWorldShape() const {
  return WorldShape::Box(transform().localToWorldMatrix(), center, size);
}

WorldShape SphereCollider::ComputeWorldShape() const {
  return WorldShape::Sphere(transform().localToWorldMatrix(), center, radius);
}

}  // namespace engine
