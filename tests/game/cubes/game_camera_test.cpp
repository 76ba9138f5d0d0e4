// The camera rig: its start placement, the four tracking styles, the leader's
// last roll direction and a group with no leader left.
#include "controller_fixture.h"

#include "game/cubes/game_camera.h"

namespace controller_test {
namespace {

class CameraTest : public ControllerTest {
 protected:
  // Calls Init directly, so the offset and tilt can be read before any frame or physics step has
  // run.
  void SetUp() override {
    ControllerTest::SetUp();
    rig = GameObject::Create(scene, "CameraRig")->AddComponent<GameCamera>();
    rig->Init();
  }
  GameCamera* rig = nullptr;
};

// Focusing on a point adds the offset with no glide: x is 4 + 3.6 = 7.6, y is 0 + 12 and z is 30 -
// 11.13 = 18.87.
TEST_F(CameraTest, InitLooksDownAndFocusMovesTheRigAtOnce) {
  EXPECT_EQ(rig->offset, Vec3(3.6f, 12.0f, -11.13f));
  const Vec3 forward = rig->transform().forward();
  EXPECT_NEAR(glm::degrees(std::asin(-forward.y)), 40.0f, 0.01f) << "tilted 40 degrees down";
  EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), -17.0f, 0.01f) << "17 degrees left of North";
  rig->FocusOnPosition(Vec3(4, 0, 30));
  EXPECT_LT(glm::distance(rig->transform().position(), Vec3(7.6f, 12.0f, 18.87f)), 1e-4f);
}

struct StyleCase {
  const char* name;
  GameCamera::CameraTrackingStyle style;
  // Share of the remaining distance covered per second. The test multiplies it by the physics
  // step, so with a step of 0.02 s a rate of 3 closes 0.06 of the gap.
  float blendPerSecond;
  Vec3 lead;  // target minus base, with the leader's last roll going West
};

class CameraStyles : public CameraTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(CameraStyles, OnePhysicsStepClosesTheStylesShareOfTheWay) {
  const StyleCase& c = GetParam();
  Cube* leader = StartRun();
  // Set by hand, so the lead is known without waiting for a roll. Only the MoveDirection row
  // depends on it: two units along (-1, 0, 0) give its lead of (-2, 0, 0).
  leader->moveDir = Vec3(-1, 0, 0);
  rig->trackingStyle = c.style;
  const Vec3 start(0, 0, 0);
  rig->transform().SetPosition(start);
  const Vec3 p = leader->transform().position();
  Vec3 lead = c.lead;
  // This lead depends on the rig's own tilt, so the row's zero is replaced here. The up vector is
  // flattened but not normalised again: at 40 degrees its level part is sin 40, about 0.64, which
  // makes a lead of about 3.2 units rather than 5.
  if (c.style == GameCamera::CameraTrackingStyle::TrackCameraUp) {
    Vec3 up = rig->transform().up();
    up.y = 0;
    lead = 5.0f * up;
  }
  // The target takes x and z from the leader but a fixed height of 0.5, so a leader that bobs
  // while rolling does not shake the camera.
  const Vec3 target = rig->offset + Vec3(p.x, 0.5f, p.z) + lead;
  const float dt = static_cast<float>(Time::fixedDeltaTime());
  rig->FixedUpdate();
  const Vec3 expected = start + (target - start) * (dt * c.blendPerSecond);
  EXPECT_LT(glm::distance(rig->transform().position(), expected), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, CameraStyles,
    ::testing::Values(StyleCase{"MoveDirection", GameCamera::CameraTrackingStyle::TrackMoveDirection, 3, Vec3(-2, 0, 0)},
                      StyleCase{"Z", GameCamera::CameraTrackingStyle::TrackZ, 6, Vec3(0, 0, 2)},
                      StyleCase{"CameraUp", GameCamera::CameraTrackingStyle::TrackCameraUp, 6, Vec3(0)},
                      StyleCase{"Player", GameCamera::CameraTrackingStyle::TrackPlayer, 4, Vec3(0)}),
    [](const ::testing::TestParamInfo<StyleCase>& row) { return std::string(row.param.name); });

TEST_F(CameraTest, AfterATurnWestTheCameraSettlesTwoUnitsWestOfTheLeader) {
  Cube* leader = StartRun();
  rig->FocusOnPlayer();
  controller->OnLeftDown();
  Frames(1);
  controller->OnLeftUp();
  ASSERT_TRUE(FramesUntil([&] { return leader->IsRolling(); }, 10));
  controller->OnForwardDown();  // halt after the turn: the group stands
  ASSERT_TRUE(FramesUntil([&] { return leader->IsIdle(); }, 60));
  // The glide closes a share of what is left, so it approaches the target without a fixed arrival
  // time. At 3 per second about e^-15 of the gap remains after five seconds, far below the
  // tolerance.
  Seconds(5.0);  // long enough for the glide to settle
  const Vec3 p = leader->transform().position();
  ASSERT_EQ(leader->moveDir, Vec3(-1, 0, 0)) << "the last roll's direction stays";
  const Vec3 expected = rig->offset + Vec3(p.x - 2, 0.5f, p.z);
  EXPECT_LT(glm::distance(rig->transform().position(), expected), 0.01f);
}

// No run is started, so there is no leader to follow. The comparison is exact because even a small
// step towards some target would be wrong.
TEST_F(CameraTest, WithNoLeaderTheCameraStaysWhereItIs) {
  rig->transform().SetPosition(Vec3(1, 12, 5));
  Seconds(1.0);
  EXPECT_EQ(rig->transform().position(), Vec3(1, 12, 5));
}

}  // namespace
}  // namespace controller_test
