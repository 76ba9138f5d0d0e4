// Rigidbody integration over fixed steps: gravity, velocity, spin, forces,
// kinematic bodies, and the flying-coin life cycle.
#include "engine/core/log.h"
#include "physics_fixture.h"

namespace physics_test {
namespace {

// Length of one step as a float, so that expected values use the same precision as the bodies.
// Fifty steps make one second, so it is 0.02.
constexpr float kDt = static_cast<float>(Time::kFixedStep);

// The object gets no collider, so bodies may start at the same place without touching. The scene
// holds the object, and both returned pointers are valid only while it lives there.
GameObject* BodyObject(Scene& scene, const Vec3& at, Rigidbody** out) {
  GameObject* go = GameObject::Create(scene, "body");
  go->transform().SetPosition(at);
  *out = go->AddComponent<Rigidbody>();
  return go;
}

TEST_F(PhysicsTest, GravityOverFixedStepsMatchesVelocityGTimesT) {
  Rigidbody* body = nullptr;
  GameObject* go = BodyObject(scene, {0, 100, 0}, &body);
  constexpr int kSteps = 50;  // one second
  for (int i = 0; i < kSteps; ++i) world().Step();
  const float t = kSteps * kDt;
  // Each step adds gravity times the step length, so the speed after n steps equals g times t up
  // to rounding, whatever the step size.
  EXPECT_NEAR(body->velocity.y, PhysicsWorld::kDefaultGravity * t, 1e-4f);
  EXPECT_NEAR(body->velocity.x, 0, 1e-6f);
  // Semi-implicit Euler lands within one step's worth of the exact fall.
  const float exact = 100 + 0.5f * PhysicsWorld::kDefaultGravity * t * t;
  // Velocity is updated before position, so the fall overshoots the exact one by g * t * dt / 2,
  // about 0.098 for one second at 9.81. The tolerance is twice that. The gravity constant is
  // negative, hence fabs.
  EXPECT_NEAR(go->transform().position().y, exact, std::fabs(PhysicsWorld::kDefaultGravity) * t * kDt);
}

TEST_F(PhysicsTest, CustomGravityAndNoGravity) {
  world().SetGravity({0, -20, 0});
  Rigidbody* falling = nullptr;
  Rigidbody* floating = nullptr;
  BodyObject(scene, {0, 0, 0}, &falling);
  GameObject* drifter = BodyObject(scene, {0, 0, 0}, &floating);
  floating->useGravity = false;
  floating->velocity = {1, 0, 2};
  for (int i = 0; i < 10; ++i) world().Step();
  // Ten steps are 0.2 seconds, so the falling body reaches -4, while the drifter moves by {0.2, 0,
  // 0.4} with no vertical motion.
  EXPECT_NEAR(falling->velocity.y, -20 * 10 * kDt, 1e-4f);
  EXPECT_NEAR(glm::length(drifter->transform().position() - Vec3(1, 0, 2) * (10 * kDt)), 0, 1e-5f);
}

TEST_F(PhysicsTest, KinematicBodyIsNotIntegrated) {
  Rigidbody* body = nullptr;
  GameObject* go = BodyObject(scene, {1, 2, 3}, &body);
  body->isKinematic = true;
  // A velocity is set and gravity is left on, so either one would move the body if it were
  // integrated. The position is therefore compared exactly.
  body->velocity = {5, 5, 5};
  for (int i = 0; i < 10; ++i) world().Step();
  EXPECT_EQ(go->transform().position(), Vec3(1, 2, 3));
}

TEST_F(PhysicsTest, AngularVelocityIsRadiansPerSecond) {
  Rigidbody* body = nullptr;
  GameObject* go = BodyObject(scene, {0, 0, 0}, &body);
  body->useGravity = false;
  // Any drag would slow the spin and leave the turn short of 180 degrees.
  body->angularDrag = 0;
  body->angularVelocity = {0, math::kPi, 0};  // half a turn per second
  for (int i = 0; i < 50; ++i) world().Step();
  // Pi radians per second for one second is half a turn, and Angle reports it in degrees. Read as
  // degrees per second, the same value would turn the body by only about 3.
  EXPECT_NEAR(math::Angle(go->transform().rotation(), math::Identity()), 180.0f, 0.05f);
  EXPECT_NEAR(glm::length(go->transform().forward() - math::kBack), 0, 1e-3f);
}

TEST_F(PhysicsTest, DragSlowsTheBodyDown) {
  Rigidbody* body = nullptr;
  BodyObject(scene, {0, 0, 0}, &body);
  body->useGravity = false;
  body->drag = 1.0f;
  body->angularDrag = 1.0f;
  body->velocity = {10, 0, 0};
  body->angularVelocity = {0, 10, 0};
  for (int i = 0; i < 50; ++i) world().Step();
  // Each step multiplies the velocity by 1 - drag * dt, here 0.98, which leaves about 3.64 after
  // fifty steps. Exact exponential decay would give about 3.68, and the tolerance is tight enough
  // to tell the two apart.
  EXPECT_NEAR(body->velocity.x, 10 * std::pow(1 - kDt, 50.0f), 1e-3f);
  EXPECT_NEAR(body->angularVelocity.y, 10 * std::pow(1 - kDt, 50.0f), 1e-3f);
}

struct ForceCase {
  ForceMode mode;
  Vec3 expectedVelocity;  // after AddForce({4, 0, 0}) on a 2 kg body and one step
};

class ForceModes : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceModes, ChangeVelocityAsDocumented) {
  Rigidbody* body = nullptr;
  BodyObject(scene, {0, 0, 0}, &body);
  body->useGravity = false;
  // A mass other than 1 separates the modes that divide by mass from those that do not.
  body->mass = 2;
  body->AddForce({4, 0, 0}, GetParam().mode);
  world().Step();
  EXPECT_NEAR(glm::length(body->velocity - GetParam().expectedVelocity), 0, 1e-5f);
  world().Step();  // continuous forces last one step only
  // An unchanged velocity shows that the force was cleared after its step. It also depends on
  // linear drag being zero by default, since the test does not set it.
  EXPECT_NEAR(glm::length(body->velocity - GetParam().expectedVelocity), 0, 1e-5f);
}

// With a mass of 2 and a step of 0.02, Force gives 4 / 2 * 0.02 = 0.04 and Acceleration 4 * 0.02 =
// 0.08. Impulse gives 4 / 2 = 2 and VelocityChange the full 4, neither depending on the step
// length.
INSTANTIATE_TEST_SUITE_P(Physics, ForceModes,
                         ::testing::Values(ForceCase{ForceMode::Force, {2 * kDt, 0, 0}},
                                           ForceCase{ForceMode::Acceleration, {4 * kDt, 0, 0}},
                                           ForceCase{ForceMode::Impulse, {2, 0, 0}},
                                           ForceCase{ForceMode::VelocityChange, {4, 0, 0}}));

TEST_F(PhysicsTest, TorqueSpinsTheBody) {
  Rigidbody* body = nullptr;
  BodyObject(scene, {0, 0, 0}, &body);
  body->angularDrag = 0;
  body->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
  // Read before any step, because this mode changes the spin at once instead of storing a torque
  // for the next step.
  EXPECT_EQ(body->angularVelocity, Vec3(0, 3, 0));
}

TEST_F(PhysicsTest, NonPositiveMassWarnsAndActsAsOne) {
  LogCapture capture;
  GameObject* go = GameObject::Create(scene, "coin");
  // Construction mode delays waking until EndConstruction, so the mass is already zero when the
  // body checks it. Without it, the body would wake with its default mass and the bad value would
  // come too late for the warning.
  scene.BeginConstruction();  // as a template sets fields before waking
  auto* body = go->AddComponent<Rigidbody>();
  body->mass = 0;
  scene.EndConstruction();
  EXPECT_TRUE(capture.Contains("mass"));
  body->useGravity = false;
  body->AddForce({3, 0, 0}, ForceMode::Impulse);
  // An impulse of 3 gives a velocity of exactly 3, so the division used a mass of 1. It applies at
  // once, with no step needed.
  EXPECT_EQ(body->velocity, Vec3(3, 0, 0));
}

TEST_F(PhysicsTest, FlyingCoinLaunchesSpinsFallsAndIsDestroyed) {
  GameObject* coin = Box("coin", {0, 0.5f, 0});
  auto* body = coin->AddComponent<Rigidbody>();
  body->detectCollisions = false;  // a collected coin no longer counts
  body->velocity = {0, 6, 0};
  body->angularVelocity = {0, 12, 0};
  // It overlaps the coin at launch, so the pair would touch if the coin still took part in
  // collisions. Having no rigidbody, it adds nothing to the body count.
  Box("cube", {0, 0.5f, 0});
  EXPECT_EQ(world().bodyCount(), 1u);

  float highest = 0;
  int steps = 0;
  // The cap on steps ends the loop even if the coin never falls below -2, so a broken integration
  // fails the checks instead of hanging.
  for (; coin->transform().position().y > -2 && steps < 500; ++steps) {
    StepFrame();
    highest = std::max(highest, coin->transform().position().y);
  }
  // Launched at 6 from y = 0.5, the coin rises by 36 / 19.62, about 1.83, and peaks near 2.33. It
  // passes y = -2 after about 1.55 seconds, or 78 steps, which is why fewer than 100 are expected.
  EXPECT_NEAR(highest, 0.5f + 36 / (2 * 9.81f), 0.1f) << "v^2 / 2g above the launch";
  EXPECT_LT(steps, 100);
  EXPECT_NE(coin->transform().rotation(), math::Identity());
  EXPECT_EQ(world().contactCount(), 0u);

  Destroy(coin);
  scene.EndFrame();
  // The body and its collider leave the world during EndFrame, before any further step, and only
  // the cube's collider remains.
  EXPECT_EQ(world().bodyCount(), 0u);
  EXPECT_EQ(world().colliderCount(), 1u);
  // One more step checks that the world can go on after an object it was simulating has been
  // destroyed.
  world().Step();
}

}  // namespace
}  // namespace physics_test
