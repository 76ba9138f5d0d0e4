// The renderer on the null backend: what would be drawn, in how many calls,
// and the component lists that feed it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/models.h"
#include "engine/render/null_backend.h"
#include "engine/render/particle_system.h"
#include "engine/ui/draw_list.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

class RendererTest : public RenderTest {
 protected:
  NullBackend& backend() { return *static_cast<NullBackend*>(Renderer::Main().backend()); }
  size_t Count(NullBackend::Kind kind) const {
    size_t n = 0;
    for (const auto& d : static_cast<NullBackend*>(Renderer::Main().backend())->draws()) n += d.kind == kind;
    return n;
  }
  void Frame() { Renderer::Main().RenderFrame(scene, ui); }
  // A top-down-ish camera over a 20 x 25 window of cells, like the game's.
  Camera* GameCamera() { return MakeCamera({10, 12, -4}, {10, 0, 10}); }
  UiDrawList ui;
};

TEST_F(RendererTest, RepeatedModelsShareOneInstancedDrawPerModelAndMaterial) {
  GameCamera();
  GameObject::Create(scene, "Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
  for (int x = 0; x < 20; ++x)
    for (int z = 0; z < 25; ++z) {
      MakeRenderer("Floors/grass_01", {x, 0, z});
      if ((x + z) % 5 == 0) MakeRenderer("Floors/tree_01", {x, 0, z});
      if ((x * 7 + z) % 11 == 0) MakeRenderer("Items/coin", {x, 0.3f, z});
    }
  Frame();
  const RenderStats& stats = Renderer::Main().Stats();
  EXPECT_EQ(stats.meshDrawCalls, 3);
  EXPECT_EQ(stats.shadowDrawCalls, 3);
  EXPECT_EQ(stats.drawCalls, 6);
  EXPECT_EQ(stats.cameras, 1);
  EXPECT_GT(stats.instances, 200);  // culling keeps what the camera sees
  EXPECT_LE(stats.instances, static_cast<int>(Renderer::Main().rendererCount()));
  size_t instances = 0;
  int64_t triangles = 0;
  for (const auto& d : backend().draws()) {
    triangles += static_cast<int64_t>(d.triangles);
    if (d.kind == NullBackend::Kind::Mesh) instances += d.instances;
  }
  EXPECT_EQ(static_cast<int>(instances), stats.instances);
  EXPECT_EQ(triangles, stats.triangles);
}

TEST_F(RendererTest, GroupsSplitByMaterialAndBlendedOnesDrawLastFarToNear) {
  Camera* camera = MakeCamera({0, 5, -10}, {0, 0, 0});
  MakeRenderer("Builtin/Cube", {0, 0, 0});
  MakeRenderer("Builtin/Cube", {1, 0, 0});
  MakeRenderer("Builtin/Cube", {2, 0, 0})->materialName = "deco_mat_noshadow";
  MeshRenderer* nearFade = MakeRenderer("Builtin/Cube", {0, 0, -3});
  nearFade->color.a = 0.5f;
  auto faded = Materials::Get("deco_mat")->Copy();
  faded->SetColor("_Color", Color(1, 1, 1, 0.3f));
  MakeRenderer("Builtin/Cube", {0, 0, 6})->SetMaterial(std::move(faded));

  std::vector<Renderer::DrawGroup> groups;
  Renderer::Main().CollectGroups(*camera, &scene, groups);
  ASSERT_EQ(groups.size(), 4u);
  EXPECT_FALSE(groups[0].blended);
  EXPECT_FALSE(groups[1].blended);
  size_t opaqueInstances = groups[0].instances.size() + groups[1].instances.size();
  EXPECT_EQ(opaqueInstances, 3u);
  ASSERT_TRUE(groups[2].blended && groups[3].blended);
  EXPECT_GT(groups[2].nearest, groups[3].nearest);
  EXPECT_FLOAT_EQ(groups[3].instances[0].tint.w, 0.5f);
  for (const auto& g : groups) {
    if (g.material == Materials::Get("deco_mat_noshadow")) {
      EXPECT_FALSE(g.receiveShadows);
    }
  }
}

TEST_F(RendererTest, OnlyVisibleEnabledRenderersOnCulledLayersAreDrawn) {
  Camera* camera = MakeCamera({0, 0, -10}, {0, 0, 0});
  camera->cullingMask = Layers::kEverything & ~Layers::Mask(Layers::kShare);
  MakeRenderer("Builtin/Cube", {0, 0, 0}, "seen");
  MakeRenderer("Builtin/Cube", {0, 0, -20}, "behind");
  MakeRenderer("Builtin/Cube", {0, 0, 0}, "share")->gameObject()->SetLayer(Layers::kShare);
  MakeRenderer("Builtin/Cube", {0, 0, 0}, "disabled")->SetEnabled(false);
  MakeRenderer("Builtin/Cube", {0, 0, 0}, "hidden")->gameObject()->SetActive(false);
  MakeRenderer("Builtin/Cube", {0, 0, 0}, "destroyed");
  MakeRenderer("missing/model", {0, 0, 0}, "broken");
  Destroy(scene.Find("destroyed"));
  EXPECT_EQ(Renderer::Main().rendererCount(), 5u);  // disabled and inactive ones left the list
  {
    LogCapture capture;
    Frame();
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);  // the missing model, once
    Frame();
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
  }
  EXPECT_EQ(Renderer::Main().Stats().instances, 1);
  scene.EndFrame();
  EXPECT_EQ(Renderer::Main().rendererCount(), 4u);
  scene.Find("seen")->SetActive(false);
  Frame();
  EXPECT_EQ(Renderer::Main().Stats().instances, 0);
}

TEST_F(RendererTest, TextureCamerasDrawFirstAndPostProcessAddsOnePass) {
  Camera* screen = MakeCamera({0, 0, -10}, {0, 0, 0}, "screen");
  screen->depth = -5;
  Camera* share = MakeCamera({0, 0, -10}, {0, 0, 0}, "share");
  share->depth = 10;
  RenderTexture picture(64, 64);
  share->SetTargetTexture(&picture);
  share->backgroundColor = Color(0, 1, 0, 1);
  screen->SetPostProcess(Materials::Get("shock_wave"));
  MakeRenderer("Builtin/Cube", {0, 0, 0});
  Frame();
  const auto& draws = backend().draws();
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_TRUE(draws[0].toTexture);
  EXPECT_EQ(draws[1].kind, NullBackend::Kind::Mesh);
  EXPECT_FALSE(draws[1].toTexture);
  EXPECT_EQ(draws[2].kind, NullBackend::Kind::Post);
  EXPECT_EQ(draws[2].material, "shock_wave");
  EXPECT_EQ(Renderer::Main().Stats().postDrawCalls, 1);
  EXPECT_EQ(Renderer::Main().MainCamera(), screen);

  std::vector<uint8_t> rgb;
  ASSERT_TRUE(picture.ReadRgb(rgb));
  ASSERT_EQ(rgb.size(), 64u * 64u * 3u);
  EXPECT_EQ(rgb[0], 0);
  EXPECT_EQ(rgb[1], 255);
}

TEST_F(RendererTest, UiBatchesAreCountedAndEmptyOnesSkipped) {
  ui.vertices = {{{0, 0}, {0, 0}, {}}, {{10, 0}, {1, 0}, {}}, {{10, 10}, {1, 1}, {}}, {{0, 10}, {0, 1}, {}}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  ui.batches.push_back({nullptr, nullptr, nullptr, {}, 0, 3});
  ui.batches.push_back({nullptr, nullptr, nullptr, {}, 3, 0});
  ui.batches.push_back({nullptr, nullptr, Materials::Get("ui_grayscale"), {0, 0, 5, 5}, 3, 3});
  Frame();
  EXPECT_EQ(Renderer::Main().Stats().uiDrawCalls, 2);
  EXPECT_EQ(Count(NullBackend::Kind::Ui), 2u);
  EXPECT_EQ(Renderer::Main().Stats().triangles, 2);
}

TEST_F(RendererTest, ScreenshotWritesAReadablePngOfTheLastFrame) {
  const std::string file = ::testing::TempDir() + "render_null_shot.png";
  std::filesystem::remove(file);
  {
    LogCapture capture;
    EXPECT_FALSE(Renderer::Main().CaptureScreenshot(file));  // nothing drawn yet
    EXPECT_EQ(capture.Count(LogLevel::Error), 2u);
  }
  MakeCamera({0, 0, -10}, {0, 0, 0})->backgroundColor = Color(1, 0, 0, 1);
  Frame();
  ASSERT_TRUE(Renderer::Main().CaptureScreenshot(file));
  auto image = Textures::LoadPng(file);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 160);
  EXPECT_EQ(image->height(), 90);
  EXPECT_EQ(image->GetPixel(80, 45), Color(1, 0, 0, 1));
  std::filesystem::remove(file);
}

TEST_F(RendererTest, RenderingBeforeInitWarnsOnce) {
  Renderer::Main().Shutdown();
  LogCapture capture;
  Frame();
  Frame();
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
}

TEST_F(RendererTest, RenderScaleSizesTheWorldImageAndFallsBackOutsideItsRange) {
  MakeCamera({0, 0, -10}, {0, 0, 0});
  struct Case {
    float scale;
    int width, height;
    bool warns;
  };
  const Case cases[] = {
      {1.0f, 160, 90, false},  {0.75f, 120, 68, false}, {0.5f, 80, 45, false},
      {0.25f, 40, 23, false},  {0.1f, 40, 23, true},    {0.0f, 40, 23, true},
      {1.5f, 160, 90, true},   {std::nanf(""), 160, 90, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Renderer::Main().InitNull(160, 90);  // a fresh renderer warns again
    Renderer::Main().settings().renderScale = c.scale;
    LogCapture capture;
    Frame();
    Frame();
    EXPECT_EQ(Renderer::Main().Stats().worldWidth, c.width);
    EXPECT_EQ(Renderer::Main().Stats().worldHeight, c.height);
    EXPECT_EQ(backend().worldWidth(), c.width);
    EXPECT_EQ(capture.Count(LogLevel::Warning), c.warns ? 1u : 0u);  // once, not every frame
    Image screen;
    ASSERT_TRUE(Renderer::Main().ReadScreen(screen));
    EXPECT_EQ(screen.width(), 160);  // the screen keeps its size whatever the world's
    EXPECT_EQ(screen.height(), 90);
  }
}

TEST_F(RendererTest, ShadowCastersAreKeptOnlyWhenTheirShadowCanReachTheView) {
  MakeCamera({0, 6, -6}, {0, 0, 0});
  GameObject* sun = GameObject::Create(scene, "Sun");
  sun->AddComponent<Light>();
  sun->transform().LookAt({1, -1, 0});  // down and towards +x
  MakeRenderer("Builtin/Cube", {0, 1, 0}, "seen");
  // Out of view on the left, high up: its shadow falls back into view.
  MakeRenderer("Builtin/Cube", {-7, 5, 0}, "shadow in view");
  // Inside the shadow map's square but out of view, and so is its shadow.
  MakeRenderer("Builtin/Cube", {14, 1, 0}, "shadow out of view");
  Frame();
  size_t casters = 0;
  for (const auto& d : backend().draws())
    if (d.kind == NullBackend::Kind::Shadow) casters += d.instances;
  EXPECT_EQ(casters, 2u);
  EXPECT_EQ(Renderer::Main().Stats().instances, 1);
}

TEST_F(RendererTest, ReceiversNoShadowCanReachSkipTheLookupInASecondDraw) {
  MakeCamera({0, 6, -6}, {0, 0, 0});
  GameObject* sun = GameObject::Create(scene, "Sun");
  sun->AddComponent<Light>();
  sun->transform().LookAt({0.01f, -1, 0});  // almost straight down
  MeshRenderer* caster = MakeRenderer("Builtin/Cube", {0, 2, 0}, "caster");
  caster->receiveShadows = false;
  // Floor tiles: under the caster, just outside its body but inside its
  // rectangle in the map, and far from it.
  for (float x : {0.0f, 1.5f, 5.0f}) MakeRenderer("Builtin/Cube", {x, 0, 0}, "tile")->castShadows = false;
  struct Counts {
    size_t draws = 0, looked = 0, skipped = 0;  // mesh draws; instances with and without the lookup
  };
  auto count = [&] {
    Counts c;
    for (const auto& d : backend().draws()) {
      if (d.kind != NullBackend::Kind::Mesh) continue;
      ++c.draws;
      (d.receiveShadows ? c.looked : c.skipped) += d.instances;
    }
    return c;
  };
  Frame();
  Counts c = count();
  // The caster (which receives nothing) and the tiles split in two draws.
  EXPECT_EQ(c.draws, 3u);
  EXPECT_EQ(c.looked, 2u);
  EXPECT_EQ(c.skipped, 2u);
  EXPECT_EQ(Renderer::Main().Stats().unshadowedInstances, 1);

  Renderer::Main().settings().skipUncoveredLookups = false;
  Frame();
  c = count();
  EXPECT_EQ(c.draws, 2u);
  EXPECT_EQ(c.looked, 3u);
  EXPECT_EQ(Renderer::Main().Stats().unshadowedInstances, 0);
}

// A batch of receivers that all sat in shadow splits in two once the caster
// shrinks; the list of its unshadowed part got its room in the frame the batch
// grew, so the split allocates nothing in play.
TEST_F(RendererTest, ASplitBatchFindsRoomForItsUnshadowedPartAlready) {
  MakeCamera({0, 20, -12}, {0, 0, 0});
  GameObject* sun = GameObject::Create(scene, "Sun");
  sun->AddComponent<Light>();
  sun->transform().LookAt({0.01f, -1, 0});
  MeshRenderer* caster = MakeRenderer("Builtin/Cube", {0, 2, 0}, "caster");
  caster->receiveShadows = false;
  caster->transform().SetLocalScale({40, 1, 40});
  for (int x = 0; x < 10; ++x)
    for (int z = 0; z < 10; ++z)
      MakeRenderer("Builtin/Cube", {x * 1.5f - 7, 0, z * 1.5f - 7}, "tile")->castShadows = false;
  // More batches for a while, so the frames before held more draws than the split one.
  MeshRenderer* others[] = {MakeRenderer("Builtin/Cube", {0, 0, 8}, "other"),
                            MakeRenderer("Builtin/Cube", {2, 0, 8}, "another")};
  Material otherLooks[] = {Material(shaders::kUnlit), Material(shaders::kDiffuse)};
  for (int i = 0; i < 2; ++i) others[i]->SetMaterial(&otherLooks[i]);
  Frame();
  Frame();
  ASSERT_EQ(Renderer::Main().Stats().unshadowedInstances, 0);
  for (MeshRenderer* r : others) r->gameObject()->SetActive(false);
  Frame();
  const uint64_t before = AllocCounter::Count();
  caster->transform().SetLocalScale({1, 1, 1});
  Frame();
  EXPECT_GT(Renderer::Main().Stats().unshadowedInstances, 50);
  EXPECT_EQ(AllocCounter::Count(), before);
  for (MeshRenderer* r : others) r->SetMaterial(static_cast<Material*>(nullptr));
}

class ParticleTest : public RendererTest {
 protected:
  ParticleSystem* MakeSystem(bool playOnAwake = true) {
    GameObject* object = GameObject::Create(scene, "Puff");
    // Fields are set before the object wakes, as a template would.
    scene.BeginConstruction();
    ParticleSystem* system = object->AddComponent<ParticleSystem>();
    system->playOnAwake = playOnAwake;
    system->burstCount = 8;
    system->startLifetime = 0.5f;
    system->lifetimeRandomness = 0;
    system->duration = 0.2f;
    scene.EndConstruction();
    return system;
  }
  Random random{42};
  void SetUp() override {
    RendererTest::SetUp();
    Random::SetGlobal(&random);
  }
  void TearDown() override {
    Random::SetGlobal(nullptr);
    RendererTest::TearDown();
  }
};

TEST_F(ParticleTest, BurstLivesItsLifetimeUnderGravityThenDies) {
  ParticleSystem* system = MakeSystem();
  system->startColor = Color(1, 0, 0, 1);
  system->endColor = Color(0, 0, 1, 0);
  system->endSize = 0.05f;
  ASSERT_EQ(system->particleCount(), 8u);
  EXPECT_TRUE(system->IsAlive());
  const float startVy = system->particles()[0].velocity.y;
  system->Simulate(0.25f);
  EXPECT_NEAR(system->particles()[0].velocity.y, startVy - 9.81f * 0.25f, 1e-4f);
  EXPECT_FALSE(system->isPlaying());  // a 0.2 s burst is over
  EXPECT_TRUE(system->IsAlive());     // but its particles live on
  const ParticleSystem::Particle& p = system->particles()[0];
  EXPECT_NEAR(system->SizeOf(p), 0.1f, 1e-5f);
  EXPECT_NEAR(system->ColorOf(p).r, 0.5f, 1e-5f);

  MakeCamera({0, 1, -5}, {0, 0, 0});
  Frame();
  EXPECT_EQ(Renderer::Main().Stats().meshDrawCalls, 1);  // every particle in one call
  EXPECT_EQ(Renderer::Main().Stats().instances, 8);
  system->Simulate(0.3f);
  EXPECT_EQ(system->particleCount(), 0u);
  EXPECT_FALSE(system->IsAlive());
}

TEST_F(ParticleTest, RateLoopStopAndClear) {
  ParticleSystem* system = MakeSystem(false);
  EXPECT_FALSE(system->IsAlive());
  system->burstCount = 0;
  system->emissionRate = 100;
  system->loop = true;
  system->startLifetime = 10;
  system->Play();
  for (int i = 0; i < 50; ++i) system->Simulate(0.02f);  // 1 s at 100 per second
  EXPECT_NEAR(static_cast<int>(system->particleCount()), 100, 1);
  EXPECT_TRUE(system->isPlaying());  // looping keeps it going
  system->Stop();
  system->Simulate(0.5f);
  EXPECT_NEAR(static_cast<int>(system->particleCount()), 100, 1);
  system->Clear();
  EXPECT_FALSE(system->IsAlive());
  system->maxParticles = 5;
  system->Emit(50);
  EXPECT_EQ(system->particleCount(), 5u);
}

TEST_F(ParticleTest, EmittingLeavesTheGameSourceAloneAndRepeatsAfterReseeding) {
  // An effect's particles must not shift the game's draws: the next global
  // value is the same whether or not a burst was emitted before it.
  Random untouched{42};
  const float expected = untouched.Value();
  ParticleSystem::SeedRandom(7);
  ParticleSystem* system = MakeSystem();
  system->Emit(20);
  EXPECT_EQ(random.Value(), expected);
  const Vec3 first = system->particles()[0].velocity;
  EXPECT_GE(system->particles().capacity(), system->MostAlive());  // no growth mid-run

  ParticleSystem::SeedRandom(7);
  system->Clear();
  system->Emit(1);
  EXPECT_EQ(system->particles()[0].velocity, first);
}

// The room taken on the first emission holds the most the settings can have
// alive at once, so no burst, loop, replay or steady rate grows it in play,
// yet a parked pooled effect does not keep room for maxParticles. Played far
// more often than that, the list grows once, straight to maxParticles.
TEST_F(ParticleTest, RoomFitsTheMostAliveAndNeverGrowsInPlay) {
  struct Case {
    const char* label;
    int burstCount;
    float emissionRate;
    bool loop;
    float startLifetime;
    float duration;
    int replayEveryFrames;  // 0: played once (and once more mid-run)
  };
  const Case cases[] = {
      {"burst", 8, 0, false, 0.5f, 0.2f, 0},
      {"looped burst", 6, 0, true, 0.9f, 0.25f, 0},
      {"steady rate", 0, 35, true, 1.1f, 1.0f, 0},
      {"burst and rate", 4, 20, true, 0.6f, 0.5f, 0},
      {"trail played on every roll", 8, 0, false, 0.5f, 0.1f, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ParticleSystem* system = MakeSystem(false);
    system->burstCount = c.burstCount;
    system->emissionRate = c.emissionRate;
    system->loop = c.loop;
    system->startLifetime = c.startLifetime;
    system->duration = c.duration;
    // A reused pooled effect: played, and given its waking burst on top.
    system->Play();
    system->Emit(system->burstCount);
    const ParticleSystem::Particle* storage = system->particles().data();
    const size_t room = system->particles().capacity();
    EXPECT_LT(room, static_cast<size_t>(system->maxParticles) / 2);
    size_t most = system->particleCount();
    for (int frame = 1; frame <= 300; ++frame) {
      system->Simulate(1.0f / 60.0f);
      most = std::max(most, system->particleCount());
      if (c.replayEveryFrames ? frame % c.replayEveryFrames == 0 : frame == 150) {
        system->Play();
        if (!c.replayEveryFrames) system->Emit(system->burstCount);
      }
    }
    EXPECT_GT(most, 0u);
    EXPECT_LE(most, room);
    EXPECT_EQ(system->particles().data(), storage) << "the list grew in play";
  }

  ParticleSystem* flooded = MakeSystem(false);
  flooded->Play();
  const size_t room = flooded->particles().capacity();
  for (int i = 0; i < 10; ++i) flooded->Emit(flooded->burstCount);
  EXPECT_GT(flooded->particleCount(), room);
  EXPECT_EQ(flooded->particles().capacity(), static_cast<size_t>(flooded->maxParticles));
}

TEST_F(ParticleTest, AutoDestroyRemovesTheObjectOnceParticlesAreDone) {
  ParticleSystem* system = MakeSystem();
  GameObject* object = system->gameObject();
  object->AddComponent<ParticleAutoDestroy>();
  const Ref<GameObject> ref(object);
  Time::BeginFrame(0.1);
  scene.RunStarts();
  scene.RunUpdate();
  scene.RunLateUpdate();
  scene.EndFrame();
  EXPECT_TRUE(ref.Alive());
  for (int i = 0; i < 10 && ref; ++i) {
    Time::BeginFrame(0.1);
    scene.RunUpdate();
    scene.RunLateUpdate();
    scene.EndFrame();
  }
  EXPECT_FALSE(ref);
}

// Objects with a material of their own come into view one after another over
// a long run: the kinds of draw the renderer keeps stay bounded.
TEST_F(RendererTest, DrawKindsOfObjectsLongGoneDoNotPileUp) {
  GameCamera();
  std::vector<std::unique_ptr<Material>> materials;
  for (int i = 0; i < 1000; ++i) {
    materials.push_back(std::make_unique<Material>(shaders::kUnlit));
    MeshRenderer* r = MakeRenderer("Builtin/Cube", {10, 0, 10});
    r->SetMaterial(materials.back().get());
    Frame();
    r->SetEnabled(false);
  }
  Frame();
  EXPECT_LE(Renderer::Main().drawGroupKeys(), 260u);
}

TEST_F(RendererTest, AKindOfDrawComingIntoViewInPlayGrowsIntoRoomLeftByAnother) {
  GameCamera();
  // Three floor kinds over the same window, one shown at a time, as stages change.
  std::vector<MeshRenderer*> kinds[3];
  for (int x = 0; x < 20; ++x)
    for (int z = 0; z < 25; ++z)
      for (int k = 0; k < 3; ++k) {
        kinds[k].push_back(MakeRenderer("Floors/grass_0" + std::to_string(k + 1), {x, 0, z}));
        if (k > 0) kinds[k].back()->SetEnabled(false);
      }
  auto show = [&](int shown) {
    for (int k = 0; k < 3; ++k)
      for (MeshRenderer* r : kinds[k]) r->SetEnabled(k == shown);
  };
  for (const char* model : {"Floors/grass_01", "Floors/grass_02", "Floors/grass_03"}) ASSERT_NE(Models::Get(model), nullptr);
  Frame();  // the first kind's list grows to hold the window
  show(1);
  Frame();  // so does the second's; the renderer's own lists settle too
  show(0);
  Frame();
  // The third kind's new group fills its small list long before the window is
  // drawn: it must take the room an idle kind holds, or a spare, not the heap.
  show(2);
  const uint64_t allocations = AllocCounter::Count();
  Frame();
  EXPECT_EQ(AllocCounter::Count() - allocations, 0u);
  EXPECT_GT(Renderer::Main().Stats().instances, 200);
}

// Objects with a material of their own come into view one after another all
// run long (tints, fades): once the first have come and gone, each new kind
// takes an index entry and a list an earlier one left, not the heap.
TEST_F(RendererTest, NewKindsOfDrawMetOneAfterAnotherTakeNoHeap) {
  GameCamera();
  constexpr int kKinds = 300;
  std::vector<std::unique_ptr<Material>> materials;
  std::vector<MeshRenderer*> renderers;
  for (int i = 0; i < kKinds; ++i) {
    materials.push_back(std::make_unique<Material>(shaders::kUnlit));
    renderers.push_back(MakeRenderer("Builtin/Cube", {10, 0, 10}));
    renderers.back()->SetMaterial(materials.back().get());
    renderers.back()->SetEnabled(false);
  }
  Frame();
  uint64_t drawing = 0;  // allocations while drawing, from the ninth kind on
  for (int i = 0; i < kKinds; ++i) {
    renderers[i]->SetEnabled(true);
    const uint64_t before = AllocCounter::Count();
    Frame();
    if (i >= 8) drawing += AllocCounter::Count() - before;  // a few first, as in the first frames of a run
    renderers[i]->SetEnabled(false);
  }
  EXPECT_EQ(drawing, 0u);
  EXPECT_LE(Renderer::Main().drawGroupKeys(), 80u);
  for (MeshRenderer* r : renderers) r->SetMaterial(static_cast<Material*>(nullptr));
}

// Kinds that once drew many and now draw a few hold roomy lists: a new kind
// filling its small list trades with one of them instead of growing (the
// particles of a scream late in a run, after the floors took every roomy spare).
TEST_F(RendererTest, AFullListTradesWithARoomyOneAShrunkKindHolds) {
  GameCamera();
  constexpr int kOld = 8;  // more than the roomy spares
  constexpr int kNew = 4;
  constexpr int kMany = 400;
  std::vector<std::unique_ptr<Material>> looks;
  std::vector<std::vector<MeshRenderer*>> kinds(kOld + kNew);
  for (int k = 0; k < kOld + kNew; ++k) {
    looks.push_back(std::make_unique<Material>(shaders::kUnlit));
    for (int i = 0; i < kMany; ++i) {
      MeshRenderer* r = MakeRenderer("Builtin/Cube", {static_cast<float>(i % 20), 0, static_cast<float>(i / 20)});
      r->SetMaterial(looks.back().get());
      r->SetEnabled(k < kOld);
      kinds[k].push_back(r);
    }
  }
  auto show = [&](int k, int count) {
    for (int i = 0; i < kMany; ++i) kinds[k][i]->SetEnabled(i < count);
  };
  Frame();  // the old kinds grow into room (the spares, then the heap)
  for (int k = 0; k < kOld; ++k) show(k, 3);
  Frame();
  for (int k = kOld; k < kOld + kNew; ++k) {
    show(k, kMany);
    const uint64_t before = AllocCounter::Count();
    Frame();
    EXPECT_EQ(AllocCounter::Count() - before, 0u) << "new kind " << k - kOld;
    EXPECT_GT(Renderer::Main().Stats().instances, kMany / 2);
    show(k, 3);  // it too keeps drawing a few
    Frame();
  }
  for (auto& kind : kinds)
    for (MeshRenderer* r : kind) r->SetMaterial(static_cast<Material*>(nullptr));
}

// The headless draw log keeps its records from frame to frame: a frame with
// more draws than any before it, under longer names, writes into room made
// with the first record.
TEST_F(RendererTest, TheDrawLogTakesMoreDrawsThanEverBeforeWithoutTheHeap) {
  GameCamera();
  constexpr int kKinds = 60;
  std::vector<std::unique_ptr<Material>> looks;
  std::vector<MeshRenderer*> renderers;
  for (int k = 0; k < kKinds; ++k) {
    looks.push_back(std::make_unique<Material>(shaders::kUnlit));
    looks.back()->SetName("a look named at some length, number " + std::to_string(k));
    renderers.push_back(MakeRenderer("Builtin/Cube", {static_cast<float>(k % 20), 0, static_cast<float>(k / 20)}));
    renderers.back()->SetMaterial(looks.back().get());
  }
  Frame();  // the renderer's own lists take their room
  // A log that has seen two draws so far.
  Renderer::Main().InitNull(160, 90);
  for (int k = 2; k < kKinds; ++k) renderers[k]->SetEnabled(false);
  Frame();
  ASSERT_EQ(Count(NullBackend::Kind::Mesh), 2u);
  for (MeshRenderer* r : renderers) r->SetEnabled(true);
  const uint64_t before = AllocCounter::Count();
  Frame();
  EXPECT_EQ(AllocCounter::Count() - before, 0u);
  EXPECT_EQ(Count(NullBackend::Kind::Mesh), static_cast<size_t>(kKinds));
  EXPECT_EQ(backend().draws().back().material.rfind("a look named", 0), 0u);
  for (MeshRenderer* r : renderers) r->SetMaterial(static_cast<Material*>(nullptr));
}

}  // namespace
}  // namespace engine::testing
