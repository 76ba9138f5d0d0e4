// World shapes and their exact tests, without a scene.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/random.h"
#include "engine/physics/collision_shapes.h"

namespace {

using namespace engine;

// The factors apply right to left: scale in local space, then rotation, then translation. This
// lets the tests state the expected extents directly as local size times scale.
Mat4 Place(const Vec3& position, const Quat& rotation = math::Identity(), const Vec3& scale = Vec3(1)) {
  return glm::translate(Mat4(1), position) * glm::mat4_cast(rotation) * glm::scale(Mat4(1), scale);
}

TEST(CollisionShapes, BoxFoldsRotationAndScaleIntoAxesExtentsAndBounds) {
  // The local size {1, 2, 4} times scale {2, 1, 1} is {2, 2, 4}, so the half extents are 1, 1 and
  // 2. The local centre offset of 0.5 on x is scaled too and becomes 1 along the turned x axis,
  // which the centre check subtracts.
  const WorldShape box = WorldShape::Box(Place({1, 2, 3}, math::Euler(0, 90, 0), {2, 1, 1}), {0.5f, 0, 0}, {1, 2, 4});
  // Local x (scaled by 2) now points along -z... or +z; either way the long side is 2 wide and lies on z.
  EXPECT_NEAR(glm::length(box.center - Vec3(1, 2, 3) - box.axes[0] * 1.0f), 0, 1e-5f);
  EXPECT_NEAR(box.halfExtents.x, 1.0f, 1e-5f);
  EXPECT_NEAR(box.halfExtents.y, 1.0f, 1e-5f);
  EXPECT_NEAR(box.halfExtents.z, 2.0f, 1e-5f);
  // The bounds are measured in world space: a quarter turn about y puts the local z length of 4 on
  // world x and the local x length of 2 on world z.
  EXPECT_NEAR(box.bounds.size().x, 4.0f, 1e-4f);
  EXPECT_NEAR(box.bounds.size().z, 2.0f, 1e-4f);
  EXPECT_FALSE(box.axisAligned);

  const WorldShape sphere = WorldShape::Sphere(Place({0, 0, 0}, math::Identity(), {1, 3, 2}), Vec3(0), 0.5f);
  EXPECT_FLOAT_EQ(sphere.radius, 1.5f) << "the largest scale axis wins";
}

// The unrotated-box shortcut must agree with the full separating-axis test.
TEST(CollisionShapes, AxisAlignedShortcutAgreesWithTheGeneralTest) {
  Random random(99);
  int overlaps = 0;
  for (int i = 0; i < 5000; ++i) {
    const Vec3 pa(random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f));
    const Vec3 pb(std::round(random.Range(-2.0f, 2.0f) * 2) / 2, random.Range(-1.0f, 1.0f), 0.5f);
    const WorldShape a = WorldShape::Box(Place(pa), Vec3(0), Vec3(random.Range(0.1f, 2.0f)));
    const WorldShape b = WorldShape::Box(Place(pb), Vec3(0), {1, random.Range(0.1f, 2.0f), 1});
    ASSERT_TRUE(a.axisAligned && b.axisAligned);
    // Clearing the flag on a copy of one box leaves the geometry identical, so a differing answer
    // can come only from the path taken.
    WorldShape general = a;
    general.axisAligned = false;
    const bool fast = collision::Overlap(a, b);
    ASSERT_EQ(fast, collision::Overlap(general, b)) << i;
    overlaps += fast;
  }
  // These limits keep the comparison meaningful: if nearly all pairs overlapped, or nearly none,
  // agreement would exercise only one outcome.
  EXPECT_GT(overlaps, 500);
  EXPECT_LT(overlaps, 4500);
}

TEST(CollisionShapes, TouchingIsNotOverlappingForEveryPairKind) {
  // Each pair shares exactly one contact: the boxes meet in the plane x = 0.5, the near sphere
  // reaches x = 0.5, and the two spheres meet at x = 1.5.
  const WorldShape box = WorldShape::Box(Place({0, 0, 0}), Vec3(0), Vec3(1));
  const WorldShape sideBox = WorldShape::Box(Place({1, 0, 0}), Vec3(0), Vec3(1));
  const WorldShape sideSphere = WorldShape::Sphere(Place({1, 0, 0}), Vec3(0), 0.5f);
  const WorldShape farSphere = WorldShape::Sphere(Place({2, 0, 0}), Vec3(0), 0.5f);
  EXPECT_FALSE(collision::Overlap(box, sideBox));
  EXPECT_FALSE(collision::Overlap(box, sideSphere));
  EXPECT_FALSE(collision::Overlap(sideSphere, farSphere));
  // Quarter turns leave a cube filling the same space, but sines and cosines leave tiny errors in
  // its axes. Touching must still count as apart.
  WorldShape rotated = WorldShape::Box(Place({1, 0, 0}, math::Euler(90, 0, 90)), Vec3(0), Vec3(1));
  EXPECT_FALSE(collision::Overlap(box, rotated)) << "round-off of a quarter turn";
  // Moving in by 0.01 has to register, which limits how much slack the overlap test may allow for
  // round-off.
  rotated = WorldShape::Box(Place({0.99f, 0, 0}, math::Euler(90, 0, 90)), Vec3(0), Vec3(1));
  EXPECT_TRUE(collision::Overlap(box, rotated));
}

TEST(CollisionShapes, RayMissesBehindAndBeyondAndFromInside) {
  const WorldShape box = WorldShape::Box(Place({0, 0, 5}), Vec3(0), Vec3(2));
  float distance;
  Vec3 normal;
  // The box spans z from 4 to 6, so the near face is 4 away and a limit of 3.9 falls just short.
  EXPECT_TRUE(collision::Raycast(box, {0, 0, 0}, math::kForward, 10, distance, normal));
  EXPECT_FLOAT_EQ(distance, 4);
  EXPECT_FALSE(collision::Raycast(box, {0, 0, 0}, math::kBack, 10, distance, normal)) << "behind";
  EXPECT_FALSE(collision::Raycast(box, {0, 0, 0}, math::kForward, 3.9f, distance, normal)) << "beyond";
  EXPECT_FALSE(collision::Raycast(box, {0, 0, 5}, math::kForward, 10, distance, normal)) << "inside";
  // The direction has no y component, so y stays at 1.5 along the whole ray, above the top face at
  // y = 1. The miss has to be decided from the origin alone.
  EXPECT_FALSE(collision::Raycast(box, {0, 1.5f, 0}, math::kForward, 10, distance, normal)) << "parallel, above";
}

}  // namespace
