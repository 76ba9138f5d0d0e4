// FrameLoop: one frame of the engine, in a fixed order that the game relies on:
// input, fixed steps (physics, then fixed-step callbacks), every-frame
// callbacks, routines, tweens, after-update callbacks, then the frame's
// deferred destruction; rendering follows. Headless and windowed runs share it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/scene/scene.h"

namespace engine {

// Services the loop drives; each is optional so tests can run bare scenes.
struct FrameServices {
  // The window system's event pump (the OS's work, before the timed logic starts).
  std::function<void()> pumpEvents;
  std::function<void()> pollInput;       // pumped window events into Input
  std::function<void()> uiInput;         // pointer events to the UI
  std::function<void()> physicsStep;     // once per fixed step, before FixedUpdate
  std::function<void(float, float)> tweens;  // scaled and unscaled frame time
  std::function<void()> audio;           // once per frame after the game logic
  std::function<void(Scene&)> render;    // after the logic
};

struct FrameStats {
  uint64_t frames = 0;
  double simSeconds = 0;
  std::vector<float> updateMs;  // game logic per frame, without rendering
  std::vector<float> renderMs;  // the render callback per frame
};

class FrameLoop {
 public:
  explicit FrameLoop(Scene& scene) : scene_(scene) {}

  FrameServices& services() { return services_; }
  // Runs one frame of `unscaledSeconds`: the event pump, the logic, the render.
  void Step(double unscaledSeconds);
  // The frame's logic only (what Step measures as update time).
  void StepLogic(double unscaledSeconds);
  // Runs `frames` frames of a fixed frame time (tests, headless runs).
  void Run(int frames, double frameSeconds);

  const FrameStats& stats() const { return stats_; }
  // Keep per-frame timings (the app's exit summary wants them); room for
  // `expectedFrames` is made up front so recording does not allocate in frames.
  void SetRecordTimings(bool record, size_t expectedFrames = 0);

 private:
  Scene& scene_;
  FrameServices services_;
  FrameStats stats_;
  bool recordTimings_ = false;
};

}  // namespace engine
