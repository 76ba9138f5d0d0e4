// The cached static shadow map on the null backend: which casters go into the
// cached map, which are drawn every frame, and when the cached map is drawn
// again.
#include <gtest/gtest.h>

#include "engine/render/null_backend.h"
#include "engine/ui/draw_list.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

using Pass = RenderBackend::ShadowPass;

class ShadowCacheTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Renderer::Main().settings().shadowStillFrames = 3;
    Renderer::Main().settings().staticShadowCache = true;
    Renderer::Main().settings().shadowWindowStep = 2.0f;
    camera = MakeCamera({10, 12, -4}, {10, 0, 10});
    GameObject::Create(scene, "Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
    for (int x = 4; x < 16; x += 3)
      for (int z = 2; z < 16; z += 3) trees.push_back(MakeRenderer("Floors/tree_01", {x, 0, z}, "tree"));
    cube = MakeRenderer("Builtin/Cube", {10, 0.5f, 6}, "cube");
  }
  NullBackend& backend() { return *static_cast<NullBackend*>(Renderer::Main().backend()); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Renderer::Main().RenderFrame(scene, ui);
  }
  // Caster instances of `mesh` this frame drawn into the given map.
  size_t Drawn(Pass pass, const std::string& mesh) {
    size_t n = 0;
    for (const auto& d : backend().draws())
      if (d.kind == NullBackend::Kind::Shadow && d.shadowPass == pass && d.mesh == mesh) n += d.instances;
    return n;
  }
  size_t Builds() { return backend().staticShadowBuilds(); }
  // Moves the cube a little every frame, so it never counts as standing still.
  void FramesWithCubeMoving(int n) {
    for (int i = 0; i < n; ++i) {
      cube->transform().Translate({0.01f, 0, 0});
      Frames(1);
    }
  }

  Camera* camera = nullptr;
  std::vector<MeshRenderer*> trees;
  MeshRenderer* cube = nullptr;
  UiDrawList ui;
};

TEST_F(ShadowCacheTest, StillCastersAreDrawnOnceIntoTheCachedMapAndMovingOnesEveryFrame) {
  Frames(1);
  EXPECT_EQ(Drawn(Pass::Full, "Floors/tree_01"), trees.size());  // nothing has stood still yet
  FramesWithCubeMoving(4);
  EXPECT_EQ(Builds(), 1u);
  EXPECT_EQ(Renderer::Main().Stats().staticShadowCasters, static_cast<int>(trees.size()));
  const size_t builds = Builds();
  FramesWithCubeMoving(20);
  EXPECT_EQ(Builds(), builds);
  // Only the moving cube, drawn on a copy of the cached map.
  EXPECT_EQ(Drawn(Pass::Dynamic, "Builtin/Cube"), 1u);
  EXPECT_EQ(Drawn(Pass::Dynamic, "Floors/tree_01"), 0u);
  EXPECT_EQ(Drawn(Pass::Static, "Floors/tree_01"), 0u);
  EXPECT_EQ(backend().sampledShadowMap(), Pass::Dynamic);
  EXPECT_EQ(Renderer::Main().Stats().shadowDrawCalls, 1);

  // A caster that comes to rest is drawn as a moving one until enough others
  // have rested too to be worth drawing the map again.
  Frames(6);
  EXPECT_EQ(Builds(), builds);
  EXPECT_EQ(Drawn(Pass::Dynamic, "Builtin/Cube"), 1u);
  MakeRenderer("Items/coin", {9, 0.3f, 5});
  MakeRenderer("Items/coin", {11, 0.3f, 5});
  Frames(6);
  EXPECT_EQ(Builds(), builds + 1);
  // Then a frame draws no caster at all and samples the cached map as it is.
  EXPECT_EQ(Renderer::Main().Stats().shadowDrawCalls, 0);
  EXPECT_EQ(backend().sampledShadowMap(), Pass::Static);
  EXPECT_EQ(Renderer::Main().Stats().staticShadowCasters, static_cast<int>(trees.size()) + 3);
}

TEST_F(ShadowCacheTest, ACachedCasterThatMovesIsDrawnAgainWhereItIsNow) {
  GameObject* parent = GameObject::Create(scene, "parent");
  GameObject* child = GameObject::Create(scene, "child", &parent->transform());
  child->transform().SetLocalPosition({9, 0.3f, 9});
  child->AddComponent<MeshRenderer>()->model = "Items/coin";
  Frames(6);
  const size_t builds = Builds();
  ASSERT_EQ(Renderer::Main().Stats().staticShadowCasters, static_cast<int>(trees.size()) + 2);
  // A tile sinking, a tree pushed: the cached map is drawn again without it,
  // and it is drawn as a moving caster.
  trees[0]->transform().Translate({0, -0.2f, 0});
  Frames(1);
  EXPECT_EQ(Builds(), builds + 1);
  EXPECT_EQ(Drawn(Pass::Static, "Floors/tree_01"), trees.size() - 1);
  EXPECT_EQ(Drawn(Pass::Dynamic, "Floors/tree_01"), 1u);
  // A child moves with its parent.
  ASSERT_EQ(Drawn(Pass::Dynamic, "Items/coin"), 0u);
  const size_t before = Builds();
  parent->transform().Translate({0.5f, 0, 0});
  Frames(1);
  EXPECT_EQ(Builds(), before + 1);
  EXPECT_EQ(Drawn(Pass::Dynamic, "Items/coin"), 1u);
  EXPECT_EQ(Drawn(Pass::Static, "Items/coin"), 0u);
}

TEST_F(ShadowCacheTest, ACachedCasterThatGoesAwayLeavesTheMap) {
  Frames(6);
  const int cached = Renderer::Main().Stats().staticShadowCasters;
  struct Case {
    const char* what;
    void (*apply)(Scene&, MeshRenderer*);
  };
  const Case cases[] = {
      {"destroyed", [](Scene& s, MeshRenderer* r) { s.Destroy(r->gameObject()); }},
      {"disabled", [](Scene&, MeshRenderer* r) { r->SetEnabled(false); }},
      {"deactivated", [](Scene&, MeshRenderer* r) { r->gameObject()->SetActive(false); }},
      {"no longer casting", [](Scene&, MeshRenderer* r) { r->castShadows = false; }},
      {"fading", [](Scene&, MeshRenderer* r) { r->color.a = 0.5f; }},
  };
  int gone = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t builds = Builds();
    c.apply(scene, trees[static_cast<size_t>(gone)]);
    ++gone;
    Frames(1);
    EXPECT_EQ(Builds(), builds + 1);
    EXPECT_EQ(Drawn(Pass::Static, "Floors/tree_01"), trees.size() - static_cast<size_t>(gone));
    EXPECT_EQ(Drawn(Pass::Dynamic, "Floors/tree_01") + Drawn(Pass::Full, "Floors/tree_01"), 0u);
    EXPECT_EQ(Renderer::Main().Stats().staticShadowCasters, cached - gone);
  }
}

TEST_F(ShadowCacheTest, AShadowLeftBehindOutOfViewWaitsUntilTheCameraCouldSeeIt) {
  // A window so wide it never moves here, to tell the ghost's redraw apart.
  Renderer::Main().settings().shadowWindowStep = 40;
  MeshRenderer* behind = MakeRenderer("Builtin/Cube", {10, 0.5f, -5.5f}, "behind the camera");
  Frames(6);
  const int cached = Renderer::Main().Stats().staticShadowCasters;
  ASSERT_EQ(cached, static_cast<int>(trees.size()) + 2);
  const size_t builds = Builds();
  scene.Destroy(behind->gameObject());
  Frames(3);
  EXPECT_EQ(Builds(), builds);  // its shadow is in the map, but nobody can see it
  EXPECT_EQ(Renderer::Main().Stats().staticShadowCasters, cached - 1);
  // The camera turns towards where it stood: the map is drawn again without it.
  camera->transform().LookAt({10, 0, -5});
  Frames(1);
  EXPECT_EQ(Builds(), builds + 1);
  EXPECT_EQ(Drawn(Pass::Static, "Builtin/Cube"), 1u);  // the other cube only
  // Moving away out of view works the same way.
  camera->transform().LookAt({10, 0, 10});
  Frames(1);
  const size_t later = Builds();
  trees[0]->transform().SetPosition({4, -30, 2});  // sunk far below: nothing of it in view
  Frames(2);
  EXPECT_EQ(Builds(), later + 1);  // its old place is in view
}

TEST_F(ShadowCacheTest, TheCachedMapIsDrawnAgainOnlyWhenItsWindowMoves) {
  Frames(6);
  const size_t builds = Builds();
  const float step = Renderer::Main().settings().shadowWindowStep;
  ASSERT_GT(step, 0.0f);
  // Gliding a fraction of a step, back and forth: the window stays.
  for (int i = 0; i < 10; ++i) {
    camera->transform().Translate({0, 0, (i % 2 ? -0.2f : 0.2f) * step});
    Frames(1);
  }
  EXPECT_EQ(Builds(), builds);
  // Far enough for the window to move a step: the cached map follows once.
  camera->transform().Translate({0, 0, 2.0f * step});
  Frames(1);
  EXPECT_EQ(Builds(), builds + 1);
  EXPECT_TRUE(Renderer::Main().Stats().staticShadowRebuilt);
  Frames(3);
  EXPECT_EQ(Builds(), builds + 1);
  // A new light direction is a new window too.
  for (Light* light : scene.FindObjectsOfType<Light>()) light->transform().SetEulerAngles({60, 30, 0});
  Frames(1);
  EXPECT_EQ(Builds(), builds + 2);
}

TEST_F(ShadowCacheTest, WithoutTheCacheEveryCasterIsDrawnEveryFrame) {
  Renderer::Main().settings().staticShadowCache = false;
  Frames(10);
  EXPECT_EQ(Builds(), 0u);
  EXPECT_EQ(Drawn(Pass::Full, "Floors/tree_01"), trees.size());
  EXPECT_EQ(Drawn(Pass::Full, "Builtin/Cube"), 1u);
  EXPECT_EQ(backend().sampledShadowMap(), Pass::Full);
}

}  // namespace
}  // namespace engine::testing
