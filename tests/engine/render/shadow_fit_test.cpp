// The shadow map's window fitted to what the camera sees, on the null backend:
// it holds every receiver the whole square held that the camera can see, with
// texels of the square's size, on a grid that stays put as the camera glides.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/null_backend.h"
#include "engine/ui/draw_list.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

class ShadowFitTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // The game's view: high above the leader, tilted down, the sun behind it.
    GameObject* eye = GameObject::Create(scene, "Main Camera");
    eye->transform().SetPosition({3.6f, 12.5f, -11.13f});
    eye->transform().SetRotation(math::Euler(40, 343, 0));
    camera = eye->AddComponent<Camera>();
    camera->fieldOfView = 40;
    camera->farClipPlane = 120;
    GameObject* sun = GameObject::Create(scene, "Sun");
    sun->transform().SetRotation(math::Euler(50, 330, 0));
    sun->AddComponent<Light>();
  }
  NullBackend& backend() { return *static_cast<NullBackend*>(Renderer::Main().backend()); }
  void Frame() { Renderer::Main().RenderFrame(scene, ui); }
  // Where the lit draws find `world` in the map, in texels from its lower left corner.
  Vec2 Texel(const Vec3& world) {
    const Vec4 clip = backend().shadowViewProjection() * Vec4(world, 1.0f);
    return (Vec2(clip) * 0.5f + 0.5f) * Vec2(backend().shadowMapWidth(), backend().shadowMapHeight());
  }
  // World units per texel across and up the map.
  Vec2 TexelSize() {
    const Mat4& m = backend().shadowViewProjection();
    const float across = glm::length(Vec3(m[0][0], m[1][0], m[2][0]));
    const float up = glm::length(Vec3(m[0][1], m[1][1], m[2][1]));
    return Vec2(2.0f / (across * static_cast<float>(backend().shadowMapWidth())),
                2.0f / (up * static_cast<float>(backend().shadowMapHeight())));
  }
  // Inside the map and off its outermost texels (which stay empty), with a texel to spare for the filter.
  bool WellInside(const Vec2& texel) {
    return texel.x >= 2 && texel.y >= 2 && texel.x <= static_cast<float>(backend().shadowMapWidth()) - 2 &&
           texel.y <= static_cast<float>(backend().shadowMapHeight()) - 2;
  }
  // Where the ray through a viewport point meets the plane at `height`.
  Vec3 Seen(float x, float y, float height) {
    const Ray ray = camera->ViewportPointToRay({x, y});
    return ray.origin + ray.direction * ((height - ray.origin.y) / ray.direction.y);
  }

  Camera* camera = nullptr;
  UiDrawList ui;
};

TEST_F(ShadowFitTest, TheMapHoldsWhatTheCameraSeesOfTheSquareWithTexelsOfTheSameSize) {
  struct Case {
    const char* what;
    int width, height;
    float largestShare;  // of the square's texels
  };
  const Case cases[] = {{"landscape", 1280, 720, 0.8f}, {"portrait", 720, 1280, 0.5f}, {"square", 900, 900, 0.7f},
                        {"tall", 600, 1000, 0.5f},      {"wide", 1500, 700, 0.8f},     {"tablet", 1024, 768, 0.8f}};
  for (const Case& c : cases)
    // Several map sizes, so the fitted window's spare texels range from none to many.
    for (const int square : {1024, 992, 944, 880, 816, 752, 700}) {
      SCOPED_TRACE(std::string(c.what) + " " + std::to_string(square));
      Renderer::Main().InitNull(c.width, c.height);
      Renderer::Main().settings().shadowMapSize = square;
      Renderer::Main().settings().shadowFitToView = false;
      Frame();
      ASSERT_EQ(backend().shadowMapWidth(), square);
      const Vec2 squareTexel = TexelSize();
      // Every receiver the square held that the camera sees: on the ground, on
      // top of a cube, and as low and as high as receivers go.
      const RenderSettings& settings = Renderer::Main().settings();
      std::vector<Vec3> held;
      for (float height : {settings.shadowReceiverBottom, 0.0f, 1.0f, settings.shadowReceiverTop})
        for (int x = 0; x <= 20; ++x)
          for (int y = 0; y <= 20; ++y)
            if (const Vec3 p = Seen(x / 20.0f, y / 20.0f, height); WellInside(Texel(p))) held.push_back(p);
      ASSERT_GT(held.size(), 300u);

      Renderer::Main().settings().shadowFitToView = true;
      Frame();
      EXPECT_LT(backend().shadowMapWidth() * backend().shadowMapHeight(), c.largestShare * square * square);
      EXPECT_LE(std::max(backend().shadowMapWidth(), backend().shadowMapHeight()), square);
      EXPECT_NEAR(TexelSize().x, squareTexel.x, 1e-4f * squareTexel.x);
      EXPECT_NEAR(TexelSize().y, squareTexel.y, 1e-4f * squareTexel.y);
      size_t lost = 0;
      for (const Vec3& p : held) lost += WellInside(Texel(p)) ? 0 : 1;
      EXPECT_EQ(lost, 0u);
    }
}

TEST_F(ShadowFitTest, ACasterAtTheEdgeOfTheViewStillCastsIntoTheMap) {
  // At the middle of each edge of the view, and one out of view high up whose
  // shadow falls just inside the right edge.
  const Vec3 left = Seen(0.01f, 0.5f, 0), right = Seen(0.99f, 0.5f, 0), bottom = Seen(0.5f, 0.01f, 0);
  const Vec3 light = glm::normalize(scene.FindObjectOfType<Light>()->direction());
  const Vec3 high = Seen(0.97f, 0.6f, 0) - light * (6.0f / -light.y);
  const Vec3 seen = camera->WorldToViewportPoint(high);
  ASSERT_TRUE(seen.x > 1 || seen.y > 1 || seen.x < 0 || seen.y < 0) << seen.x << " " << seen.y;
  const Vec3 above(0, 0.5f, 0);
  MakeRenderer("Builtin/Cube", left + above, "left");
  MakeRenderer("Builtin/Cube", right + above, "right");
  MakeRenderer("Builtin/Cube", bottom + above, "bottom");
  MakeRenderer("Builtin/Cube", high, "high, out of view");
  Frame();
  size_t casters = 0;
  for (const auto& d : backend().draws())
    if (d.kind == NullBackend::Kind::Shadow) casters += d.instances;
  EXPECT_EQ(casters, 4u);
  for (const Vec3& p : {left + above, right + above, bottom + above, high})
    EXPECT_TRUE(WellInside(Texel(p))) << p.x << " " << p.y << " " << p.z;
}

TEST_F(ShadowFitTest, TheWindowDoesNotShimmerAsTheCameraGlides) {
  MakeRenderer("Builtin/Cube", {3, 0.5f, 8});
  Frame();
  const int width = backend().shadowMapWidth(), height = backend().shadowMapHeight();
  const Vec3 mark(3, 0, 8);
  const Vec2 start = Texel(mark);
  Transform& eye = camera->transform();
  const Vec3 from = eye.position();
  for (int frame = 1; frame <= 240; ++frame) {
    // A glide forward with a sway, like the camera following the leader.
    eye.SetPosition(from + Vec3(0.4f * std::sin(static_cast<float>(frame) * 0.05f), 0, 0.017f * frame));
    Frame();
    ASSERT_EQ(backend().shadowMapWidth(), width) << frame;
    ASSERT_EQ(backend().shadowMapHeight(), height) << frame;
    // The mark stays at the same spot within its texel: the grid is fixed to the world.
    Vec2 drift = Texel(mark) - start;
    drift -= glm::round(drift);
    EXPECT_NEAR(drift.x, 0.0f, 2e-3f) << frame;
    EXPECT_NEAR(drift.y, 0.0f, 2e-3f) << frame;
  }
}

}  // namespace
}  // namespace engine::testing
