// Template names and fields of BoxCollider, SphereCollider and Rigidbody.
#include "engine/physics/physics_registration.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/resources/component_registry.h"

namespace engine {

void RegisterPhysicsComponents() {
  ComponentRegistry& registry = ComponentRegistry::Main();
  // Members declared on Collider need the derived member-pointer type spelled out.
  registry.Register<BoxCollider>("BoxCollider")
      .Field<Vec3>("center", &BoxCollider::center)
      .Field<Vec3>("size", &BoxCollider::size)
      .Field<bool>("isTrigger", &BoxCollider::isTrigger);
  registry.Register<SphereCollider>("SphereCollider")
      .Field<Vec3>("center", &SphereCollider::center)
      .Field<float>("radius", &SphereCollider::radius)
      .Field<bool>("isTrigger", &SphereCollider::isTrigger);
  registry.Register<Rigidbody>("Rigidbody")
      .Field("mass", &Rigidbody::mass)
      .Field("useGravity", &Rigidbody::useGravity)
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("detectCollisions", &Rigidbody::detectCollisions)
      .Field("velocity", &Rigidbody::velocity)
      .Field("angularVelocity", &Rigidbody::angularVelocity)
      .Field("drag", &Rigidbody::drag)
      .Field("angularDrag", &Rigidbody::angularDrag);
}

}  // namespace engine
