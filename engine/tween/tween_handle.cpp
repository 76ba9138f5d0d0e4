// TweenHandle and SequenceHandle: thin forwards to the main tween service; a
// stale handle finds no record and does nothing.
#include "engine/tween/tween_handle.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tween/tween_record.h"
#include "engine/tween/tween_service.h"

namespace engine {
namespace {

// Delay and loops decide a tween's span on its sequence's timeline.
bool ChangesSpan(const TweenRecord& r, const char* what) {
  // A parent of 0xffffffff marks a top-level tween. Otherwise, or once started, the setter that
  // asked leaves the record as it was, and `what` names the setting in the warning.
  if (r.parent == 0xffffffffu && !r.started) return true;
  Log::Warning(std::string("Tween: ") + what + " must be set before the tween starts or goes into a sequence; ignored");
  return false;
}

}  // namespace

bool TweenHandle::IsActive() const { return TweenService::Main().Find(*this) != nullptr; }

// Like the other setters, this looks the record up anew, since the handle holds only an index and
// a generation. It returns the handle itself, so a chain of calls goes on even when the tween is
// gone.
TweenHandle& TweenHandle::SetEase(Ease ease) {
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->ease = ease;
  return *this;
}

TweenHandle& TweenHandle::SetEase(std::string_view easeName) {
  // The name is parsed only for a tween that still exists, so a stale handle logs no warning about
  // it.
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->ease = EaseFromName(easeName, r->ease);
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  TweenRecord* r = TweenService::Main().Find(*this);
  // The null test comes first, so a stale handle is ignored silently. Negative delays become 0.
  if (r && ChangesSpan(*r, "a delay")) r->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  TweenRecord* r = TweenService::Main().Find(*this);
  if (r && ChangesSpan(*r, "loops")) {
    // Any negative count is stored as -1, the endless mark, and 0 becomes 1, so a tween plays at
    // least once.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
  }
  return *this;
}

TweenHandle& TweenHandle::SetAutoKill(bool autoKill) {
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->autoKill = autoKill;
  return *this;
}

TweenHandle& TweenHandle::SetUpdate(bool unscaledTime) {
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->unscaled = unscaledTime;
  return *this;
}

TweenHandle& TweenHandle::SetRelative(bool relative) {
  TweenRecord* r = TweenService::Main().Find(*this);
  if (!r) return *this;
  // The start turns the requested end value into an absolute one, so the flag has to be set before
  // that.
  if (r->started) {
    Log::Warning("Tween: SetRelative after the tween started; ignored");
  } else {
    r->relative = relative;
  }
  return *this;
}

TweenHandle& TweenHandle::SetTarget(const Object* target) {
  if (TweenRecord* r = TweenService::Main().Find(*this)) {
    // Keeps the object's id rather than its pointer. Passing null removes the target.
    r->hasTarget = target != nullptr;
    r->target = target ? target->id() : ObjectId{};
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->onComplete = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->onUpdate = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::OnKill(std::function<void()> callback) {
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->onKill = std::move(callback);
  return *this;
}

TweenHandle& TweenHandle::Pause() {
  // Only the flag changes here; the position stays, so clearing it in Play loses no progress.
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->paused = true;
  return *this;
}

TweenHandle& TweenHandle::Play() {
  if (TweenRecord* r = TweenService::Main().Find(*this)) r->paused = false;
  return *this;
}

void TweenHandle::Kill(bool complete) { TweenService::Main().Kill(*this, complete); }

void TweenHandle::Complete() { TweenService::Main().Complete(*this); }

float TweenHandle::Duration(bool includeLoops) const {
  const TweenRecord* r = TweenService::Main().Find(*this);
  if (!r) return 0.0f;
  if (!includeLoops) return r->duration;
  // Endless tweens need their own case because LoopCount is 1 for them, which would report a
  // single pass. Three loops of 2 seconds give 6; the delay is not counted.
  return r->Endless() ? std::numeric_limits<float>::infinity() : static_cast<float>(r->TotalDuration());
}

float TweenHandle::Elapsed(bool includeLoops) const {
  const TweenRecord* r = TweenService::Main().Find(*this);
  if (!r) return 0.0f;
  // A zero duration must leave here, as fmod by 0 below would give NaN.
  if (includeLoops || r->duration <= 0) return static_cast<float>(r->position);
  // At the end the position can be a whole multiple of the duration, where fmod yields 0 and the
  // tween would seem to be back at its start.
  if (r->completed) return r->duration;
  return static_cast<float>(std::fmod(r->position, static_cast<double>(r->duration)));
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
  const TweenRecord* r = TweenService::Main().Find(*this);
  if (!r) return 0.0f;
  // Tested before the duration, so a finished tween of zero length reads 1 and not 0.
  if (r->completed) return 1.0f;
  if (r->duration <= 0) return 0.0f;
  // With a duration of 2, three loops and a position of 5 this gives 5 / 6, while the line below
  // gives the current loop's share, 1 / 2. Endless tweens have no total and use the latter.
  if (includeLoops && !r->Endless()) return static_cast<float>(r->position / r->TotalDuration());
  return static_cast<float>(std::fmod(r->position, static_cast<double>(r->duration)) / r->duration);
}

int TweenHandle::CompletedLoops() const {
  const TweenRecord* r = TweenService::Main().Find(*this);
  if (!r) return 0;
  // Taken from the settings, so it also holds for a zero duration, and an endless tween that was
  // completed counts 1. While playing, the division is cut to whole loops: 5 seconds at 2 each is
  // 2.
  if (r->completed) return r->LoopCount();
  return r->duration > 0 ? static_cast<int>(r->position / r->duration) : 0;
}

bool TweenHandle::IsComplete() const {
  const TweenRecord* r = TweenService::Main().Find(*this);
  // True only while the record exists: a tween removed on completion reads false, so polling for
  // the end needs SetAutoKill(false).
  return r && r->completed;
}

// Also true while the delay is still running, since only completion and pause are tested.
bool TweenHandle::IsPlaying() const {
  const TweenRecord* r = TweenService::Main().Find(*this);
  return r && !r->completed && !r->paused;
}

SequenceHandle& SequenceHandle::Append(TweenHandle tween) {
  TweenService& service = TweenService::Main();
  // The timeline's current duration is its end, so it becomes the new tween's start: after 2
  // seconds of content the tween begins at 2.
  if (const TweenRecord* s = service.Find(*this)) service.AddToSequence(*this, s->duration, tween, {}, false);
  return *this;
}

SequenceHandle& SequenceHandle::Join(TweenHandle tween) {
  // The 0.0 is not where the tween lands; the final true asks for the start of the last entry
  // added.
  TweenService::Main().AddToSequence(*this, 0.0, tween, {}, true);
  return *this;
}

SequenceHandle& SequenceHandle::Insert(float atSeconds, TweenHandle tween) {
  TweenService::Main().AddToSequence(*this, atSeconds, tween, {}, false);
  return *this;
}

SequenceHandle& SequenceHandle::AppendCallback(std::function<void()> callback) {
  TweenService& service = TweenService::Main();
  // An empty function adds no entry, so the timeline never holds a callback that cannot be called.
  if (!callback) return *this;
  if (const TweenRecord* s = service.Find(*this)) service.AddToSequence(*this, s->duration, {}, std::move(callback), false);
  return *this;
}

SequenceHandle& SequenceHandle::InsertCallback(float atSeconds, std::function<void()> callback) {
  if (callback) TweenService::Main().AddToSequence(*this, atSeconds, {}, std::move(callback), false);
  return *this;
}

SequenceHandle& SequenceHandle::AppendInterval(float seconds) {
  TweenRecord* s = TweenService::Main().Find(*this);
  // A SequenceHandle can be built from any TweenHandle, so the record may be a plain tween, whose
  // duration must not grow here.
  if (!s || !s->IsSequence()) return *this;
  // This method edits the record itself instead of calling AddToSequence, so it has to check for a
  // started or nested sequence on its own.
  if (s->started || s->parent != 0xffffffffu) {
    Log::Warning("TweenService: a sequence cannot change once it has started or is inside another; ignored");
    return *this;
  }
  // Must run before the duration grows. On a 2 second timeline an interval of 0.5 makes a
  // following Join start at 2 and a following Append at 2.5. A negative interval adds nothing but
  // still moves the join point.
  s->lastEntryStart = s->duration;
  s->duration += std::max(0.0f, seconds);
  return *this;
}

}  // namespace engine
