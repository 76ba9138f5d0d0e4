// Camera matrices and conversions: known points land where a player expects
// (right is right, up is up), and the conversions invert each other.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace engine::testing {
namespace {

// Projects world points with known positions through a camera and checks where they land, then
// converts the results back. The expected numbers follow from a 160 by 90 window, with +x as east,
// +y as up and +z as north. Viewport coordinates run from 0 to 1 with y upwards, screen
// coordinates are pixels with y downwards, and in both z carries the depth that the way back
// needs. Most checks use inequalities or tolerances, as only the direction or a rounded value
// matters.
class CameraTest : public RenderTest {};

TEST_F(CameraTest, PerspectiveCameraLookingNorthAndDownSeesEastOnTheRight) {
  Camera* camera = MakeCamera({0, 10, -10}, {0, 0, 0});
  const Vec3 center = camera->WorldToViewportPoint({0, 0, 0});
  EXPECT_NEAR(center.x, 0.5f, 1e-4f);
  EXPECT_NEAR(center.y, 0.5f, 1e-4f);
  // The origin lies on the view axis, so its depth equals its distance from the camera: the root
  // of 10² + 10², about 14.14.
  EXPECT_NEAR(center.z, std::sqrt(200.0f), 1e-3f);

  const Vec3 east = camera->WorldToViewportPoint({1, 0, 0});
  EXPECT_GT(east.x, 0.52f);
  EXPECT_NEAR(east.y, 0.5f, 0.02f);
  const Vec3 west = camera->WorldToViewportPoint({-1, 0, 0});
  EXPECT_LT(west.x, 0.48f);
  EXPECT_GT(camera->WorldToViewportPoint({0, 1, 0}).y, 0.52f);   // up is up
  EXPECT_GT(camera->WorldToViewportPoint({0, 0, 3}).y, 0.52f);   // farther north is higher on screen
  EXPECT_LT(camera->WorldToViewportPoint({0, 0, -3}).z, center.z);

  // Screen points: window pixels, origin top-left.
  const Vec3 screen = camera->WorldToScreenPoint({1, 1, 0});
  // The window's centre is (80, 45). A point to the east and above it must have a larger x but a
  // smaller y.
  EXPECT_GT(screen.x, 80.0f);
  EXPECT_LT(screen.y, 45.0f);
}

TEST_F(CameraTest, APositiveTurnAboutYLooksEastWithSouthOnTheRight) {
  GameObject* object = GameObject::Create(scene, "Camera");
  // Turns the view from north (+z) to east (+x), which puts south (-z) on the right; a turn in the
  // wrong sense would put the points behind the camera.
  object->transform().SetRotation(math::Euler(0, 90, 0));
  Camera* camera = object->AddComponent<Camera>();
  EXPECT_NEAR(camera->WorldToViewportPoint({5, 0, 0}).x, 0.5f, 1e-4f);
  EXPECT_GT(camera->WorldToViewportPoint({5, 0, -1}).x, 0.55f);
  EXPECT_LT(camera->WorldToViewportPoint({5, 0, 1}).x, 0.45f);
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
  Camera* camera = MakeCamera({0, 0, -10}, {0, 0, 0});
  camera->orthographic = true;
  camera->orthographicSize = 5;
  const float aspect = 160.0f / 90.0f;
  EXPECT_NEAR(camera->aspect(), aspect, 1e-5f);
  EXPECT_NEAR(camera->WorldToViewportPoint({0, 5, 0}).y, 1.0f, 1e-4f);
  // Half the height is 5, so half the width is 5 * 160 / 90, about 8.89, and that point touches
  // the right edge.
  EXPECT_NEAR(camera->WorldToViewportPoint({5 * aspect, 0, 0}).x, 1.0f, 1e-4f);
  EXPECT_NEAR(camera->WorldToViewportPoint({0, -5, 3}).y, 0.0f, 1e-4f);  // depth does not shrink
}

TEST_F(CameraTest, ConversionsRoundTrip) {
  Camera* camera = MakeCamera({3, 7, -9}, {1, 0, 2});
  camera->fieldOfView = 45;
  const Vec3 points[] = {{0, 0, 0}, {1, 0, 2}, {-2, 1, 4}, {4, -1, 6}, {3, 7, 0}};
  for (const Vec3& p : points) {
    const Vec3 viewport = camera->WorldToViewportPoint(p);
    const Vec3 back = camera->ViewportToWorldPoint(viewport);
    EXPECT_NEAR(glm::distance(back, p), 0.0f, 1e-3f) << p.x << "," << p.y << "," << p.z;
    const Vec3 screen = camera->WorldToScreenPoint(p);
    const Ray ray = camera->ScreenPointToRay(Vec2(screen));
    // The ray through a point's screen position passes through the point.
    const Vec3 toPoint = p - ray.origin;
    // For a unit direction the length of the cross product is the point's distance from the ray's
    // line. That alone would also accept a point behind the origin, so the dot product is checked
    // too.
    EXPECT_NEAR(glm::length(glm::cross(toPoint, ray.direction)), 0.0f, 1e-3f);
    EXPECT_GT(glm::dot(toPoint, ray.direction), 0.0f);
    EXPECT_NEAR(glm::distance(camera->ScreenToWorldPoint(screen), p), 0.0f, 1e-3f);
  }
  const Ray center = camera->ViewportPointToRay({0.5f, 0.5f});
  EXPECT_NEAR(glm::distance(center.direction, camera->transform().forward()), 0.0f, 1e-4f);
  // Rays start on the near plane, not at the camera's position.
  EXPECT_NEAR(glm::distance(center.GetPoint(0), camera->transform().position()), camera->nearClipPlane, 1e-3f);
}

TEST_F(CameraTest, RectAndTargetTextureSetTheImageSize) {
  Camera* camera = MakeCamera({0, 0, -10}, {0, 0, 0});
  camera->rect = Vec4(0.5f, 0, 0.5f, 1);
  EXPECT_FLOAT_EQ(camera->pixelWidth(), 80.0f);
  // The right half starts at pixel 80 and is 80 wide, so its centre is 80 + 40 = 120 in window
  // pixels.
  EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 0}).x, 120.0f, 1e-3f);
  RenderTexture texture(64, 32);
  camera->rect = Vec4(0, 0, 1, 1);
  camera->SetTargetTexture(&texture);
  // With a target texture the size comes from the texture, not the window: 64 / 32 = 2, and the
  // middle row below is 32 / 2 = 16.
  EXPECT_FLOAT_EQ(camera->aspect(), 2.0f);
  EXPECT_NEAR(camera->WorldToScreenPoint({0, 0, 0}).y, 16.0f, 1e-3f);
}

TEST_F(CameraTest, ViewMatrixIgnoresTheCameraScaleAndIsNotMirrored) {
  Camera* camera = MakeCamera({0, 10, -10}, {0, 0, 0});
  const Mat4 before = camera->ViewMatrix();
  // The three factors differ, so a scale leaking into the matrix would change it.
  camera->transform().SetLocalScale({2, 3, 4});
  const Mat4 after = camera->ViewMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(before[c][r], after[c][r], 1e-5f);
  // World east maps to view-space +x, world up keeps a positive y: no mirror.
  EXPECT_GT((before * Vec4(1, 0, 0, 0)).x, 0.99f);
  // With w = 0 only the rotation acts. The camera looks down at 45 degrees, so world up gives
  // about 0.71 here, not 1.
  EXPECT_GT((before * Vec4(0, 1, 0, 0)).y, 0.0f);
}

}  // namespace
}  // namespace engine::testing
