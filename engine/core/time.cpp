/*
 * Advances the frame clock and turns scaled time into whole fixed steps, carrying the remainder
 * over: a first frame of 0.05 s at scale 1 owes 2 steps and leaves 0.01. The caller brackets each
 * owed step with BeginFixedStep and EndFixedStep, which swap the delta and restore it.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace engine {

void Time::Reset() {
  delta_ = unscaledDelta_ = time_ = unscaledTime_ = fixedTime_ = fixedAccumulator_ = 0;
  timeScale_ = 1;
  targetFrameRate_ = -1;
  frameCount_ = 0;
  inFixed_ = false;
}

int Time::BeginFrame(double unscaledSeconds) {
  unscaledSeconds = std::max(0.0, unscaledSeconds);
  unscaledDelta_ = unscaledSeconds;
  const double scaled = std::min(unscaledSeconds, kMaxFrameStep) * timeScale_;
  delta_ = scaled;
  time_ += scaled;
  unscaledTime_ += unscaledSeconds;
  ++frameCount_;
  fixedAccumulator_ += scaled;
  int steps = 0;
  while (fixedAccumulator_ + kEpsilon >= kFixedStep) {
    fixedAccumulator_ -= kFixedStep;
    ++steps;
  }
  // The tolerance can grant a step slightly early, which leaves a tiny negative remainder.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  return steps;
}

void Time::BeginFixedStep() {
  inFixed_ = true;
  savedDelta_ = delta_;
  delta_ = kFixedStep;
  fixedTime_ += kFixedStep;
}

void Time::EndFixedStep() {
  inFixed_ = false;
  delta_ = savedDelta_;
}

}  // namespace engine
