// Colliders: the shapes scene objects carry for trigger contacts and ray
// queries. A collider registers itself with the physics world while it is
// enabled on an active object; the world reads its placement from the
// transform each step, so moving the transform (or tweening it) is enough.
// Its own numbers change only through the setters, which tell the world, so
// a step reads only the colliders that were edited.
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

  // Template-settable; the world takes an edit on its next step.
  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool trigger);
  const Vec3& center() const { return center_; }  // local space
  void SetCenter(const Vec3& center);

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
  // Tells the world a field changed while registered.
  void NoteEdit();

 private:
  bool isTrigger_ = false;
  Vec3 center_{0, 0, 0};
  WorldShape::Kind kind_;
  int proxy_ = -1;  // slot in the world while registered
};

// A box of `size` around `center`, both local. Triggers use an oriented box test.
class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(WorldShape::Kind::Box) {}
  const Vec3& size() const { return size_; }
  void SetSize(const Vec3& size);
  WorldShape ComputeWorldShape() const override;
  std::string TypeName() const override { return "BoxCollider"; }

 private:
  friend class Collider;
  Vec3 size_{1, 1, 1};
};

// A sphere of `radius` around `center`; the largest axis of the lossy scale scales it.
class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(WorldShape::Kind::Sphere) {}
  float radius() const { return radius_; }
  void SetRadius(float radius);
  WorldShape ComputeWorldShape() const override;
  std::string TypeName() const override { return "SphereCollider"; }

 private:
  friend class Collider;
  float radius_ = 0.5f;
};

inline void Collider::ShapeParameters(float out[6]) const {
  out[0] = center_.x, out[1] = center_.y, out[2] = center_.z;
  if (kind_ == WorldShape::Kind::Box) {
    const Vec3& size = static_cast<const BoxCollider*>(this)->size_;
    out[3] = size.x, out[4] = size.y, out[5] = size.z;
  } else {
    out[3] = static_cast<const SphereCollider*>(this)->radius_, out[4] = 0, out[5] = 0;
  }
}

}  // namespace engine
