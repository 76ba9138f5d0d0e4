// App: the start-up steps of the game in one place, the main loop, and the
// shut-down. Each step logs what it does.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/command_line.h"
#include "engine/app/frame_loop.h"
#include "engine/core/random.h"
#include "engine/scene/scene.h"
#include "engine/ui/draw_list.h"

namespace engine {
class Window;
class ReplayPlayer;
}

namespace dapple {

class AutoplayBot;
class ScriptRunner;

class App {
 public:
  explicit App(engine::CommandLine options);
  ~App();

  // Returns the process exit code.
  int Run();

 private:
  bool StartUp();
  void ShutDown();
  void WireFrame();
  std::string ProfileFolder() const;

  // Replays and scripts (app_replay.cpp).
  // Before start-up: loads --replay and --script and takes the replay's run settings. False on a bad file.
  bool LoadReplayAndScript();
  // After the profile is open: installs the replay's profile; starts --record.
  void StartReplayOrRecord();
  // In the frame's input stage, after the backend: script actions, replay events, recording.
  void FrameInput();
  // After each frame: state hashes for the recording and the replay; false when the run should end.
  bool AfterFrame();
  // At the end of the run: stops the recording, reports the replay's verdict. Returns the exit code.
  int FinishReplayAndScript();
  // The time of replayed frame `frame`.
  double ReplayFrameSeconds(int frame) const;
  // After shut-down: the scratch profile of a replay goes.
  void RemoveReplayProfile();

  engine::CommandLine options_;
  engine::Random seeded_;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::Scene> scene_;
  std::unique_ptr<engine::FrameLoop> loop_;
  engine::UiDrawList uiDrawList_;
  bool headless_ = false;
  engine::Ref<AutoplayBot> bot_;
  std::unique_ptr<engine::ReplayPlayer> replay_;
  std::unique_ptr<ScriptRunner> script_;
  std::filesystem::path replayProfile_;  // scratch profile folder of a replay
  int replayWidth_ = 0, replayHeight_ = 0;  // the UI size the replayed pointer events were made in
  double frameSeconds_ = 0;                 // the time of the frame being run
};

}  // namespace dapple
