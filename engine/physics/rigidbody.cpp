// Rigidbody integration (semi-implicit Euler) and registration.
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"

namespace engine {

// Forces and torques either build up as pending acceleration until the next Integrate call or
// change the velocities at once, depending on the mode. Integrate spends what is pending, then
// moves the transform by the resulting velocities. A negative slot_ means unregistered, so
// enabling, disabling and destruction may follow one another without adding or removing the body
// twice.
Rigidbody::~Rigidbody() {
  if (slot_ >= 0) PhysicsWorld::Main().RemoveBody(this);
}

void Rigidbody::OnEnable() {
  // Negated so that NaN is reported along with zero and negative mass.
  if (!(mass > 0)) {
    Log::Warning("[Physics] Rigidbody on '" + (gameObject() ? gameObject()->Path() : std::string("?")) +
                 "' has mass " + std::to_string(mass) + "; using 1");
  }
  if (slot_ < 0) PhysicsWorld::Main().AddBody(this);
}

void Rigidbody::OnDisable() {
  if (slot_ >= 0) PhysicsWorld::Main().RemoveBody(this);
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
  switch (mode) {
    // With effective mass 2, a Force of 10 adds 5 to the acceleration; an Impulse of 10 adds 5 to
    // the velocity immediately.
    case ForceMode::Force: pendingAcceleration_ += force / EffectiveMass(); break;
    case ForceMode::Acceleration: pendingAcceleration_ += force; break;
    case ForceMode::Impulse: velocity += force / EffectiveMass(); break;
    case ForceMode::VelocityChange: velocity += force; break;
  }
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
  switch (mode) {
    case ForceMode::Force: pendingAngularAcceleration_ += torque / EffectiveMass(); break;
    case ForceMode::Acceleration: pendingAngularAcceleration_ += torque; break;
    case ForceMode::Impulse: angularVelocity += torque / EffectiveMass(); break;
    case ForceMode::VelocityChange: angularVelocity += torque; break;
  }
}

void Rigidbody::Integrate(float dt, const Vec3& gravity) {
  const Vec3 acceleration = pendingAcceleration_ + (useGravity ? gravity : Vec3(0));
  const Vec3 angularAcceleration = pendingAngularAcceleration_;
  // Cleared before the early return, so forces applied while kinematic are dropped, not saved up
  // for later.
  pendingAcceleration_ = Vec3(0);
  pendingAngularAcceleration_ = Vec3(0);
  if (isKinematic || !gameObject() || gameObject()->destroyRequested()) return;

  // Velocity first, then position with the new velocity (stable for falling).
  velocity += acceleration * dt;
  // The clamp stops strong drag from reversing motion: drag 60 at dt 0.02 gives -0.2, taken as 0.
  if (drag > 0) velocity *= std::max(0.0f, 1.0f - drag * dt);
  angularVelocity += angularAcceleration * dt;
  if (angularDrag > 0) angularVelocity *= std::max(0.0f, 1.0f - angularDrag * dt);

  Transform& t = transform();
  if (velocity != Vec3(0)) t.SetPosition(t.position() + velocity * dt);
  const float speed = glm::length(angularVelocity);
  // The threshold avoids dividing by a near-zero speed when normalizing the axis. Multiplying on
  // the left turns about world axes.
  if (speed > 1e-9f) t.SetRotation(glm::angleAxis(speed * dt, angularVelocity / speed) * t.rotation());
}

}  // namespace engine
