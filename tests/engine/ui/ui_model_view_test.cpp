// Panels that show 3D models: drawn by the panel's own camera into its own
// texture, never by world cameras, placed in the UI like any other image.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/models.h"
#include "engine/render/null_backend.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_model_view.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

class UiModelViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
    Time::Reset();
    Renderer::Main().InitNull(1080, 1920);
  }
  void TearDown() override {
    UiTest::TearDown();
    Renderer::Main().Shutdown();
    Models::Clear();
    Materials::Clear();
    Textures::Clear();
  }

  UiModelView* ModelPanel(const std::string& name, Vec2 position, Vec2 size, GameObject* parent = nullptr) {
    RectTransform* rt = Element(name, parent ? parent : root, position, size);
    auto* view = rt->gameObject()->AddComponent<UiModelView>();
    return view;
  }
  MeshRenderer* Model(GameObject* parent, const std::string& model = "Items/coin") {
    GameObject* o = GameObject::Create(scene, "model", &parent->transform());
    auto* r = o->AddComponent<MeshRenderer>();
    r->model = model;
    return r;
  }
  // A frame as the app draws it: late updates, the UI's list, then the renderer.
  void Frame() {
    scene.RunStarts();
    scene.RunUpdate();
    scene.RunLateUpdate();
    list.Clear();
    ui().BuildDrawList(list);
    Renderer::Main().RenderFrame(scene, list);
    scene.EndFrame();
  }
  const NullBackend& backend() const { return *static_cast<NullBackend*>(Renderer::Main().backend()); }
  size_t MeshDraws(bool toTexture, const std::string& mesh = "Items/coin") const {
    size_t n = 0;
    for (const auto& d : backend().draws())
      n += d.kind == NullBackend::Kind::Mesh && d.toTexture == toTexture && d.mesh == mesh ? d.instances : 0;
    return n;
  }
  size_t BatchIndexOf(const RenderTexture* texture) const {
    for (size_t i = 0; i < list.batches.size(); ++i)
      if (list.batches[i].renderTexture == texture) return i;
    return list.batches.size();
  }

  UiDrawList list;
};

TEST_F(UiModelViewTest, ModelUnderPanelIsDrawnIntoThePanelTextureAndNotByTheWorldCamera) {
  // A world camera looking at the origin, where an unmoved UI model would stand.
  GameObject* eye = GameObject::Create(scene, "WorldCamera");
  eye->transform().SetPosition({0, 0, -300});
  eye->AddComponent<Camera>()->farClipPlane = 1000;
  UiModelView* view = ModelPanel("stage", {0, 0}, {400, 300});
  Model(view->gameObject())->transform().SetLocalScale(Vec3(100));
  Frame();
  EXPECT_EQ(MeshDraws(true), 1u);
  EXPECT_EQ(MeshDraws(false), 0u);
  ASSERT_NE(view->texture(), nullptr);
  EXPECT_EQ(view->texture()->width(), 400);
  EXPECT_EQ(view->texture()->height(), 300);
  EXPECT_LT(BatchIndexOf(view->texture()), list.batches.size());
  // A world camera never counts as a UI panel's.
  EXPECT_EQ(Renderer::Main().MainCamera(), eye->GetComponent<Camera>());
}

TEST_F(UiModelViewTest, PanelsSeeOnlyTheirOwnModels) {
  UiModelView* left = ModelPanel("left", {-300, 0}, {300, 300});
  UiModelView* right = ModelPanel("right", {300, 0}, {300, 300});
  Model(left->gameObject())->transform().SetLocalScale(Vec3(100));
  Model(right->gameObject(), "Floors/tree_01")->transform().SetLocalScale(Vec3(100));
  Frame();
  EXPECT_NE(left->stageSlot(), right->stageSlot());
  EXPECT_EQ(MeshDraws(true, "Items/coin"), 1u);
  EXPECT_EQ(MeshDraws(true, "Floors/tree_01"), 1u);
  // Each camera pass draws one model: count passes with exactly one mesh draw each.
  EXPECT_EQ(Renderer::Main().Stats().cameras, 2);
  EXPECT_EQ(Renderer::Main().Stats().meshDrawCalls, 2);
}

TEST_F(UiModelViewTest, StagesOfDestroyedPanelsAreReused) {
  UiModelView* first = ModelPanel("first", {0, 0}, {100, 100});
  const int slot = first->stageSlot();
  scene.Destroy(first->gameObject());
  Frame();  // destruction lands at the end of the frame
  UiModelView* second = ModelPanel("second", {0, 0}, {100, 100});
  EXPECT_EQ(second->stageSlot(), slot);
}

TEST_F(UiModelViewTest, TextureFollowsThePanelOnScreen) {
  struct Case {
    float canvasScale;
    Vec2 size;
    Vec3 panelScale;
    int width, height;
    bool drawn;
  };
  const Case cases[] = {
      {1, {400, 200}, Vec3(1), 400, 200, true},
      {2, {400, 200}, Vec3(1), 800, 400, true},           // high-density screen: sharper, not larger
      {1, {4000, 100}, Vec3(1), UiModelView::kMaxTextureSide, 100, true},
      {1, {400, 200}, Vec3(0.5f), 200, 100, true},        // a scale tween shrinks the image
      {1, {400, 200}, Vec3(0), 0, 0, false},              // scaled to nothing: nothing drawn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size.x << "x" << c.size.y << " canvas x" << c.canvasScale);
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->scaleFactor = c.canvasScale;
    UiModelView* view = ModelPanel("panel", {0, 0}, c.size);
    view->transform().SetLocalScale(c.panelScale);
    Model(view->gameObject())->transform().SetLocalScale(Vec3(50));
    Frame();
    Frame();  // the canvas takes a new scale factor while the UI is drawn
    EXPECT_EQ(view->modelCamera()->enabled(), c.drawn);
    EXPECT_EQ(MeshDraws(true) > 0, c.drawn);
    if (c.drawn) {
      EXPECT_EQ(view->texture()->width(), c.width);
      EXPECT_EQ(view->texture()->height(), c.height);
      // The framing is in model units: the scale of the panel does not change what it shows.
      EXPECT_NEAR(view->modelCamera()->orthographicSize, c.size.y * 0.5f * c.panelScale.y, 1e-3f);
    }
    scene.Destroy(view->gameObject());
    Frame();
  }
}

TEST_F(UiModelViewTest, PixelsPerUnitFramesPlainModels) {
  UiModelView* view = ModelPanel("panel", {0, 0}, {300, 600});
  view->pixelsPerUnit = 150;
  view->Sync();
  EXPECT_FLOAT_EQ(view->modelCamera()->orthographicSize, 2.0f);  // 600 canvas units tall = 4 model units
}

TEST_F(UiModelViewTest, PanelDrawsInItsPlaceAmongOtherUi) {
  UiImage* below = Panel("below", root, {0, 0}, {600, 600});
  UiModelView* view = ModelPanel("stage", {0, 0}, {300, 300});
  UiImage* cover = Panel("cover", root, {0, 0}, {600, 600});
  Model(view->gameObject())->transform().SetLocalScale(Vec3(100));
  Frame();
  const size_t at = BatchIndexOf(view->texture());
  ASSERT_LT(at, list.batches.size());
  EXPECT_GT(at, 0u);                      // after the panel below
  EXPECT_LT(at + 1, list.batches.size()); // before the cover
  (void)below;
  // Hidden with its view: no pass, no image.
  view->gameObject()->SetActive(false);
  cover->gameObject()->SetActive(false);
  Frame();
  EXPECT_EQ(MeshDraws(true), 0u);
  EXPECT_EQ(BatchIndexOf(view->texture()), list.batches.size());
}

TEST(CameraLighting, OwnLightingReplacesTheSceneLightAndDropsFogAndShadows) {
  SceneLighting world;
  world.fog = true;
  world.shadows = true;
  world.lightColor = Color(0.2f, 0.2f, 0.2f, 1);
  Scene scene;
  Camera* camera = GameObject::Create(scene, "c")->AddComponent<Camera>();
  const SceneLighting same = camera->LightingFor(world);
  EXPECT_TRUE(same.fog);
  EXPECT_TRUE(same.shadows);
  camera->ownLighting = Camera::OwnLighting{{0, 0, 2}, Color(1, 0.5f, 0.25f, 1), Color(0.3f, 0.3f, 0.3f, 1)};
  const SceneLighting own = camera->LightingFor(world);
  EXPECT_FALSE(own.fog);
  EXPECT_FALSE(own.shadows);
  EXPECT_FLOAT_EQ(own.lightColor.g, 0.5f);
  EXPECT_FLOAT_EQ(own.ambientColor.r, 0.3f);
  EXPECT_FLOAT_EQ(own.lightDirection.z, 1.0f);
  scene.Clear();
}

}  // namespace
}  // namespace engine::testing
