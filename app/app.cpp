#include "app/app.h"

#include <SDL.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/l10n/localization.h"
#include "engine/physics/physics_registration.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/app_services.h"
#include "engine/platform/system_language.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/profile_file.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/render/window_sdl.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/font_library.h"
#include "engine/ui/ui_registration.h"
#include "engine/ui/ui_system.h"
#include "game/session/game_manager.h"
#include "game/ui/in_game_ui.h"
#include "game/ui/ui_manager.h"
#include "game/session/game_registration.h"
#include "game/cubes/autoplay_bot.h"
#include "game/ui/profile_notice.h"
#include "game/ui/platform_link.h"
#include "game/ui/view_previews.h"
#include "game/session/state_hash.h"
#include "engine/input/replay.h"
#include "app/script_runner.h"
#include "game/sdk/platform_services.h"
#include "game/actors/creature_common.h"

#ifndef DD_ASSETS_DIR
#define DD_ASSETS_DIR "assets"
#endif
#ifndef DD_GENERATED_DIR
#define DD_GENERATED_DIR "build/generated"
#endif

namespace dapple {

using engine::Log;

App::App(engine::CommandLine options) : options_(std::move(options)), seeded_(options_.seed.value_or(0)) {}

App::~App() = default;

std::string App::ProfileFolder() const {
  if (!options_.prefsDir.empty()) return options_.prefsDir;
  if (!options_.view.empty()) {
    // A view preview plays on a sample profile of its own, never the player's.
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ignored) / "dappledash-view-profile";
    std::filesystem::remove_all(folder, ignored);
    return folder.string();
  }
  // No organisation folder: the profile lives in ".../DappleDash/".
  char* path = SDL_GetPrefPath("", "DappleDash");
  if (!path) {
    Log::Warning(std::string("[App] No per-user data folder (") + SDL_GetError() + "); using ./profile");
    return "profile";
  }
  std::string folder(path);
  SDL_free(path);
  // Earlier builds used ".../DappleDash/DappleDash/"; its profile moves up once.
  std::string error;
  if (!engine::ProfileFile::MoveFromOldFolder(std::filesystem::path(folder) / "DappleDash", folder,
                                              engine::PreferenceStore::kDefaultFileName, error)) {
    Log::Warning("[App] Could not move the profile from the old folder: " + error + "; it stays there");
  }
  return folder;
}

// The assets folder: --assets, else DD_ASSETS_DIR, else the packaged one.
// Empty (with `error`) when the chosen folder holds no scenes.
static std::string ChooseAssetsFolder(const std::string& flag, std::string& error) {
  std::string source = "--assets";
  std::string folder = flag;
  if (folder.empty()) {
    const char* env = std::getenv("DD_ASSETS_DIR");
    if (env && *env) {
      folder = env;
      source = "DD_ASSETS_DIR";
    } else {
      folder = DD_ASSETS_DIR;
      source = "the packaged assets";
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "assets folder '" + folder + "' (from " + source + ") is not a folder";
    return {};
  }
  if (!std::filesystem::is_directory(std::filesystem::path(folder) / "scenes", ec)) {
    error = "assets folder '" + folder + "' (from " + source + ") has no scenes/ folder";
    return {};
  }
  return folder;
}

// Names of the scenes under <assets>/scenes/, sorted.
static std::vector<std::string> SceneNames(const std::filesystem::path& assets) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(assets / "scenes", ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().extension() == ".json") names.push_back(it->path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A start-up problem for the person who typed the command: one line, and the exit code.
int App::Fail(int code, const std::string& message) {
  std::cerr << "dappledash: " << message << std::endl;
  return code;
}

int App::StartUp() {
  // Before anything allocates: keeps the driver's large per-frame blocks off mmap.
  engine::AllocCounter::TuneMalloc();
  engine::AllocCounter::CountOnlyThisThread();
  engine::LogLevel level = engine::LogLevel::Info;
  engine::Log::ParseLevel(options_.logLevel, level);
  Log::SetLevel(level);
  if (!LoadReplayAndScript()) return false;

  std::string assetsError;
  const std::string assets = ChooseAssetsFolder(options_.assetsDir, assetsError);
  if (assets.empty()) return Fail(2, assetsError);
  const std::vector<std::string> scenes = SceneNames(assets);
  if (std::find(scenes.begin(), scenes.end(), options_.scene) == scenes.end()) {
    std::string list;
    for (const std::string& name : scenes) list += (list.empty() ? "" : ", ") + name;
    return Fail(2, "unknown scene '" + options_.scene + "'; the scenes are: " + list);
  }

  if (options_.seed) {
    seeded_.Seed(*options_.seed);
    engine::Random::SetGlobal(&seeded_);
    Log::Info("[App] Random source seeded with " + std::to_string(*options_.seed));
  }
  engine::Time::Reset();

  auto& services = engine::AppServices::Main();
  services.SetAssetsPath(assets);
  services.SetPersistentDataPath(ProfileFolder());
  Log::Info("[App] Assets: " + services.AssetsPath().string() + "; profile: " + services.PersistentDataPath().string());

  engine::PreferenceStore::Main().Open(services.PersistentDataPath());
  StartReplayOrRecord();
  // Nothing of the profile may be lost when the platform pauses or ends the game.
  services.AddPauseListener([](bool paused) {
    if (paused) engine::PreferenceStore::Main().Save();
  });
  services.AddQuittingListener([] { engine::PreferenceStore::Main().Save(); });

  engine::Localization::Main().SetAssetsFolder(services.AssetsPath());
  if (!options_.lang.empty()) {
    // The scene entry takes the language from the profile, as the settings screen leaves it there.
    const engine::SystemLanguage language = engine::LanguageFromName(options_.lang);
    if (language == engine::SystemLanguage::Unknown) {
      Log::Error("[App] --lang: no language '" + options_.lang + "' (see --help)");
      return false;
    }
    engine::PreferenceStore::Main().SetInt("userLanguage", engine::LanguageNumber(language));
    engine::PreferenceStore::Main().SetInt("userLanguageSet", 1);
    engine::PreferenceStore::Main().Save();
    Log::Info("[App] Language " + options_.lang);
  }
  engine::Resources::SetRoot(services.AssetsPath());
  engine::RenderAssets::SetRoot(services.AssetsPath());
  engine::Resources::InstallSceneLoader();

  engine::RegisterRenderComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterAudioComponents();
  engine::RegisterUiComponents();
  RegisterGameComponents();
  Log::Info("[App] Components registered");
  // A broken scene or view template is a start-up error, not an empty scene
  // for ever or a screen missing in the middle of a run.
  if (!engine::Resources::LoadTemplate("scenes/" + options_.scene)) {
    return Fail(1, "scene '" + options_.scene + "' cannot be built (see the error above)");
  }
  std::error_code viewsError;
  for (std::filesystem::directory_iterator it(std::filesystem::path(assets) / "views", viewsError), end;
       !viewsError && it != end; it.increment(viewsError)) {
    if (it->path().extension() != ".json") continue;
    const std::string view = "views/" + it->path().stem().string();
    if (!engine::Resources::LoadTemplate(view)) return Fail(1, "view '" + view + "' cannot be built (see the error above)");
  }
  // What a run first builds late (effects, bullets, friend cubes) is parsed
  // now and kept, not in the middle of a frame.
  for (const char* folder : {"Effects", "Floors", "Cubes"}) engine::Resources::PrewarmFolder(folder);

  headless_ = options_.headless;
  if (!headless_) {
    window_ = std::make_unique<engine::Window>();
    engine::WindowSettings settings;
    settings.width = options_.width;
    settings.height = options_.height;
    if (!window_->Open(settings) || !engine::Renderer::Main().Init(window_.get())) {
      Log::Warning("[App] No window or GL; running headless");
      window_.reset();
      headless_ = true;
    } else {
      engine::LifecycleHandler handler;
      handler.pause = [](bool paused) { engine::AppServices::Main().NotifyPause(paused); };
      handler.quit = [] {
        engine::AppServices::Main().NotifyQuitting();
        engine::AppServices::Main().Quit();
      };
      handler.lowMemory = [] { engine::AppServices::Main().NotifyLowMemory(); };
      window_->SetLifecycleHandler(std::move(handler));
    }
  }
  if (headless_) engine::Renderer::Main().InitNull(options_.width, options_.height);
  engine::UiSystem::Main().SetScreenSize(engine::Renderer::Main().screenWidth(), engine::Renderer::Main().screenHeight());
  engine::UiSystem::Main().SetSpriteLoader([](const std::string& path) { return engine::Textures::Get(path); });

  engine::AudioSystem::Main().Init(headless_);
  engine::AudioClips::AddSearchRoot(services.AssetsPath());
  engine::AudioClips::AddSearchRoot(DD_GENERATED_DIR);
  Log::Info(std::string("[App] Backends: ") + (headless_ ? "headless" : "window"));

  scene_ = std::make_unique<engine::Scene>();
  engine::Scene::SetActive(scene_.get());
  loop_ = std::make_unique<engine::FrameLoop>(*scene_);
  loop_->SetRecordTimings(options_.frames.has_value(), static_cast<size_t>(options_.frames.value_or(0)));
  WireFrame();
  // A view preview starts in the game itself, past the splash.
  if (!options_.view.empty()) {
    if (options_.scene == "splash") options_.scene = "game";
    ViewPreviews::ApplySampleProfile();
  }
  // Before the scene: its views ask for channel tags; the agent's object survives the load.
  StartPlatformServices({DD_GENERATED_DIR, options_.platformSim});
  ConnectPlatformViews();
  scene_->LoadScene(options_.scene);
  scene_->EndFrame();
  Log::Info("[App] Scene '" + options_.scene + "' loaded");
  ProfileNotice::Install(*scene_);
  if (!options_.view.empty()) {
    engine::GameObject* holder = engine::GameObject::Create(*scene_, "ViewPreview");
    holder->DontDestroyOnLoad();
    previewer_ = holder->AddComponent<ViewPreviewer>();
    previewer_->viewName = options_.view;
    Log::Info("[App] View preview: " + options_.view);
  }
  if (options_.autoplay) {
    engine::GameObject* player = engine::GameObject::Create(*scene_, "Autoplay");
    // The bot plays on from the splash into the game scene.
    player->DontDestroyOnLoad();
    bot_ = player->AddComponent<AutoplayBot>();
    // Its presses go through the input layer, so a recording of its run is a replay like any other.
    bot_->playThroughInput = true;
    Log::Info("[App] Autoplay: a bot plays");
  }
  return 0;
}

void App::WireFrame() {
  engine::FrameServices& s = loop_->services();
  engine::Window* window = window_.get();
  if (window) s.pumpEvents = [window] { window->PumpEvents(); };
  s.pollInput = [this, window] {
    if (window) {
      window->PollEvents();
      if (window->quitRequested()) engine::AppServices::Main().Quit();
      engine::UiSystem::Main().SetScreenSize(window->width(), window->height());
    }
    FrameInput();
  };
  s.uiInput = [] {
    engine::UiSystem::Main().ProcessInput();
    engine::AndroidBridge::Current().DispatchMessages();
  };
  s.physicsStep = [] { engine::PhysicsWorld::Main().Step(); };
  s.tweens = [](float dt, float unscaled) { engine::TweenService::Main().Tick(dt, unscaled); };
  s.audio = [] { engine::AudioSystem::Main().Update(); };
  s.render = [this](engine::Scene& scene) {
    uiDrawList_.Clear();
    engine::UiSystem::Main().BuildDrawList(uiDrawList_);
    engine::Renderer::Main().RenderFrame(scene, uiDrawList_);
    // Only when measuring: waiting for the driver every frame costs the overlap of CPU and GPU.
    if (options_.measure) engine::Renderer::Main().Finish();
  };
}

namespace {

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }
// Megabytes to one decimal.
double Round1(double v) { return std::round(v * 10.0) / 10.0; }

// The value at fraction q (0..1) of the sorted copy of ms; 0 when empty.
double Quantile(std::vector<float> ms, double q) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  const size_t index = std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())));
  return ms[index];
}

// The resident memory now, in MB (0 where /proc is missing).
double CurrentRssMb() {
  std::FILE* file = std::fopen("/proc/self/statm", "r");
  if (!file) return 0;
  unsigned long pages = 0, resident = 0;
  const int read = std::fscanf(file, "%lu %lu", &pages, &resident);
  std::fclose(file);
  if (read != 2) return 0;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double Mb(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

double PeakRssMb() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
}

nlohmann::json Summary(const engine::FrameStats& stats) {
  const std::vector<float>& ms = stats.updateMs;
  double mean = 0, max = 0;
  if (!ms.empty()) {
    mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    max = *std::max_element(ms.begin(), ms.end());
  }
  nlohmann::json j;
  j["frames"] = stats.frames;
  j["sim_seconds"] = Round3(stats.simSeconds);
  j["update_ms_mean"] = Round3(mean);
  j["update_ms_median"] = Round3(Quantile(ms, 0.5));
  j["update_ms_max"] = Round3(max);
  return j;
}

}  // namespace

namespace {

// Play shows the in-game HUD on top of the view stack; anything above it is a screen.
bool HudOnTop() {
  if (!UIManager::Exists()) return true;
  UIStack* stack = UIManager::Inst()->stack.Get();
  StackableView* top = stack ? stack->topView() : nullptr;
  return !top || dynamic_cast<InGameUI*>(top) != nullptr;
}

}  // namespace

void App::NoteFrame(uint64_t allocations) {
  Figures& f = figures_;
  f.objectsMax = std::max(f.objectsMax, scene_->objectCount());
  f.drawCallsMax = std::max(f.drawCallsMax, engine::Renderer::Main().Stats().drawCalls);
  if (AutoplayBot* bot = bot_.Get(); bot && bot->Stats().runs != f.lastRun) {
    f.lastRun = bot->Stats().runs;
    f.warmUpLeft = Figures::kWarmUpFrames;
  }
  // In the game scene only play counts: the screens between runs, a pause,
  // a view over the play (the continue offer) and the loading of the next run
  // build views and worlds, and the warm-up starts again when play does.
  if (GameManager::Exists() && !(GameManager::Inst()->gameRunning && engine::Time::timeScale() > 0 && HudOnTop())) {
    f.warmUpLeft = Figures::kWarmUpFrames;
    return;
  }
  if (f.warmUpLeft > 0) {
    --f.warmUpLeft;
    return;
  }
  ++f.steadyFrames;
  f.steadyAllocations += allocations;
  if (allocations == 0) ++f.allocationFreeFrames;
}

namespace {
constexpr int kTrimHeapFrames = 1800;
}  // namespace

int App::Run() {
  if (const int failure = StartUp(); failure != 0) {
    ShutDown();
    return failure;
  }
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  int frame = 0;
  while (!options_.frames || frame < *options_.frames) {
    if (engine::AppServices::Main().QuitRequested()) break;
    // A view preview with a screenshot and no frame count ends once the view has settled.
    if (const ViewPreviewer* previewer = previewer_.Get(); previewer && !options_.frames && !options_.screenshot.empty()) {
      if (previewer->failed) break;
      if (previewer->settled()) break;
    }
    double dt;
    const auto now = Clock::now();
    if (options_.dt) {
      dt = *options_.dt;
    } else {
      dt = frame == 0 ? 1.0 / 60 : std::chrono::duration<double>(now - last).count();
    }
    last = now;
    if (replay_) dt = ReplayFrameSeconds(frame);
    frameSeconds_ = dt;
    // Between frames, outside both timings: freed heap pages go back every
    // half minute or so. Before a frame, so the resident figures of the exit
    // line (taken after one) show the creep since the last trim.
    if (frame > 0 && frame % kTrimHeapFrames == 0) engine::AllocCounter::TrimHeap();
    const uint64_t allocationsBefore = engine::AllocCounter::Count();
    loop_->Step(dt);
    if (options_.frames) NoteFrame(engine::AllocCounter::Count() - allocationsBefore);
    ++frame;
    if (options_.frames && frame == Figures::kRssMarkFrame) {
      figures_.rssMbAfterMinute = CurrentRssMb();
      figures_.heapMbLiveAfterMinute = Mb(engine::AllocCounter::Heap().liveBytes);
      if (const engine::RenderBackend* backend = engine::Renderer::Main().backend())
        figures_.programsAfterMinute = backend->ProgramsBuilt();
    }
    if (!AfterFrame()) break;
    // Without vsync (headless, or a driver that ignores it) keep to the target rate.
    const int fps = engine::Time::targetFrameRate();
    if (!options_.dt && fps > 0 && (headless_ || !window_)) {
      const auto next = now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
      std::this_thread::sleep_until(next);
    }
  }
  int exitCode = 0;
  if (!options_.screenshot.empty()) {
    if (engine::Renderer::Main().CaptureScreenshot(options_.screenshot)) {
      Log::Info("[App] Screenshot written to " + options_.screenshot);
    } else {
      exitCode = Fail(1, "screenshot '" + options_.screenshot + "' was not written");
    }
  }
  if (options_.frames || replay_) {
    nlohmann::json summary = Summary(loop_->stats());
    if (!headless_) {
      summary["render_ms_median"] = Round3(Quantile(loop_->stats().renderMs, 0.5));
      summary["render_ms_p99"] = Round3(Quantile(loop_->stats().renderMs, 0.99));
    }
    summary["draw_calls_max"] = figures_.drawCallsMax;
    const Figures& f = figures_;
    const double steady = static_cast<double>(std::max<uint64_t>(f.steadyFrames, 1));
    summary["allocs_per_frame_mean"] = Round3(static_cast<double>(f.steadyAllocations) / steady);
    summary["alloc_free_frames"] = Round3(static_cast<double>(f.allocationFreeFrames) / steady);
    summary["rss_mb_peak"] = Round1(PeakRssMb());
    if (f.rssMbAfterMinute > 0) summary["rss_mb_after_minute"] = Round1(f.rssMbAfterMinute);
    summary["rss_mb_end"] = Round1(CurrentRssMb());
    // Live and free heap tell the program's own growth from malloc's churn.
    if (f.heapMbLiveAfterMinute > 0) summary["heap_mb_live_after_minute"] = Round1(f.heapMbLiveAfterMinute);
    const engine::AllocCounter::HeapUse heap = engine::AllocCounter::Heap();
    summary["heap_mb_live_end"] = Round1(Mb(heap.liveBytes));
    summary["heap_mb_free_end"] = Round1(Mb(heap.freeBytes));
    summary["objects_max"] = f.objectsMax;
    {
      // Faces opened over the run: flat after the start when labels under scale animations keep theirs.
      const engine::FontLibrary::Stats& fonts = engine::FontLibrary::Main().stats();
      Log::Info("[App] UI text: " + std::to_string(fonts.facesOpened) + " font faces opened, " +
                std::to_string(fonts.glyphsRasterized) + " glyphs rasterised");
    }
    if (!headless_) {
      if (const engine::RenderBackend* backend = engine::Renderer::Main().backend()) {
        summary["gl_programs"] = backend->ProgramsBuilt();
        if (f.rssMbAfterMinute > 0) summary["gl_programs_after_minute"] = f.programsAfterMinute;
      }
    }
    if (AutoplayBot* bot = bot_.Get()) {
      const AutoplayBot::Statistics& stats = bot->Stats();
      summary["runs"] = stats.runs;
      summary["rows"] = stats.rows;
      summary["score_best"] = stats.scoreBest;
      summary["friends_max"] = stats.friendsMax;
      summary["coins"] = stats.coins;
      summary["boosters"] = stats.boosters;
      summary["keys"] = stats.keys;
      summary["pauses"] = stats.pauses;
      summary["keys_adrift"] = bot->KeysAdrift();
      summary["continues"] = stats.continues;
      summary["gifts"] = stats.gifts;
      summary["end"] = stats.end;
      // Creatures by kind and the group's cube deaths by cause.
      const CreatureTally& tally = CreatureTally::Main();
      summary["spawned"] = tally.spawned;
      summary["killed"] = tally.killed;
      summary["deaths"] = tally.deaths;
    }
    summary["state_hash"] = engine::HashToHex(StateHash());
    std::cout << summary.dump() << std::endl;
  }
  const int code = FinishReplayAndScript();
  ShutDown();
  RemoveReplayProfile();
  return exitCode != 0 ? exitCode : code;
}

void App::ShutDown() {
  engine::AppServices::Main().NotifyQuitting();
  if (engine::PreferenceStore::Main().IsOpen()) engine::PreferenceStore::Main().Save();
  if (scene_) scene_->Clear();
  engine::TweenService::Main().Reset();
  engine::AudioSystem::Main().Shutdown();
  engine::Renderer::Main().Shutdown();
  window_.reset();
  engine::Random::SetGlobal(nullptr);
}

}  // namespace dapple
