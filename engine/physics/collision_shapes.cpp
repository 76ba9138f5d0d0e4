// Shape construction from transforms and the exact overlap and ray tests.
#include "engine/physics/collision_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// Columns of the matrix's 3x3 part: the local axes with rotation and scale.
void AxesOf(const Mat4& m, Vec3 unit[3], float length[3]) {
  static const Vec3 kBasis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 3; ++i) {
    const Vec3 column(m[i]);
    length[i] = glm::length(column);
    // An axis scaled to zero has no direction to normalise, so the basis axis stands in and keeps
    // NaN out of the later dot products. Its length is still returned, so the shape is flat along
    // it.
    unit[i] = length[i] > 1e-12f ? column / length[i] : kBasis[i];
  }
}

// Works in a's frame: r holds the cosines between the two sets of axes and t the centre offset
// along a's axes. The first axis that shows a gap settles it as no contact.
bool BoxBox(const WorldShape& a, const WorldShape& b) {
  // Separating axis test over the 15 candidate axes of two oriented boxes.
  constexpr float kParallelEpsilon = 1e-6f;
  const float ea[3] = {a.halfExtents.x, a.halfExtents.y, a.halfExtents.z};
  const float eb[3] = {b.halfExtents.x, b.halfExtents.y, b.halfExtents.z};
  float r[3][3];
  float absR[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(a.axes[i], b.axes[j]);
      // For parallel edges the cross axis is zero and both sides of its test come to 0, which >=
      // would read as a gap. The epsilon keeps the reach side slightly positive.
      absR[i][j] = std::fabs(r[i][j]) + kParallelEpsilon;
    }
  }
  const Vec3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, a.axes[0]), glm::dot(d, a.axes[1]), glm::dot(d, a.axes[2])};
  const float slop = collision::kContactSlop;

  for (int i = 0; i < 3; ++i) {
    const float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    // Unit cubes side by side have t = 1 against a reach of about 1 - 0.0001, so they count as
    // apart.
    if (std::fabs(t[i]) >= ea[i] + rb - slop) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    const float dist = std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]);
    if (dist >= ra + eb[j] - slop) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is a's axis i crossed with b's axis j. It is perpendicular to both, so ea[i] and
      // eb[j] add nothing and only the other two extents of each box appear.
      const float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      const float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      const float dist = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
      // The cross axis is not unit length; scale the slop with it so parallel
      // edges (a zero axis) never separate anything.
      const float axisLength = std::sqrt(std::max(0.0f, 1.0f - r[i][j] * r[i][j]));
      if (dist >= ra + rb - slop * axisLength) return false;
    }
  }
  return true;
}

bool BoxSphere(const WorldShape& box, const WorldShape& sphere) {
  const float reach = sphere.radius - collision::kContactSlop;
  // A negative reach would turn positive when squared below and report a false contact.
  if (reach <= 0) return false;
  const Vec3 d = sphere.center - box.center;
  Vec3 closest(0);
  const float e[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
  // Clamping the centre's offset per axis gives the nearest point of the box. With half extents of
  // 1 and an offset of (3, 0.5, 0) it is (1, 0.5, 0), a gap of 2. A centre inside the box gives a
  // gap of 0, which counts as touching.
  for (int i = 0; i < 3; ++i) closest += std::clamp(glm::dot(d, box.axes[i]), -e[i], e[i]) * box.axes[i];
  const Vec3 gap = d - closest;
  return glm::dot(gap, gap) < reach * reach;
}

bool SphereSphere(const WorldShape& a, const WorldShape& b) {
  const float reach = a.radius + b.radius - collision::kContactSlop;
  if (reach <= 0) return false;
  const Vec3 d = b.center - a.center;
  return glm::dot(d, d) < reach * reach;
}

// Cuts the ray with the box's three pairs of faces. The ray is inside from the latest entry to the
// earliest exit, and misses if these cross over. The outputs are written only on a hit.
bool RayBox(const WorldShape& box, const Vec3& origin, const Vec3& direction, float maxDistance, float& distance,
            Vec3& normal) {
  const Vec3 p = origin - box.center;
  const float e[3] = {box.halfExtents.x, box.halfExtents.y, box.halfExtents.z};
  float enter = -std::numeric_limits<float>::infinity();
  float exit = std::numeric_limits<float>::infinity();
  int enterAxis = -1;
  float enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    const float o = glm::dot(p, box.axes[i]);
    const float d = glm::dot(direction, box.axes[i]);
    // A ray parallel to these faces never crosses them, so it either misses outright or this axis
    // sets no limit. Skipping it also avoids dividing by zero.
    if (std::fabs(d) < 1e-12f) {
      if (o < -e[i] || o > e[i]) return false;
      continue;
    }
    float near = (-e[i] - o) / d;
    float far = (e[i] - o) / d;
    float sign = -1.0f;  // entering through the face on the negative side
    // Travelling towards negative, the positive face comes first: with e = 1, o = 3 and d = -1,
    // near is 4 and far is 2, so they swap and the normal points along the positive axis.
    if (near > far) {
      std::swap(near, far);
      sign = 1.0f;
    }
    if (near > enter) {
      enter = near;
      enterAxis = i;
      enterSign = sign;
    }
    exit = std::min(exit, far);
    if (enter > exit) return false;
  }
  // A negative entry means the ray starts inside the box or the box lies behind it.
  if (enterAxis < 0 || enter < 0 || enter > maxDistance) return false;
  distance = enter;
  normal = box.axes[enterAxis] * enterSign;
  return true;
}

// Solves t*t + 2bt + c = 0 for the nearer root. The leading factor is 1 only because direction has
// unit length.
bool RaySphere(const WorldShape& sphere, const Vec3& origin, const Vec3& direction, float maxDistance,
               float& distance, Vec3& normal) {
  const Vec3 m = origin - sphere.center;
  const float b = glm::dot(m, direction);
  const float c = glm::dot(m, m) - sphere.radius * sphere.radius;
  if (c < 0) return false;  // starts inside
  if (b > 0) return false;  // outside and pointing away
  const float disc = b * b - c;
  if (disc < 0) return false;
  // With the centre 5 ahead and a radius of 1, b = -5, c = 24 and disc = 1, so t = 4. Round-off
  // can push a start on the surface just below zero, hence the max.
  const float t = std::max(0.0f, -b - std::sqrt(disc));
  if (t > maxDistance) return false;
  distance = t;
  const Vec3 out = origin + direction * t - sphere.center;
  const float len = glm::length(out);
  // A sphere of zero radius has no outward direction at the hit point, so the normal faces back
  // along the ray.
  normal = len > 1e-12f ? out / len : -direction;
  return true;
}

}  // namespace

WorldShape WorldShape::Box(const Mat4& m, const Vec3& localCenter, const Vec3& localSize) {
  WorldShape s;
  s.kind = Kind::Box;
  s.center = Vec3(m * Vec4(localCenter, 1.0f));
  float length[3];
  AxesOf(m, s.axes, length);
  // The abs keeps extents non-negative for a negative size; BoxSphere's clamp needs -e <= e.
  s.halfExtents = glm::abs(localSize) * 0.5f * Vec3(length[0], length[1], length[2]);
  // Sums how far each rotated half axis reaches along the world axes. Half extents of 1 turned 45
  // degrees about y reach about 1.414 in x and z.
  const Vec3 reach = glm::abs(s.axes[0]) * s.halfExtents.x + glm::abs(s.axes[1]) * s.halfExtents.y +
                     glm::abs(s.axes[2]) * s.halfExtents.z;
  s.bounds = {s.center - reach, s.center + reach};
  // The comparison is exact on purpose of the shortcut in Overlap: a box off by round-off merely
  // takes the full BoxBox test.
  s.axisAligned = s.axes[0] == Vec3(1, 0, 0) && s.axes[1] == Vec3(0, 1, 0) && s.axes[2] == Vec3(0, 0, 1);
  return s;
}

WorldShape WorldShape::Sphere(const Mat4& m, const Vec3& localCenter, float localRadius) {
  WorldShape s;
  s.kind = Kind::Sphere;
  s.center = Vec3(m * Vec4(localCenter, 1.0f));
  float length[3];
  AxesOf(m, s.axes, length);
  // Under uneven scale the sphere stays round and takes the largest axis: radius 0.5 with scale
  // (1, 3, 1) gives 1.5.
  s.radius = std::fabs(localRadius) * std::max({length[0], length[1], length[2]});
  s.halfExtents = Vec3(s.radius);
  s.bounds = {s.center - Vec3(s.radius), s.center + Vec3(s.radius)};
  return s;
}

namespace collision {

// The bounds test rejects distant pairs cheaply. Kind is checked before axisAligned, since a
// sphere leaves that flag at its default of true.
bool Overlap(const WorldShape& a, const WorldShape& b) {
  if (!a.bounds.Intersects(b.bounds)) return false;
  if (a.kind == WorldShape::Kind::Box) {
    if (b.kind != WorldShape::Kind::Box) return BoxSphere(a, b);
    if (!a.axisAligned || !b.axisAligned) return BoxBox(a, b);
    // Two unrotated boxes: the bounds are the boxes.
    const float slop = kContactSlop;
    for (int i = 0; i < 3; ++i) {
      if (a.bounds.min[i] >= b.bounds.max[i] - slop || b.bounds.min[i] >= a.bounds.max[i] - slop) return false;
    }
    return true;
  }
  // BoxSphere takes the box first, so the arguments swap here; the answer is the same either way
  // round.
  return b.kind == WorldShape::Kind::Box ? BoxSphere(b, a) : SphereSphere(a, b);
}

bool Raycast(const WorldShape& shape, const Vec3& origin, const Vec3& direction, float maxDistance, float& distance,
             Vec3& normal) {
  return shape.kind == WorldShape::Kind::Box ? RayBox(shape, origin, direction, maxDistance, distance, normal)
                                             : RaySphere(shape, origin, direction, maxDistance, distance, normal);
}

}  // namespace collision
}  // namespace engine
