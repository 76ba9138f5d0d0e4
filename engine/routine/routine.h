// Routines: timed behaviour written as C++20 coroutines.
//
//   Routine Blink(GameObject* o) {
//     o->SetActive(false);
//     co_await WaitSeconds(0.2f);
//     o->SetActive(true);
//   }
//   scheduler.Start(Blink(o), owner, "blink");
//
// A routine runs synchronously until its first wait; after that the scheduler
// resumes it once per frame when its wait is over. A routine belongs to an
// owner (it stops when the owner is destroyed or deactivated) and may carry a
// tag; it can be stopped on its own, by tag, or with all of its scheduler.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"

namespace engine {

class RoutineScheduler;

// Identifies a started routine; stale handles are harmless.
struct RoutineHandle {
  uint32_t index = 0;
  uint32_t generation = 0;
  explicit operator bool() const { return generation != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { None, Frame, Seconds, RealSeconds, Routine, Job };

struct WaitRequest {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
};

// A routine that goes on as plain data: its scheduler entry stays where it
// is (so it is resumed in the same place among the others, and ends at the
// same moment), but each later resume calls `step` on a row the target keeps
// instead of a coroutine frame. For the many small timed jobs of one kind that
// would otherwise each resume a frame of their own every frame.
struct RoutineJob {
  // Called when the wait is over: sets the next wait and returns true, or returns false when done.
  bool (*step)(Object& target, uint32_t row, WaitRequest& next) = nullptr;
  // Called when the routine is stopped before it is done (never after step returned false).
  void (*stopped)(Object& target, uint32_t row) = nullptr;
  // The job ends, as `co_return` would, when this is destroyed or about to be.
  Ref<Object> target;
  uint32_t row = 0;
};

class Routine {
 public:
  struct promise_type {
    WaitRequest wait;
    // Set when this routine was awaited from another: the child to run in place.
    Routine* pendingChild = nullptr;
    // Set by ContinueAsJob: what the routine goes on as, and its first wait.
    const RoutineJob* pendingJob = nullptr;
    WaitRequest jobWait;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    // Routine frames are recycled: starting a routine in the steady state allocates nothing.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  // Tops up the recycled frames of every size seen so far to half again the
  // most that were ever alive at once, so the next, busier stretch finds them
  // made. For a moment outside play (a run's start): it may allocate.
  static void KeepFramesForPeaks();
  // Recycled frames made so far, of every size.
  static std::size_t FramesMade();

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

  // `co_await OtherRoutine(...)` runs the other routine to its end first.
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    parent.promise().wait = {WaitKind::Routine, 0};
    parent.promise().pendingChild = this;
  }
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

// Awaitables.
struct WaitForRequest {
  WaitRequest request;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept { h.promise().wait = request; }
  void await_resume() const noexcept {}
};
// Scaled game seconds (time scale 0 freezes it). Always lasts at least one frame.
inline WaitForRequest WaitSeconds(double seconds) { return {{WaitKind::Seconds, seconds}}; }
// Unscaled seconds.
inline WaitForRequest WaitSecondsRealtime(double seconds) { return {{WaitKind::RealSeconds, seconds}}; }
// Resumes in the next frame.
inline WaitForRequest NextFrame() { return {{WaitKind::Frame, 0}}; }

// `co_await ContinueAsJob(job, wait)` ends the coroutine's own part: the
// frame is dropped, and `job.step` is called when `wait` is over (a wait of
// Frame, Seconds or RealSeconds). Nothing after the co_await runs.
struct ContinueAsJob {
  ContinueAsJob(const RoutineJob& job, WaitForRequest firstWait) : job_(job), wait_(firstWait.request) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) noexcept {
    h.promise().wait = {WaitKind::Job, 0};
    h.promise().pendingJob = &job_;
    h.promise().jobWait = wait_;
  }
  void await_resume() const noexcept {}

 private:
  RoutineJob job_;
  WaitRequest wait_;
};

class RoutineScheduler {
 public:
  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // The scheduler for routines with no scheduler of their own.
  static RoutineScheduler& Main();

  // Starts `routine` and runs it up to its first wait. With an owner, the
  // routine stops when the owner is destroyed or no longer keeps routines alive.
  RoutineHandle Start(Routine routine, Object* owner = nullptr, std::string_view tag = {});
  void Stop(RoutineHandle handle);
  void StopTag(std::string_view tag);
  void StopOwner(const Object* owner);
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  size_t Count() const { return live_; }

  // Resumes every routine whose wait is over. Called once per frame by the loop.
  void Tick();
  // Room for this many routines at once, so a busier stretch later in a run
  // does not grow the list in the middle of a frame.
  void Reserve(size_t routines);
  // Ticks every scheduler in the order they were made.
  static void TickAll();

 private:
  // What the per-frame walk reads, kept apart from the rest of an entry and
  // small, so a frame touches a few lines of this list instead of every
  // entry, owner and coroutine frame: after a frame's rendering the logic
  // runs on cold caches, and its cost is the lines it touches.
  struct Hot {
    double waitUntil = 0;     // scaled or unscaled time at which the wait ends
    uint64_t waitFrame = 0;   // frame in which the wait began
    // Object::LivenessEpoch() when the owner was last seen keeping routines
    // alive; while the epoch stands still a watched owner need not be read.
    uint64_t ownerEpoch = 0;
    bool live = false;
    bool stopRequested = false;
    bool hasOwner = false;
    bool ownerWatched = false;
    bool isJob = false;       // went on as a job (then the entry's handle is null)
    // The kind of the frame's wait, copied here when it suspends, so the
    // per-frame check reads this list only and not every coroutine frame.
    WaitKind waitKind = WaitKind::None;
  };
  // The rest, a line of what a resume reads first (a job's step and target
  // are all a sinking tile's resume reads here), then the owner and tag.
  struct alignas(64) Entry {
    RoutineJob job;           // what a routine that went on as a job steps
    Routine::Handle handle;
    uint32_t generation = 0;
    uint32_t parentIndex = UINT32_MAX;  // a parent waiting on this one
    RoutineHandle child;      // the routine this one waits for
    Ref<Object> owner;
    std::string tag;
  };

  RoutineHandle Allocate(Routine::Handle handle, Object* owner, std::string_view tag);
  // Runs the routine until its next wait; false once it has finished.
  bool Advance(uint32_t index);
  // One step of a routine that went on as a job; false once it has finished.
  bool AdvanceJob(uint32_t index);
  // Arms a wait of the frame, scaled or unscaled kind.
  void ArmWait(uint32_t index, const WaitRequest& wait);
  bool WaitOver(uint32_t index) const;
  // Reads the owner only when a watched object lost its liveness since it was last seen alive.
  bool OwnerAlive(uint32_t index) {
    const Hot& h = hot_[index];
    if (!h.hasOwner || (h.ownerWatched && h.ownerEpoch == Object::LivenessEpoch())) return true;
    return ReadOwner(index);
  }
  bool ReadOwner(uint32_t index);
  void Free(uint32_t index);

  std::vector<Entry> entries_;
  std::vector<Hot> hot_;  // beside entries_, by the same index
  std::vector<uint32_t> freeList_;
  size_t live_ = 0;
  int resumeDepth_ = 0;  // > 0 while a routine body runs
  std::vector<uint32_t> running_;
  // Parents whose awaited routine just ended: they go on in the same frame.
  std::vector<RoutineHandle> readyParents_;
  std::string tagScratch_;  // a parent's tag, handed to the child it waits for
  void ResumeReadyParents();
};

}  // namespace engine
