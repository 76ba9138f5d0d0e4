// Colliders: the shapes scene objects carry for trigger contacts and ray
// queries. A collider registers itself with the physics world while it is
// enabled on an active object; the world reads its placement from the
// transform each step, so moving the transform (or tweening it) is enough.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/collision_shapes.h"
#include "engine/scene/component.h"

namespace engine {

class Rigidbody;

class Collider : public Component {
 public:
  ~Collider() override;

  // Template-settable; the world notices changes on its next step or query.
  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // local space

  // World placement from the transform right now (position, rotation, lossy scale).
  virtual WorldShape ComputeWorldShape() const = 0;
  // World axis-aligned bounds right now.
  Bounds bounds() const { return ComputeWorldShape().bounds; }
  // The Rigidbody on this object or the nearest parent, if any.
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  friend class PhysicsWorld;
  explicit Collider(WorldShape::Kind kind) : kind_(kind) {}
  // Local shape numbers the world compares to notice edits (center, size or
  // radius). Not virtual: every step reads them for every collider, and the
  // fields sit next to each other while the class table may be out of the caches.
  void ShapeParameters(float out[6]) const;

 private:
  WorldShape::Kind kind_;
  int proxy_ = -1;  // slot in the world while registered
};

// A box of `size` around `center`, both local. Triggers use an oriented box test.
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(WorldShape::Kind::Box) {}
  Vec3 size{1, 1, 1};
  WorldShape ComputeWorldShape() const override;
  std::string TypeName() const override { return "BoxCollider"; }
};

// A sphere of `radius` around `center`; the largest axis of the lossy scale scales it.
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(WorldShape::Kind::Sphere) {}
  float radius = 0.5f;
  WorldShape ComputeWorldShape() const override;
  std::string TypeName() const override { return "SphereCollider"; }
};

inline void Collider::ShapeParameters(float out[6]) const {
  out[0] = center.x, out[1] = center.y, out[2] = center.z;
  if (kind_ == WorldShape::Kind::Box) {
    const Vec3& size = static_cast<const BoxCollider*>(this)->size;
    out[3] = size.x, out[4] = size.y, out[5] = size.z;
  } else {
    out[3] = static_cast<const SphereCollider*>(this)->radius, out[4] = 0, out[5] = 0;
  }
}

}  // namespace engine
