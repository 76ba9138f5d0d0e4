// Collision shapes in world space (axis-aligned bounds, oriented boxes,
// spheres) and the exact tests the physics world runs on them: overlap for
// trigger contacts and ray intersection for queries.
#pragma once

#include "engine/core/math.h"

namespace engine {

// Axis-aligned bounds in world space.
struct Bounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};

  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool Contains(const Vec3& p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y && p.z >= min.z && p.z <= max.z;
  }
  // Strict: boxes that only touch do not intersect.
  bool Intersects(const Bounds& o) const {
    return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y && min.z < o.max.z &&
           o.min.z < max.z;
  }
  bool operator==(const Bounds&) const = default;
};

// A collider's shape placed in the world.
struct WorldShape {
  enum class Kind : unsigned char { Box, Sphere };
  Kind kind = Kind::Box;
  Vec3 center{0, 0, 0};
  // Box: unit axes and half extents along them (scale folded in).
  Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec3 halfExtents{0.5f, 0.5f, 0.5f};
  // Sphere: radius with the largest scale axis folded in.
  float radius = 0.5f;
  Bounds bounds;
  // A box whose axes are the world axes (most tiles): its bounds are the box.
  bool axisAligned = true;

  static WorldShape Box(const Mat4& localToWorld, const Vec3& localCenter, const Vec3& localSize);
  static WorldShape Sphere(const Mat4& localToWorld, const Vec3& localCenter, float localRadius);
};

namespace collision {

// How deep two shapes must overlap before they count as touching. Tiles sit
// face to face on whole units; rotation round-off must not make neighbours touch.
inline constexpr float kContactSlop = 1e-4f;

bool Overlap(const WorldShape& a, const WorldShape& b);

// Ray against a shape. `direction` is unit length. A ray that starts inside
// the shape does not hit it (so a shooter's own collider is not its first hit).
// On a hit, `distance` is in [0, maxDistance] and `normal` is the outward face normal.
bool Raycast(const WorldShape& shape, const Vec3& origin, const Vec3& direction, float maxDistance,
             float& distance, Vec3& normal);

}  // namespace collision
}  // namespace engine
