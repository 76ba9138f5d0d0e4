/*
 * Runs frames by calling the scene, the static Input and Time state and whichever services are
 * set. Step wraps StepLogic with event pumping, statistics and rendering, and Run repeats Step
 * with one frame time. Time::BeginFrame decides how many fixed steps a frame owes, so the physics
 * part may run a different number of times from frame to frame. Calling StepLogic directly
 * advances the game without touching the statistics.
 */
#include "engine/app/frame_loop.h"

#include <chrono>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/routine/routine.h"

namespace engine {

void FrameLoop::StepLogic(double unscaledSeconds) {
  Input::BeginFrame();
  if (services_.pollInput) services_.pollInput();
  const int fixedSteps = Time::BeginFrame(unscaledSeconds);
  if (services_.uiInput) services_.uiInput();
  scene_.RunStarts();
  for (int i = 0; i < fixedSteps; ++i) {
    Time::BeginFixedStep();
    if (services_.physicsStep) services_.physicsStep();
    scene_.RunFixedUpdate();
    Time::EndFixedStep();
  }
  scene_.RunUpdate();
  RoutineScheduler::TickAll();
  if (services_.tweens) services_.tweens(Time::deltaTime(), Time::unscaledDeltaTime());
  scene_.RunLateUpdate();
  scene_.EndFrame();
  if (services_.audio) services_.audio();
}

void FrameLoop::Step(double unscaledSeconds) {
  // Outside the logic figure: what the window system does here differs by platform
  // and does not exist headless, so it would blur the comparison of the two.
  if (services_.pumpEvents) services_.pumpEvents();
  const auto start = std::chrono::steady_clock::now();
  StepLogic(unscaledSeconds);
  const auto end = std::chrono::steady_clock::now();
  ++stats_.frames;
  stats_.simSeconds = Time::time();
  if (recordTimings_) {
    stats_.updateMs.push_back(std::chrono::duration<float, std::milli>(end - start).count());
  }
  if (services_.render) {
    services_.render(scene_);
    if (recordTimings_) {
      const auto rendered = std::chrono::steady_clock::now();
      // Measured from the end of the logic, so the bookkeeping in between counts as render time.
      stats_.renderMs.push_back(std::chrono::duration<float, std::milli>(rendered - end).count());
    }
  }
}

void FrameLoop::SetRecordTimings(bool record, size_t expectedFrames) {
  recordTimings_ = record;
  // Turning recording off keeps the timings gathered so far. The reserve covers the total number
  // of entries, including those already there.
  if (record) {
    stats_.updateMs.reserve(expectedFrames);
    stats_.renderMs.reserve(expectedFrames);
  }
}

void FrameLoop::Run(int frames, double frameSeconds) {
  for (int i = 0; i < frames; ++i) Step(frameSeconds);
}

}  // namespace engine
