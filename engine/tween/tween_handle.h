// TweenHandle and SequenceHandle: small copyable handles (slot index plus
// generation) to tweens of TweenService::Main(). A handle whose tween has been
// killed or completed-and-removed goes stale: every call on it does nothing
// and every query reads as an inactive tween, so game code may keep handles
// around without checking them first.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/tween/ease.h"

namespace engine {

class Object;

enum class LoopType {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // odd loops run backwards
};

enum class RotateMode {
  Fast,           // each Euler angle takes the shorter way round (never more than 180 degrees)
  FastBeyond360,  // the angles are taken as given, so 360 makes a full turn
};

class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(uint32_t slotIndex, uint32_t slotGeneration) : index(slotIndex), generation(slotGeneration) {}

  // Alive in the service: playing, waiting for its delay, paused, or kept after completion.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  bool operator==(const TweenHandle&) const = default;

  // Fluent settings; set them before the first tick (delay and loops also before
  // the tween goes into a sequence).
  TweenHandle& SetEase(Ease ease);
  TweenHandle& SetEase(std::string_view easeName);  // unknown names warn and keep the current ease
  TweenHandle& SetDelay(float seconds);
  // loops: 1 plays once, -1 loops forever.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  // false keeps the tween alive after completion (for queries) until it is killed.
  TweenHandle& SetAutoKill(bool autoKill);
  // true: advance with unscaled time, so a time scale of 0 (pause) does not stop it.
  TweenHandle& SetUpdate(bool unscaledTime);
  // The end value counts from the start value (end = start + given).
  TweenHandle& SetRelative(bool relative = true);
  // The object whose lifetime the tween follows and that KillAll(target) finds.
  TweenHandle& SetTarget(const Object* target);
  TweenHandle& OnComplete(std::function<void()> callback);
  TweenHandle& OnUpdate(std::function<void()> callback);
  // Runs when the tween is killed by Kill/KillAll or after completion; not when
  // its target vanished (that kill is silent).
  TweenHandle& OnKill(std::function<void()> callback);
  TweenHandle& Pause();
  TweenHandle& Play();

  // complete=true first jumps to the end and fires the completion.
  void Kill(bool complete = false);
  // Jumps to the end and fires the completion (once).
  void Complete();

  float Duration(bool includeLoops = true) const;
  // Seconds played, the delay excluded; within the current loop when includeLoops is false.
  float Elapsed(bool includeLoops = true) const;
  // Elapsed divided by Duration, 0..1 (endless loops: the current loop's share).
  float ElapsedPercentage(bool includeLoops = true) const;
  int CompletedLoops() const;
  bool IsComplete() const;
  bool IsPlaying() const;

  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never handed out: a default handle is always stale
};

// A sequence plays its tweens and callbacks on one timeline, as a unit: it is
// killed, paused, looped and completed as a whole, and the tweens in it cannot
// be controlled on their own. Build it right after creating it, before a tick.
// Time runs linearly along the timeline: eases belong to the tweens in it.
class SequenceHandle : public TweenHandle {
 public:
  SequenceHandle() = default;
  explicit SequenceHandle(TweenHandle handle) : TweenHandle(handle) {}

  // At the end of the timeline.
  SequenceHandle& Append(TweenHandle tween);
  // At the start of the last tween, callback or interval added.
  SequenceHandle& Join(TweenHandle tween);
  SequenceHandle& Insert(float atSeconds, TweenHandle tween);
  SequenceHandle& AppendCallback(std::function<void()> callback);
  SequenceHandle& InsertCallback(float atSeconds, std::function<void()> callback);
  SequenceHandle& AppendInterval(float seconds);
};

}  // namespace engine
