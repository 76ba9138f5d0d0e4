// Whole-game measurement, headless: the real game scene played by the
// autoplay bot at a fixed frame time. Reports the game logic's time per frame
// (median and worst), heap allocations per frame once play is under way, and
// the process's peak memory. The second argument sweeps that many megabytes
// between frames, as a software renderer's frame does: the logic then starts
// each frame with its data out of the caches, as it does in a window, and the
// figure shows what the logic's memory layout costs there without a GPU.
// Allocations are counted by the engine's counting operator new.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/preference_store.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_registration.h"
#include "engine/ui/ui_system.h"
#include "game/session/game_registration.h"
#include "game/cubes/autoplay_bot.h"
#include "game/actors/creature_common.h"

using namespace engine;

static void BM_AutoplayedRun(benchmark::State& state) {
  static bool registered = false;
  if (!registered) {
    RegisterRenderComponents();
    RegisterPhysicsComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
    dapple::RegisterGameComponents();
    registered = true;
  }
  Log::SetLevel(LogLevel::Error);
  const auto profile = std::filesystem::temp_directory_path() / "dd_game_bench_profile";
  const int frames = static_cast<int>(state.range(0));
  std::vector<uint8_t> sweep(static_cast<size_t>(state.range(1)) << 20);
  const int warmUp = 600;  // start flow, pool warm-up, the first rows of a run
  for (auto _ : state) {
    std::filesystem::remove_all(profile);
    Time::Reset();
    Random random(1);
    Random::SetGlobal(&random);
    PreferenceStore::Main().Open(profile);
    Resources::SetRoot(DD_ASSETS_DIR);
    RenderAssets::SetRoot(DD_ASSETS_DIR);
    Localization::Main().SetAssetsFolder(DD_ASSETS_DIR);
    Renderer::Main().InitNull(1280, 720);
    AudioSystem::Main().Init(true);
    AudioClips::AddSearchRoot(DD_GENERATED_DIR);
    UiSystem::Main().SetScreenSize(1280, 720);
    {
      Scene scene;
      Scene::SetActive(&scene);
      FrameLoop loop(scene);
      loop.services().uiInput = [] { UiSystem::Main().ProcessInput(); };
      loop.services().physicsStep = [] { PhysicsWorld::Main().Step(); };
      loop.services().tweens = [](float dt, float u) { TweenService::Main().Tick(dt, u); };
      loop.services().audio = [] { AudioSystem::Main().Update(); };
      Resources::BuildScene(scene, "game");
      GameObject::Create(scene, "Autoplay")->AddComponent<dapple::AutoplayBot>();
      std::vector<double> ms;
      std::vector<uint64_t> allocs;
      size_t objectsMax = 0, renderersMax = 0;
      ms.reserve(frames);
      allocs.reserve(frames);
      for (int i = 0; i < frames; ++i) {
        const uint64_t before = AllocCounter::Count();
        const auto t0 = std::chrono::steady_clock::now();
        loop.StepLogic(1.0 / 60);
        const auto t1 = std::chrono::steady_clock::now();
        if (i >= warmUp) {
          ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
          allocs.push_back(AllocCounter::Count() - before);
        }
        for (size_t at = 0; at < sweep.size(); at += 64) sweep[at] = static_cast<uint8_t>(sweep[at] + 1);
        benchmark::DoNotOptimize(sweep.data());
        objectsMax = std::max(objectsMax, scene.objectCount());
        renderersMax = std::max(renderersMax, Renderer::Main().rendererCount());
      }
      std::vector<double> sorted = ms;
      std::sort(sorted.begin(), sorted.end());
      std::vector<uint64_t> sortedAllocs = allocs;
      std::sort(sortedAllocs.begin(), sortedAllocs.end());
      uint64_t total = 0;
      size_t zero = 0;
      for (uint64_t a : allocs) {
        total += a;
        zero += a == 0 ? 1 : 0;
      }
      state.counters["logic_ms_median"] = sorted[sorted.size() / 2];
      state.counters["logic_ms_p99"] = sorted[sorted.size() * 99 / 100];
      state.counters["logic_ms_max"] = sorted.back();
      state.counters["allocs_per_frame_mean"] = static_cast<double>(total) / allocs.size();
      state.counters["allocs_per_frame_median"] = static_cast<double>(sortedAllocs[sortedAllocs.size() / 2]);
      state.counters["frames_without_alloc_pct"] = 100.0 * zero / allocs.size();
      // The creatures that lived through the measured run.
      int spawned = 0;
      for (const auto& [kind, n] : dapple::CreatureTally::Main().spawned) spawned += n;
      state.counters["creatures_spawned"] = spawned;
      state.counters["objects_max"] = static_cast<double>(objectsMax);
      state.counters["mesh_renderers_max"] = static_cast<double>(renderersMax);
      // The logic time of the first and the last tenth of the steady frames:
      // flat when nothing piles up over a run.
      auto tenthMedian = [&ms](size_t tenth) {
        const size_t from = ms.size() * tenth / 10, to = ms.size() * (tenth + 1) / 10;
        std::vector<double> part(ms.begin() + static_cast<std::ptrdiff_t>(from), ms.begin() + static_cast<std::ptrdiff_t>(to));
        if (part.empty()) return 0.0;
        std::nth_element(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(part.size() / 2), part.end());
        return part[part.size() / 2];
      };
      state.counters["logic_ms_median_first_tenth"] = tenthMedian(0);
      state.counters["logic_ms_median_last_tenth"] = tenthMedian(9);
      if (auto* bot = scene.FindObjectOfType<dapple::AutoplayBot>()) {
        state.counters["rows"] = bot->Stats().rows;
        state.counters["runs"] = bot->Stats().runs;
      }
      scene.Clear();
      Scene::SetActive(nullptr);
    }
    TweenService::Main().Reset();
    AudioSystem::Main().Shutdown();
    Renderer::Main().Shutdown();
    UiSystem::Main().Reset();
    Random::SetGlobal(nullptr);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_rss_mb"] = usage.ru_maxrss / 1024.0;
  std::filesystem::remove_all(profile);
}
BENCHMARK(BM_AutoplayedRun)->Args({7200, 0})->Iterations(1)->Unit(benchmark::kMillisecond);
// As in a window: 32 MB (the last-level cache of the measuring machine) swept between frames.
BENCHMARK(BM_AutoplayedRun)->Args({7200, 32})->Iterations(1)->Unit(benchmark::kMillisecond);
// The long run: memory, objects and logic time must stay flat over it.
BENCHMARK(BM_AutoplayedRun)->Args({100000, 0})->Iterations(1)->Unit(benchmark::kMillisecond);
