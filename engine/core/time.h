// Time: the frame clock. The loop advances it once per frame with the frame's
// unscaled duration; game code reads scaled and unscaled values. Time is kept
// in double so long sessions and many small frames do not drift.
#pragma once

#include <cstdint>

namespace engine {

class Time {
 public:
  // The fixed physics step, seconds.
  static constexpr double kFixedStep = 0.02;
  // Upper bound of scaled time one frame may feed the physics; a slow machine
  // slows the simulation down instead of spiralling into catch-up steps.
  static constexpr double kMaxFrameStep = 1.0 / 3.0;
  // Tolerance for "has this much time passed": float frame times such as
  // 0.016667 summed 30 times must satisfy a 0.5 s wait on the 30th frame.
  static constexpr double kEpsilon = 1e-5;

  static float deltaTime() { return static_cast<float>(delta_); }
  static float unscaledDeltaTime() { return static_cast<float>(unscaledDelta_); }
  static float fixedDeltaTime() { return static_cast<float>(kFixedStep); }
  // Scaled game time since start, seconds.
  static double time() { return time_; }
  static double unscaledTime() { return unscaledTime_; }
  static double fixedTime() { return fixedTime_; }
  static float timeScale() { return static_cast<float>(timeScale_); }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static int targetFrameRate() { return targetFrameRate_; }
  static void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  static uint64_t frameCount() { return frameCount_; }
  // True while fixed-step callbacks run (deltaTime then reads the fixed step).
  static bool inFixedStep() { return inFixed_; }

  // Loop-side operations.
  static void Reset();
  // Starts a frame of `unscaledSeconds`; returns how many fixed steps it owes.
  static int BeginFrame(double unscaledSeconds);
  static void BeginFixedStep();
  static void EndFixedStep();

 private:
  static inline double delta_ = 0;
  static inline double unscaledDelta_ = 0;
  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline double fixedTime_ = 0;
  static inline double fixedAccumulator_ = 0;
  static inline double timeScale_ = 1;
  static inline int targetFrameRate_ = -1;
  static inline uint64_t frameCount_ = 0;
  static inline bool inFixed_ = false;
  static inline double savedDelta_ = 0;
};

}  // namespace engine
