// Rigidbody: a simple moving body the physics world integrates each fixed
// step (gravity, linear and angular velocity, drag). It has no collision
// response: bodies pass through each other and only report trigger contacts.
// The game launches coins with it: up, spinning, falling, then destroyed.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

enum class ForceMode {
  Force,           // mass-scaled, spread over the next step
  Acceleration,    // not mass-scaled, spread over the next step
  Impulse,         // mass-scaled, applied at once
  VelocityChange,  // not mass-scaled, applied at once
};

class Rigidbody : public Component {
 public:
  // Template-settable.
  float mass = 1.0f;          // kilograms; <= 0 is treated as 1 with a warning
  bool useGravity = true;
  bool isKinematic = false;   // moved by its transform only, never integrated
  bool detectCollisions = true;  // off: its colliders take part in no contacts and no queries
  Vec3 velocity{0, 0, 0};         // world units per second
  Vec3 angularVelocity{0, 0, 0};  // radians per second about a world axis
  float drag = 0.0f;              // linear damping per second
  float angularDrag = 0.05f;      // angular damping per second

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  // Torque about a world axis; the body's inertia is taken as its mass.
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;
  ~Rigidbody() override;

 private:
  friend class PhysicsWorld;
  // Advances the body by one step of `dt` seconds under `gravity`.
  void Integrate(float dt, const Vec3& gravity);
  float EffectiveMass() const { return mass > 0 ? mass : 1.0f; }

  Vec3 pendingAcceleration_{0, 0, 0};
  Vec3 pendingAngularAcceleration_{0, 0, 0};
  int slot_ = -1;  // index in the world's body list while registered
};

}  // namespace engine
