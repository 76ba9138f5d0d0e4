// App: the start-up steps of the game in one place, the main loop, and the
// shut-down. Each step logs what it does.
#pragma once

#include <cstdint>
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
class ViewPreviewer;
class ScriptRunner;

class App {
 public:
  explicit App(engine::CommandLine options);
  ~App();

  // Returns the process exit code.
  int Run();

 private:
  // 0 when the game can run, else the exit code (the reason is already printed).
  int StartUp();
  static int Fail(int code, const std::string& message);
  void ShutDown();
  void WireFrame();
  std::string ProfileFolder() const;
  // Adds one finished frame to the figures of the exit summary.
  void NoteFrame(uint64_t allocations);

  // Figures over the frames of a --frames run.
  struct Figures {
    static constexpr int kWarmUpFrames = 600;  // of play, after start-up, each new run and each pause
    int warmUpLeft = kWarmUpFrames;
    int lastRun = 0;
    uint64_t steadyFrames = 0;
    uint64_t steadyAllocations = 0;
    uint64_t allocationFreeFrames = 0;
    int drawCallsMax = 0;
    size_t objectsMax = 0;
    // Resident memory once the first minute (3,600 frames) is played: start-up
    // and the first runs have touched what they need, so the end of a long
    // run should be close to it.
    static constexpr int kRssMarkFrame = 3600;
    double rssMbAfterMinute = 0;
    double heapMbLiveAfterMinute = 0;
    int programsAfterMinute = 0;
  };
  Figures figures_;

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
  engine::Ref<ViewPreviewer> previewer_;
  static constexpr int kViewSettleFrames = 150;  // entrance animations and a coin pay-out end well within
  std::unique_ptr<engine::ReplayPlayer> replay_;
  std::unique_ptr<ScriptRunner> script_;
  std::filesystem::path replayProfile_;  // scratch profile folder of a replay
  int replayWidth_ = 0, replayHeight_ = 0;  // the UI size the replayed pointer events were made in
  double frameSeconds_ = 0;                 // the time of the frame being run
};

}  // namespace dapple
