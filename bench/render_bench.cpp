// Renderer benchmark: a synthetic 500-tile window of the map (ground, trees,
// coins, flowers: four shared models) drawn offscreen at 1280x720 with a
// shadowing sun. Reports frame time and draw calls. BM_RenderTileWindowGl runs
// the default settings (the frame-time aim is 16.7 ms under llvmpipe with
// LP_NUM_THREADS=2); BM_RenderTileWindowGlScale/N draws the world at N percent
// of the screen. BM_ShadowPass compares shadow passes while the camera glides
// and a few cubes hop as in play: /0 draws every caster every frame into a
// map over the whole square around the focus, /1 keeps the still casters in
// the cached static map and draws only the moving ones, /2 (the default) draws
// every caster into a map fitted to what the camera sees of that square, with
// texels of the same size, /3 is /2 with every receiver looking the shadow
// up (no skipping where no caster is near). BM_Stretch times the stretch of
// the world image onto a 1920x1080 window in either texel order. Set DD_BENCH_SCREENSHOT to a file name to keep a
// picture of the benchmark frame; DD_ASSETS_DIR reads another assets folder.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/render/window_sdl.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/draw_list.h"

namespace {

using namespace engine;

// 20 columns x 25 rows around the leader, like the game's tile window.
void BuildWindow(Scene& scene) {
  for (int x = -10; x < 10; ++x)
    for (int z = 0; z < 25; ++z) {
      GameObject* tile = GameObject::Create(scene, "tile");
      tile->transform().SetPosition({x, 0, z});
      MeshRenderer* ground = tile->AddComponent<MeshRenderer>();
      ground->model = "Floors/grass_01";
      ground->castShadows = false;  // flat floors shade nothing; their templates say so too
      const int hash = (x * 73856093) ^ (z * 19349663);
      if (hash % 5 == 0 && x != 0) {
        GameObject* tree = GameObject::Create(scene, "tree", &tile->transform());
        tree->transform().SetLocalPosition({0, 0, 0});
        tree->AddComponent<MeshRenderer>()->model = "Floors/tree_01";
      } else if (hash % 7 == 1) {
        GameObject* coin = GameObject::Create(scene, "coin", &tile->transform());
        coin->transform().SetLocalPosition({0, 0.25f, 0});
        coin->AddComponent<MeshRenderer>()->model = "Items/coin";
      } else if (hash % 7 == 2) {
        GameObject* flower = GameObject::Create(scene, "flower", &tile->transform());
        flower->AddComponent<MeshRenderer>()->model = "Items/flower_01";
      }
    }
  GameObject* cat = GameObject::Create(scene, "cube_cat");
  cat->transform().SetPosition({0, 0.4f, 4});
  cat->AddComponent<MeshRenderer>()->model = "Gallery/cube_cat";
  GameObject* sun = GameObject::Create(scene, "Sun");
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->AddComponent<Light>();
  GameObject* eye = GameObject::Create(scene, "Main Camera");
  eye->transform().SetPosition({2.5f, 9, -3});
  eye->transform().LookAt({0, 0, 6});
  Camera* camera = eye->AddComponent<Camera>();
  camera->fieldOfView = 40;
  camera->backgroundColor = Color(0.62f, 0.80f, 0.92f, 1);
}

// renderScale <= 0 keeps the default settings; shadowMap 0 turns shadows
// off, a positive value sets the map's size, a negative one keeps the default.
// shadowCache < 0 keeps the default; 0 or 1 turns the static caster cache off
// or on, and makes the scene move: the camera glides forward at a hop a second
// and five cubes move every frame. shadowFit 0 or 1 turns the map's fit to the
// view off or on; < 0 keeps the default.
void RenderWindow(benchmark::State& state, bool gl, float renderScale = 0, int shadowMap = -1, int shadowCache = -1,
                  int shadowFit = -1) {
  Log::SetLevel(LogLevel::Warning);
  // The build names the assets folder: a path relative to this source breaks
  // when the compiler is handed relative paths (ccache's base folder).
  const char* assets = std::getenv("DD_ASSETS_DIR");
  RenderAssets::SetRoot(assets ? std::string(assets) : std::string(DD_ASSETS_DIR));
  Window window;
  if (gl) {
    WindowSettings settings;
    settings.vsync = false;
    settings.hidden = true;
    if (!window.Open(settings) || !Renderer::Main().Init(&window)) {
      state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen or under xvfb-run)");
      return;
    }
  } else {
    Renderer::Main().InitNull(1280, 720);
  }
  if (renderScale > 0) Renderer::Main().settings().renderScale = renderScale;
  if (shadowMap == 0) Renderer::Main().settings().shadows = false;
  if (shadowMap > 0) Renderer::Main().settings().shadowMapSize = shadowMap;
  if (shadowCache >= 0) {
    // The cached path steps its window by whole cells; the plain one follows the camera.
    Renderer::Main().settings().staticShadowCache = shadowCache == 1;
    Renderer::Main().settings().shadowWindowStep = shadowCache == 1 ? 2.0f : 0.0f;
  }
  if (shadowFit >= 0) Renderer::Main().settings().shadowFitToView = shadowFit == 1;
  {
    Scene scene;
    Scene::SetActive(&scene);
    BuildWindow(scene);
    std::vector<GameObject*> movers;
    Transform* eye = nullptr;
    if (shadowCache >= 0) {
      for (int i = 0; i < 5; ++i) {
        GameObject* cube = GameObject::Create(scene, "cube");
        cube->AddComponent<MeshRenderer>()->model = "Builtin/Cube";
        movers.push_back(cube);
      }
      eye = &scene.FindObjectOfType<Camera>()->transform();
    }
    const Vec3 eyeStart = eye ? eye->position() : Vec3(0);
    UiDrawList ui;
    Renderer::Main().RenderFrame(scene, ui);  // first frame uploads meshes and textures
    // A second of frames, so the casters that stand still have settled into the cached map.
    if (shadowCache >= 0)
      for (int i = 0; i < 60; ++i) Renderer::Main().RenderFrame(scene, ui);
    double seconds = 0;
    int frame = 0, rebuilds = 0, dynamicCasters = 0;
    for (auto _ : state) {
      ++frame;
      if (eye) {
        // One cell a second at 60 frames a second, back to the start every eight cells.
        eye->SetPosition(eyeStart + Vec3(0, 0, std::fmod(static_cast<float>(frame) / 60.0f, 8.0f)));
        for (size_t i = 0; i < movers.size(); ++i) {
          const float t = static_cast<float>(frame) / 60.0f + static_cast<float>(i);
          movers[i]->transform().SetPosition({static_cast<float>(i) * 2.0f - 4.0f,
                                              0.5f + 0.4f * std::abs(std::sin(t * 3.0f)),
                                              4.0f + std::fmod(static_cast<float>(frame) / 60.0f, 8.0f)});
        }
      }
      const auto start = std::chrono::steady_clock::now();
      Renderer::Main().RenderFrame(scene, ui);
      Renderer::Main().Finish();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      rebuilds += Renderer::Main().Stats().staticShadowRebuilt ? 1 : 0;
      dynamicCasters += Renderer::Main().Stats().dynamicShadowCasters;
    }
    const RenderStats& stats = Renderer::Main().Stats();
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["shadow_calls"] = stats.shadowDrawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = static_cast<double>(stats.triangles);
    state.counters["renderers"] = static_cast<double>(Renderer::Main().rendererCount());
    state.counters["world_width"] = stats.worldWidth;
    if (shadowCache >= 0 && frame > 0) {
      state.counters["static_casters"] = stats.staticShadowCasters;
      state.counters["dynamic_casters_mean"] = static_cast<double>(dynamicCasters) / frame;
      state.counters["static_rebuild_share"] = static_cast<double>(rebuilds) / frame;
      state.counters["shadow_map_width"] = stats.shadowMapWidth;
      state.counters["shadow_map_height"] = stats.shadowMapHeight;
      state.counters["unshadowed_instances"] = stats.unshadowedInstances;
    }
    state.counters["frame_ms"] = state.iterations() ? seconds * 1e3 / static_cast<double>(state.iterations()) : 0.0;
    if (const char* shot = std::getenv("DD_BENCH_SCREENSHOT"); shot && gl) Renderer::Main().CaptureScreenshot(shot);
    scene.Clear();
  }
  Renderer::Main().Shutdown();
  Renderer::Main().settings() = RenderSettings();
  window.Close();
}

void BM_RenderTileWindowGl(benchmark::State& state) { RenderWindow(state, true); }
void BM_RenderTileWindowNull(benchmark::State& state) { RenderWindow(state, false); }
void BM_RenderTileWindowGlScale(benchmark::State& state) {
  RenderWindow(state, true, static_cast<float>(state.range(0)) / 100.0f);
}

// What the shadows cost: without them (0), and with maps of several sizes.
void BM_RenderTileWindowGlShadows(benchmark::State& state) {
  RenderWindow(state, true, 0, static_cast<int>(state.range(0)));
}

// Shadow passes in a moving scene: the whole square, the static caster cache, the fitted map.
void BM_ShadowPass(benchmark::State& state) {
  const int mode = static_cast<int>(state.range(0));
  Renderer::Main().settings().skipUncoveredLookups = mode != 3;
  RenderWindow(state, true, 0, -1, mode == 1 ? 1 : 0, mode >= 2 ? 1 : 0);
}

// The stretch of the world image onto a large window alone: an empty world
// (the camera's clear) drawn at 1280x720 and stretched onto 1920x1080, the UI
// empty. /0 keeps the world image in red-green-blue-alpha order (the stretch
// shades every window pixel), /1 in blue-green-red-alpha order, the default
// (RenderSettings::worldImageBgra: llvmpipe stretches it on its span path).
void BM_Stretch(benchmark::State& state) {
  Log::SetLevel(LogLevel::Warning);
  Window window;
  WindowSettings settings;
  settings.vsync = false;
  settings.hidden = true;
  settings.width = 1920;
  settings.height = 1080;
  if (!window.Open(settings) || !Renderer::Main().Init(&window)) {
    state.SkipWithError("no GL context (run with SDL_VIDEODRIVER=offscreen or under xvfb-run)");
    return;
  }
  Renderer::Main().settings().worldImageBgra = state.range(0) == 1;
  {
    Scene scene;
    Scene::SetActive(&scene);
    GameObject* eye = GameObject::Create(scene, "Main Camera");
    eye->AddComponent<Camera>()->backgroundColor = Color(0.62f, 0.80f, 0.92f, 1);
    UiDrawList ui;
    Renderer::Main().RenderFrame(scene, ui);
    double seconds = 0;
    for (auto _ : state) {
      const auto start = std::chrono::steady_clock::now();
      Renderer::Main().RenderFrame(scene, ui);
      Renderer::Main().Finish();
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["world_width"] = Renderer::Main().Stats().worldWidth;
    state.counters["frame_ms"] = state.iterations() ? seconds * 1e3 / static_cast<double>(state.iterations()) : 0.0;
    if (const char* shot = std::getenv("DD_BENCH_SCREENSHOT")) Renderer::Main().CaptureScreenshot(shot);
    scene.Clear();
  }
  Renderer::Main().Shutdown();
  Renderer::Main().settings() = RenderSettings();
  window.Close();
}

BENCHMARK(BM_Stretch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ShadowPass)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTileWindowGl)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTileWindowGlShadows)->Arg(0)->Arg(512)->Arg(1024)->Arg(2048)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTileWindowGlScale)->Arg(100)->Arg(75)->Arg(60)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderTileWindowNull)->Unit(benchmark::kMillisecond);

}  // namespace
