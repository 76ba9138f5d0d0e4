// Template names and fields of BoxCollider, SphereCollider and Rigidbody.
#include "engine/physics/physics_registration.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/resources/component_registry.h"

namespace engine {
namespace {
// A collider's numbers go through its setters, so the world hears of the edit.
template <class T, class V, auto get, auto set>
bool SetThrough(T& collider, const nlohmann::json& value, FieldContext& context) {
  V current = (collider.*get)();
  if (!ComponentRegistry::AssignField(current, value, context)) return false;
  (collider.*set)(current);
  return true;
}
}  // namespace

void RegisterPhysicsComponents() {
  ComponentRegistry& registry = ComponentRegistry::Main();
  // Members declared on Collider need the derived member-pointer type spelled out.
  registry.Register<BoxCollider>("BoxCollider")
      .Setter("center", SetThrough<BoxCollider, Vec3, &Collider::center, &Collider::SetCenter>)
      .Setter("size", SetThrough<BoxCollider, Vec3, &BoxCollider::size, &BoxCollider::SetSize>)
      .Setter("isTrigger", SetThrough<BoxCollider, bool, &Collider::isTrigger, &Collider::SetIsTrigger>);
  registry.Register<SphereCollider>("SphereCollider")
      .Setter("center", SetThrough<SphereCollider, Vec3, &Collider::center, &Collider::SetCenter>)
      .Setter("radius", SetThrough<SphereCollider, float, &SphereCollider::radius, &SphereCollider::SetRadius>)
      .Setter("isTrigger", SetThrough<SphereCollider, bool, &Collider::isTrigger, &Collider::SetIsTrigger>);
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
