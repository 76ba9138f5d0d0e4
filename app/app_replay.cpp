// The app's side of replays and scripts: what a replay file sets up before
// start-up, what each frame feeds into the input layer or records from it,
// and the verdict at the end.
#include <unistd.h>

#include <iostream>
#include <system_error>
#include <variant>

#include "app/app.h"
#include "app/script_runner.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/replay.h"
#include "engine/prefs/preference_store.h"
#include "engine/ui/ui_system.h"
#include "game/cubes/autoplay_bot.h"
#include "game/session/state_hash.h"

namespace dapple {

using engine::Log;

namespace {

nlohmann::json PrefsToJson() {
  nlohmann::json prefs = nlohmann::json::object();
  for (const auto& [key, value] : engine::PreferenceStore::Main().Values()) {
    // Typed, so an int stays an int and a float a float on the way back.
    if (const int* i = std::get_if<int>(&value)) prefs[key] = {{"i", *i}};
    else if (const float* f = std::get_if<float>(&value)) prefs[key] = {{"f", *f}};
    else prefs[key] = {{"s", std::get<std::string>(value)}};
  }
  return prefs;
}

// Throws nlohmann's exceptions on a wrong shape.
void PrefsFromJson(const nlohmann::json& prefs) {
  engine::PreferenceStore& store = engine::PreferenceStore::Main();
  store.DeleteAll();
  for (auto it = prefs.begin(); it != prefs.end(); ++it) {
    const nlohmann::json& v = it.value();
    if (v.contains("i")) store.SetInt(it.key(), v.at("i").get<int>());
    else if (v.contains("f")) store.SetFloat(it.key(), v.at("f").get<float>());
    else store.SetString(it.key(), v.at("s").get<std::string>());
  }
}

}  // namespace

bool App::LoadReplayAndScript() {
  if (!options_.replay.empty()) {
    engine::ReplayFile file;
    std::string error;
    if (!engine::ReplayFile::Load(options_.replay, file, error)) {
      Log::Error("[Replay] " + error);
      std::cerr << "dappledash: " << error << std::endl;
      return false;
    }
    if (!file.header.seed) Log::Warning("[Replay] the recorded run was unseeded; it will not play out the same");
    // The replay decides what the run starts from.
    options_.seed = file.header.seed;
    options_.dt = file.header.dt;
    options_.width = file.header.width;
    options_.height = file.header.height;
    options_.scene = file.header.scene;
    // Whatever played the run, its presses are in the file; a bot playing along would add its own.
    if (options_.autoplay) Log::Warning("[Replay] --autoplay is ignored: the replay plays the recorded presses");
    options_.autoplay = false;
    if (!options_.frames) options_.frames = file.frames;
    // A scratch profile: playing a replay must not touch the player's own.
    std::error_code ec;
    replayProfile_ = std::filesystem::temp_directory_path(ec) / ("dappledash-replay-" + std::to_string(getpid()));
    std::filesystem::remove_all(replayProfile_, ec);
    options_.prefsDir = replayProfile_.string();
    Log::Info("[Replay] playing " + options_.replay + ": " + std::to_string(file.frames) + " frames");
    replay_ = std::make_unique<engine::ReplayPlayer>(std::move(file));
  }
  if (!options_.script.empty()) {
    script_ = std::make_unique<ScriptRunner>();
    std::string error;
    if (!script_->Load(options_.script, error)) {
      Log::Error("[Script] " + error);
      std::cerr << "dappledash: script refused: " << error << std::endl;
      return false;
    }
    // Scripts run at a fixed frame time, so a wait is the same frames on every machine.
    if (!options_.dt) options_.dt = 1.0 / 60;
  }
  return true;
}

void App::StartReplayOrRecord() {
  if (replay_) {
    try {
      PrefsFromJson(replay_->header().prefs);
    } catch (const std::exception& e) {
      Log::Error(std::string("[Replay] the recorded profile is damaged (") + e.what() + "); playing with defaults");
      engine::PreferenceStore::Main().DeleteAll();
    }
    // Keys on the window must not steer a replayed run.
    engine::Input::SetBackendMuted(true);
  }
  engine::ReplayWriter& writer = engine::ReplayWriter::Main();
  writer.SetHeaderSource([this] {
    engine::ReplayHeader header;
    header.seed = options_.seed;
    header.dt = options_.dt.value_or(1.0 / 60);
    header.width = options_.width;
    header.height = options_.height;
    header.scene = options_.scene;
    header.prefs = PrefsToJson();
    return header;
  });
  if (!options_.record.empty()) {
    writer.Start(options_.record);
  }
}

void App::FrameInput() {
  if (AutoplayBot* bot = bot_.Get()) bot->FeedQueuedInput();
  if (script_) script_->Step(options_.dt.value_or(1.0 / 60));
  if (replay_) {
    if (replayWidth_ == 0) {
      replayWidth_ = replay_->header().width;
      replayHeight_ = replay_->header().height;
    }
    replay_->FeedFrame([this](int width, int height) {
      replayWidth_ = width;
      replayHeight_ = height;
    });
    // Recorded pointer positions hit what they hit at the recorded size, whatever the window is now.
    engine::UiSystem::Main().SetScreenSize(replayWidth_, replayHeight_);
  }
  const engine::Vec2 screen = engine::UiSystem::Main().screenSize();
  // Without a fixed frame time, each frame's own time goes into the recording.
  std::optional<double> frameTime;
  if (!options_.dt) frameTime = frameSeconds_;
  engine::ReplayWriter::Main().CaptureFrame(static_cast<int>(screen.x), static_cast<int>(screen.y), frameTime);
}

bool App::AfterFrame() {
  engine::ReplayWriter& writer = engine::ReplayWriter::Main();
  if (!writer.recording() && !replay_) return !(script_ && script_->finished());
  const uint64_t hash = StateHash();
  writer.RecordHash(hash);
  if (replay_) replay_->CheckHash(hash);
  if (script_ && script_->finished()) return false;
  return !(replay_ && replay_->finished());
}

int App::FinishReplayAndScript() {
  int code = 0;
  engine::ReplayWriter::Main().Stop();
  if (replay_) {
    engine::Input::SetBackendMuted(false);
    const int at = replay_->firstMismatchFrame();
    if (at >= 0) {
      Log::Error("[Replay] the run differs from its recording from frame " + std::to_string(at) + " on (state hash " +
                 engine::HashToHex(replay_->actualAtMismatch()) + ", recorded " +
                 engine::HashToHex(replay_->expectedAtMismatch()) + ")");
      code = 3;
    } else if (!replay_->finished()) {
      Log::Warning("[Replay] stopped at frame " + std::to_string(replay_->frame()) + " of " +
                   std::to_string(replay_->file().frames));
    } else {
      Log::Info("[Replay] every recorded state hash matched");
    }
  }
  if (script_) {
    if (script_->failed()) {
      Log::Error("[Script] " + script_->failure());
      std::cerr << "dappledash: script failed at " << script_->failure() << std::endl;
      code = 4;
    } else if (!script_->finished()) {
      Log::Error("[Script] " + options_.script + ": the run ended before the script did");
      code = 4;
    } else {
      Log::Info("[Script] " + options_.script + ": every line passed");
    }
  }
  return code;
}

}  // namespace dapple

namespace dapple {

double App::ReplayFrameSeconds(int frame) const { return replay_ ? replay_->FrameSeconds(frame) : frameSeconds_; }

void App::RemoveReplayProfile() {
  std::error_code ec;
  if (!replayProfile_.empty()) std::filesystem::remove_all(replayProfile_, ec);
}

}  // namespace dapple
