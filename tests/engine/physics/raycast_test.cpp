// Ray queries: the column query, sorting, face normals, masks, triggers, and
// colliders moved since the last step. Allocation is counted by the
// engine's counting operator new, which this binary links.
#include "engine/core/alloc_counter.h"
#include "engine/core/log.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

// Smaller than the stack of twenty boxes, so the query has to drop the four farthest hits.
constexpr int kColumnCapacity = 16;

TEST_F(PhysicsTest, ColumnRayKeepsTheNearestSixteenSortedWithoutAllocating) {
  // Twenty stacked cells at (3, y, 7), created top-down so creation order is not distance order.
  for (int i = 19; i >= 0; --i) Box("layer" + std::to_string(i), {3, -4.5f + i * 0.5f, 7}, i % 2 == 0, Vec3(0.4f));
  Box("neighbour", {4, 0, 7});  // next column over: not on the ray
  StepFrame();

  // The caller supplies the result buffer, here on the stack, so the query needs no heap storage
  // to return its hits.
  RaycastHit hits[kColumnCapacity];
  // The counter is read directly before and after the query. Creating the boxes, stepping and
  // building the expected names may allocate, and must stay outside this span.
  const uint64_t before = engine::AllocCounter::Count();
  const int count = world().RaycastAll({3, -5, 7}, math::kUp, 10, hits, kColumnCapacity);
  const uint64_t allocations = engine::AllocCounter::Count() - before;

  EXPECT_EQ(allocations, 0u);
  // The loop below dereferences the collider of each counted hit, so a wrong count has to end the
  // test here.
  ASSERT_EQ(count, kColumnCapacity);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(hits[i].collider->gameObject()->name(), "layer" + std::to_string(i));
    // Box i has its centre at -4.5 + 0.5i and a half height of 0.2, so its lower face is 0.3 +
    // 0.5i above the origin at y = -5. Layer 15 is hit at 7.8. Layers 16 to 19, at 8.3 to 9.8, are
    // also within range but lose their place to nearer ones.
    EXPECT_NEAR(hits[i].distance, 0.3f + i * 0.5f, 1e-4f);
    EXPECT_NEAR(hits[i].point.y, -5 + hits[i].distance, 1e-4f);
    EXPECT_EQ(hits[i].normal, math::kDown);
  }
}

TEST_F(PhysicsTest, ColumnRayWithRoomReturnsEveryHitAndStopsAtMaxDistance) {
  for (int i = 0; i < 20; ++i) Box("layer" + std::to_string(i), {0, -4.5f + i * 0.5f, 0}, true, Vec3(0.4f));
  StepFrame();
  RaycastHit hits[32];
  EXPECT_EQ(world().RaycastAll({0, -5, 0}, math::kUp, 10, hits, 32), 20);
  // The third box would be hit at 1.3, past the limit. The limit applies to the entry distance,
  // not to the box's centre.
  EXPECT_EQ(world().RaycastAll({0, -5, 0}, math::kUp, 1.0f, hits, 32), 2) << "0.3 and 0.8 are within 1";
  EXPECT_EQ(world().RaycastAll({0, -5, 0}, math::kDown, 10, hits, 32), 0);
}

// The direction is passed to the query as written and may have any length, while the distance is
// in world units along the normalized direction.
struct FaceCase {
  const char* name;
  Vec3 origin;
  Vec3 direction;
  Vec3 normal;
  float distance;
};

class BoxFaces : public PhysicsTest, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(BoxFaces, FirstHitReportsTheFaceNormalPointAndDistance) {
  const FaceCase& c = GetParam();
  GameObject* wall = Box("wall", {0, 0, 0}, false, {2, 4, 6});  // half extents 1, 2, 3
  // It lies on the path of the "from south" ray, which would reach it at 17.5. That case therefore
  // also checks that the nearest hit is chosen.
  Box("behind", {0, 0, 10}, false);
  StepFrame();
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast(c.origin, c.direction, 100, hit)) << c.name;
  EXPECT_EQ(hit.collider.Get(), wall->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
  EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-5f) << c.name;
  const Vec3 expectedPoint = c.origin + glm::normalize(c.direction) * c.distance;
  EXPECT_NEAR(glm::length(hit.point - expectedPoint), 0, 1e-4f);
  // Bullets bounce off with the normal.
  const Vec3 bounced = math::Reflect(glm::normalize(c.direction), hit.normal);
  // Reflection flips the sign of the component along the normal, so the result is positive only if
  // the reported normal faces against the incoming ray.
  EXPECT_GT(glm::dot(bounced, hit.normal), 0);
}

// The south case has a direction of length 2 but expects 8 - 3 = 5, so distance must not scale
// with the direction. The slanted ray goes from x = -3 to the face at x = -1 by adding {2, 0, 1}
// once, giving a distance of sqrt(5), about 2.236.
INSTANTIATE_TEST_SUITE_P(Physics, BoxFaces,
                         ::testing::Values(FaceCase{"from west", {-5, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 4},
                                           FaceCase{"from east", {5, 0.5f, 1}, {-1, 0, 0}, {1, 0, 0}, 4},
                                           FaceCase{"from above", {0.5f, 9, 0}, {0, -1, 0}, {0, 1, 0}, 7},
                                           FaceCase{"from south", {0, 0, -8}, {0, 0, 2}, {0, 0, -1}, 5},
                                           FaceCase{"slanted onto the west face", {-3, 0, -1}, {2, 0, 1},
                                                    {-1, 0, 0}, 2.2360680f}));

TEST_F(PhysicsTest, RayHitsARotatedBoxOnItsTurnedFace) {
  GameObject* box = Box("box", {0, 0, 0}, false, {2, 2, 2});
  box->transform().SetEulerAngles({0, 45, 0});
  StepFrame();
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({-5, 0, 0}, math::kRight, 10, hit));
  // Turned by 45 degrees, the square of side 2 has its corner sqrt(2) from the centre. Two faces
  // meet there, so only the distance is checked and not the normal.
  EXPECT_NEAR(hit.distance, 5 - std::sqrt(2.0f), 1e-4f) << "meets the corner at x = -1.414";
  // Shifting the ray to z = 0.5 moves it off the corner onto a single face, whose normal has equal
  // x and z parts of sqrt(0.5).
  ASSERT_TRUE(world().Raycast({-5, 0, 0.5f}, math::kRight, 10, hit));
  EXPECT_NEAR(std::fabs(hit.normal.x), std::sqrt(0.5f), 1e-4f);
  EXPECT_NEAR(std::fabs(hit.normal.z), std::sqrt(0.5f), 1e-4f);
}

TEST_F(PhysicsTest, RayHitsASphereWithTheOutwardNormal) {
  Ball("ball", {0, 0, 5}, 1.0f, false);
  StepFrame();
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({0, 0, 0}, math::kForward, 10, hit));
  // The sphere spans z from 4 to 6. The second ray, at y = 2, passes clear of its radius of 1.
  EXPECT_NEAR(hit.distance, 4, 1e-4f);
  EXPECT_NEAR(glm::length(hit.normal - math::kBack), 0, 1e-5f);
  EXPECT_FALSE(world().Raycast({0, 2, 0}, math::kForward, 10, hit));
}

TEST_F(PhysicsTest, RayFilters) {
  GameObject* ignored = Box("ignored", {0, 0, 2}, false);
  ignored->SetLayer(Layers::kIgnoreRaycast);
  Box("trigger", {0, 0, 4}, true);
  GameObject* bullet = Box("bullet", {0, 0, 6}, false);
  bullet->SetLayer(Layers::kPlayerBullet);
  GameObject* off = Box("off", {0, 0, 8}, false);
  // The object itself stays active; disabling just its collider has to be enough to hide it from
  // the ray.
  off->GetComponent<Collider>()->SetEnabled(false);
  GameObject* ghost = Box("ghost", {0, 0, 9}, false);
  auto* body = ghost->AddComponent<Rigidbody>();
  // Kinematic keeps gravity from moving the body during the step, so its absence from the results
  // is due to detectCollisions and not to its having left the ray's path.
  body->isKinematic = true;
  body->detectCollisions = false;
  Box("last", {0, 0, 10}, false);
  StepFrame();

  // Joins the hit names in the order returned, so one string comparison checks both which
  // colliders pass the filters and that they are sorted by distance. Eight slots are more than the
  // six boxes, so the capacity never hides a hit.
  auto names = [&](uint32_t mask, QueryTriggers triggers) {
    RaycastHit hits[8];
    const int n = world().RaycastAll({0, 0, 0}, math::kForward, 20, hits, 8, mask, triggers);
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? " " : "") + hits[i].collider->gameObject()->name();
    return out;
  };
  EXPECT_EQ(names(Layers::kDefaultRaycastMask, QueryTriggers::Collide), "trigger bullet last");
  EXPECT_EQ(names(Layers::kDefaultRaycastMask, QueryTriggers::Ignore), "bullet last");
  // The full mask brings back the ignored layer, but "off" and "ghost" stay out because they are
  // excluded for reasons other than their layer.
  EXPECT_EQ(names(Layers::kEverything, QueryTriggers::Collide), "ignored trigger bullet last");
  EXPECT_EQ(names(Layers::Mask(Layers::kPlayerBullet), QueryTriggers::Collide), "bullet");
}

TEST_F(PhysicsTest, RayStartingInsideAColliderSkipsIt) {
  Box("shooter", {0, 0, 0}, false);
  Box("target", {0, 0, 5}, false);
  StepFrame();
  RaycastHit hit;
  // The origin is the centre of "shooter". A ray that starts inside a box reports neither its
  // entry nor its exit face, so the first hit is the target.
  ASSERT_TRUE(world().Raycast({0, 0, 0}, math::kForward, 10, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "target");
}

TEST_F(PhysicsTest, QuerySeesCollidersMovedOrAddedSinceTheLastStep) {
  GameObject* crate = Box("crate", {0, 0, 0}, false);
  StepFrame();
  // No step runs between this move and the queries, so the query itself has to pick up the new
  // position. The second ray checks that the old place was vacated as well.
  crate->transform().SetPosition({30, 0, 100});  // far into cells it was never in
  RaycastHit hit;
  EXPECT_TRUE(world().Raycast({30, -5, 100}, math::kUp, 10, hit));
  EXPECT_FALSE(world().Raycast({0, -5, 0}, math::kUp, 10, hit));

  Box("fresh", {-7, 0, 3}, false);  // never stepped at all
  ASSERT_TRUE(world().Raycast({-7, -5, 3}, math::kUp, 10, hit));
  EXPECT_EQ(hit.collider->gameObject()->name(), "fresh");
}

TEST_F(PhysicsTest, LongDiagonalRayCrossesManyCellsToItsTarget) {
  // The tiles fill many cells near the ray without blocking it: their tops are at y = -0.5 while
  // the ray runs at y = 0.5. They are triggers too, which these queries ignore.
  for (int z = 0; z < 300; z += 3) Box("tile", {float(z % 20), -1, float(z)}, true);
  Box("target", {18, 0.5f, 250}, false);
  StepFrame();
  const Vec3 origin(-2, 0.5f, 0);
  const Vec3 toTarget = Vec3(18, 0.5f, 250) - origin;
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast(origin, toTarget, 1000, hit, Layers::kDefaultRaycastMask, QueryTriggers::Ignore));
  EXPECT_EQ(hit.collider->gameObject()->name(), "target");
  // The ray enters through the face at z = 249.5, half a unit of z before the target's centre.
  // Each unit of z costs length / toTarget.z of travel, so the expected distance is about 250.8 -
  // 0.5 = 250.3.
  EXPECT_NEAR(hit.distance, glm::length(toTarget) - 0.5f * glm::length(toTarget) / toTarget.z, 1e-2f);
  EXPECT_FALSE(world().Raycast(origin, toTarget, 100, hit, Layers::kDefaultRaycastMask, QueryTriggers::Ignore));
  // An unlimited ray along the strip ends at the edge of the occupied world.
  EXPECT_TRUE(world().Raycast(origin, toTarget, PhysicsWorld::kInfinity, hit, Layers::kDefaultRaycastMask,
                              QueryTriggers::Ignore));
  // This ray heads away from everything with no distance limit, so the walk through the cells has
  // to stop by itself and report a miss.
  EXPECT_FALSE(world().Raycast({-2, 0.5f, 0}, {-1, 0, 0}, PhysicsWorld::kInfinity));
}

TEST_F(PhysicsTest, BadRayInputsReturnNothing) {
  Box("box", {0, 0, 0}, false);
  StepFrame();
  RaycastHit hits[4];
  // The capture has to exist before the first query so that it sees the warning. The count is read
  // straight after the zero direction, so it covers that call alone.
  LogCapture capture;
  EXPECT_EQ(world().RaycastAll({0, -5, 0}, Vec3(0), 10, hits, 4), 0);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(world().RaycastAll({0, -5, 0}, math::kUp, -1, hits, 4), 0);
  // No room for results and no buffer at all both give a count of zero, even though the ray would
  // hit the box.
  EXPECT_EQ(world().RaycastAll({0, -5, 0}, math::kUp, 10, hits, 0), 0);
  EXPECT_EQ(world().RaycastAll({0, -5, 0}, math::kUp, 10, nullptr, 4), 0);
  EXPECT_EQ(world().RaycastAll({0, -5, 0}, {0, 3, 0}, 10, hits, 4), 1) << "direction need not be unit length";
}

TEST_F(PhysicsTest, HitNoLongerResolvesOnceItsColliderIsGone) {
  GameObject* box = Box("box", {0, 0, 0}, false);
  StepFrame();
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({0, -5, 0}, math::kUp, 10, hit));
  EXPECT_EQ(hit.transform(), &box->transform());
  // Destruction takes effect in EndFrame, so the checks come after it. The stored hit may outlive
  // its collider because it then resolves to null, whereas the raw box pointer must not be used
  // again.
  Destroy(box);
  scene.EndFrame();
  EXPECT_EQ(hit.collider.Get(), nullptr);
  EXPECT_EQ(hit.transform(), nullptr);
  // No step has run since the destruction, so the query must already leave the collider out.
  EXPECT_FALSE(world().Raycast({0, -5, 0}, math::kUp, 10, hit));
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

TEST_F(PhysicsTest, WithoutAutoSyncQueriesSeeTheLastStepUntilSynced) {
  GameObject* crate = Box("crate", {0, 0, 0}, false);
  StepFrame();
  // From here on a moved transform no longer reaches the queries by itself: the crate is still hit
  // at x = 0 and not at x = 10.
  world().SetAutoSyncTransforms(false);
  crate->transform().SetPosition({10, 0, 0});
  EXPECT_TRUE(world().Raycast({0, -5, 0}, math::kUp, 10));
  EXPECT_FALSE(world().Raycast({10, -5, 0}, math::kUp, 10));
  // Syncing brings the moved collider up to date without running a simulation step.
  world().SyncTransforms();
  EXPECT_FALSE(world().Raycast({0, -5, 0}, math::kUp, 10));
  EXPECT_TRUE(world().Raycast({10, -5, 0}, math::kUp, 10));
}

}  // namespace
}  // namespace physics_test
