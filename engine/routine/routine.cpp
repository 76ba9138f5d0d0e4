#include "engine/routine/routine.h"

#include <algorithm>
#include <array>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
std::vector<RoutineScheduler*>& AllSchedulers() {
  static std::vector<RoutineScheduler*> list;
  return list;
}
}  // namespace

namespace {

// Free lists of coroutine frames by size class (64-byte steps up to 2 KiB).
// Routines start and end on the main thread only.
constexpr std::size_t kFrameStep = 64;
constexpr std::size_t kFrameClasses = 32;

struct FreeFrame {
  FreeFrame* next;
};

std::array<FreeFrame*, kFrameClasses>& FrameLists() {
  static std::array<FreeFrame*, kFrameClasses> lists{};
  return lists;
}

std::size_t FrameClass(std::size_t size) { return (size + kFrameStep - 1) / kFrameStep; }

// Per size class: frames made, alive now, and the most alive at once.
struct FrameCounts {
  std::size_t made = 0, live = 0, peak = 0;
};
std::array<FrameCounts, kFrameClasses>& Counts() {
  static std::array<FrameCounts, kFrameClasses> counts{};
  return counts;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) return ::operator new(size);
  FrameCounts& n = Counts()[c];
  n.peak = std::max(n.peak, ++n.live);
  FreeFrame*& head = FrameLists()[c];
  if (head) {
    FreeFrame* frame = head;
    head = frame->next;
    return frame;
  }
  ++n.made;
  return ::operator new(c * kFrameStep);
}

void Routine::KeepFramesForPeaks() {
  for (std::size_t c = 1; c < kFrameClasses; ++c) {
    FrameCounts& n = Counts()[c];
    if (n.peak == 0) continue;
    const std::size_t wanted = n.peak + std::max<std::size_t>(n.peak / 2, 4);
    for (; n.made < wanted; ++n.made) {
      auto* f = static_cast<FreeFrame*>(::operator new(c * kFrameStep));
      f->next = FrameLists()[c];
      FrameLists()[c] = f;
    }
  }
}

std::size_t Routine::FramesMade() {
  std::size_t made = 0;
  for (const FrameCounts& n : Counts()) made += n.made;
  return made;
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClass(size);
  if (c >= kFrameClasses) {
    ::operator delete(frame);
    return;
  }
  --Counts()[c].live;
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = FrameLists()[c];
  FrameLists()[c] = f;
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("[Routine] A routine failed and was stopped: ") + e.what());
  } catch (...) {
    Log::Error("[Routine] A routine failed with an unknown exception and was stopped");
  }
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

RoutineScheduler::RoutineScheduler() {
  AllSchedulers().push_back(this);
  // Routines starting routines nest this deep only rarely; room up front
  // keeps a deep chain from growing the lists mid-run.
  constexpr size_t kNestingReserved = 32;
  running_.reserve(kNestingReserved);
  readyParents_.reserve(kNestingReserved);
}

void RoutineScheduler::Reserve(size_t routines) {
  entries_.reserve(routines);
  hot_.reserve(routines);
  freeList_.reserve(std::max(routines, entries_.capacity()));
}

RoutineScheduler::~RoutineScheduler() {
  StopAll();
  // Left as a hole while TickAll walks the list; compacted on the next walk.
  auto& list = AllSchedulers();
  std::replace(list.begin(), list.end(), this, static_cast<RoutineScheduler*>(nullptr));
}

RoutineScheduler& RoutineScheduler::Main() {
  static RoutineScheduler scheduler;
  return scheduler;
}

RoutineHandle RoutineScheduler::Allocate(Routine::Handle handle, Object* owner, std::string_view tag) {
  uint32_t index;
  if (!freeList_.empty()) {
    index = freeList_.back();
    freeList_.pop_back();
  } else {
    index = static_cast<uint32_t>(entries_.size());
    entries_.emplace_back();
    hot_.emplace_back();
    // Room for every entry on the free list, so ending a routine never allocates.
    if (freeList_.capacity() < entries_.capacity()) freeList_.reserve(entries_.capacity());
  }
  Entry& e = entries_[index];
  e.handle = handle;
  e.owner = Ref<Object>(owner);
  e.tag.assign(tag);
  e.generation = e.generation + 1 == 0 ? 1 : e.generation + 1;
  e.child = {};
  e.parentIndex = UINT32_MAX;
  Hot& h = hot_[index];
  h.live = true;
  h.stopRequested = false;
  h.hasOwner = owner != nullptr;
  h.ownerWatched = owner && owner->WatchLiveness();
  h.ownerEpoch = 0;  // read on the first check
  h.isJob = false;
  h.waitKind = WaitKind::None;  // a new frame waits for nothing yet
  ++live_;
  return {index, e.generation};
}

RoutineHandle RoutineScheduler::Start(Routine routine, Object* owner, std::string_view tag) {
  if (!routine.valid()) return {};
  if (owner && !owner->KeepsRoutinesAlive()) {
    Log::Warning("[Routine] Not started: its owner '" + owner->name() + "' is inactive or destroyed");
    return {};
  }
  const RoutineHandle handle = Allocate(routine.Release(), owner, tag);
  Advance(handle.index);
  return handle;
}

bool RoutineScheduler::ReadOwner(uint32_t index) {
  // Every watched object that stops keeping routines alive moves the epoch
  // on, so an owner seen alive in this epoch is alive still.
  const Object* owner = entries_[index].owner.Get();
  if (!owner || !owner->KeepsRoutinesAlive()) return false;
  hot_[index].ownerEpoch = Object::LivenessEpoch();
  return true;
}

void RoutineScheduler::ArmWait(uint32_t index, const WaitRequest& w) {
  Hot& h = hot_[index];
  h.waitKind = w.kind;
  h.waitFrame = Time::frameCount();
  switch (w.kind) {
    case WaitKind::Seconds: h.waitUntil = Time::time() + w.seconds; break;
    case WaitKind::RealSeconds: h.waitUntil = Time::unscaledTime() + w.seconds; break;
    default: h.waitUntil = 0; break;
  }
}

inline bool RoutineScheduler::WaitOver(uint32_t index) const {
  const Hot& h = hot_[index];
  if (h.waitKind == WaitKind::Routine) return !IsRunning(entries_[index].child);
  if (Time::frameCount() <= h.waitFrame) return false;
  switch (h.waitKind) {
    case WaitKind::Seconds: return Time::time() + Time::kEpsilon >= h.waitUntil;
    case WaitKind::RealSeconds: return Time::unscaledTime() + Time::kEpsilon >= h.waitUntil;
    default: return true;
  }
}

bool RoutineScheduler::Advance(uint32_t index) {
  for (;;) {
    if (!OwnerAlive(index)) {
      Free(index);
      return false;
    }
    const Routine::Handle h = entries_[index].handle;
    h.promise().wait = {};
    h.promise().pendingChild = nullptr;
    h.promise().pendingJob = nullptr;
    running_.push_back(index);
    h.resume();
    running_.pop_back();
    // The body may have started routines: entries_ may have moved; index is stable.
    if (hot_[index].stopRequested || h.done()) {
      Free(index);
      return false;
    }
    Routine::promise_type& promise = h.promise();
    if (promise.wait.kind == WaitKind::Job && promise.pendingJob) {
      // It goes on as a job in the same entry; its frame is no longer needed.
      Entry& e = entries_[index];
      e.job = *promise.pendingJob;
      hot_[index].isJob = e.job.step != nullptr;
      ArmWait(index, promise.jobWait);
      e.handle = nullptr;
      h.destroy();
      return true;
    }
    if (promise.wait.kind != WaitKind::Routine) {
      ArmWait(index, promise.wait);
      return true;
    }
    Routine* child = promise.pendingChild;
    promise.pendingChild = nullptr;
    if (!child || !child->valid()) continue;  // nothing to wait for: go on at once
    hot_[index].waitKind = WaitKind::Routine;
    const Entry& parent = entries_[index];
    const Object* owner = hot_[index].hasOwner ? parent.owner.Get() : nullptr;
    // Copied first: a new entry may move entries_. The scratch string keeps its storage.
    tagScratch_.assign(parent.tag);
    const RoutineHandle childHandle = Allocate(child->Release(), const_cast<Object*>(owner), tagScratch_);
    entries_[childHandle.index].parentIndex = index;
    entries_[index].child = childHandle;
    if (Advance(childHandle.index)) return true;
    // The child ended without waiting: the parent goes on in the same frame.
    if (!hot_[index].live || hot_[index].stopRequested) return false;
  }
}

bool RoutineScheduler::AdvanceJob(uint32_t index) {
  if (!OwnerAlive(index)) {
    Free(index);
    return false;
  }
  // Its target gone or going is its end, as a routine holding it would end.
  const RoutineJob job = entries_[index].job;
  Object* target = job.target.Get();
  if (!target || target->destroyRequested()) {
    entries_[index].job = {};
    hot_[index].isJob = false;
    Free(index);
    return false;
  }
  WaitRequest next;
  running_.push_back(index);
  const bool more = job.step(*target, job.row, next);
  running_.pop_back();
  // The step may have started routines: entries_ may have moved; index is stable.
  Hot& h = hot_[index];
  if (!more) {
    entries_[index].job = {};  // done: no stop callback
    h.isJob = false;
    h.stopRequested = false;
    Free(index);
    return false;
  }
  if (h.stopRequested) {
    h.stopRequested = false;
    Free(index);
    return false;
  }
  ArmWait(index, next);
  return true;
}

void RoutineScheduler::Free(uint32_t index) {
  Hot& hot = hot_[index];
  if (!hot.live) return;
  if (std::find(running_.begin(), running_.end(), index) != running_.end()) {
    // Never destroy a frame that is executing; it is freed when it suspends.
    hot.stopRequested = true;
    return;
  }
  Entry& e = entries_[index];
  const Routine::Handle h = e.handle;
  const RoutineHandle child = e.child;
  const uint32_t parentIndex = e.parentIndex;
  const uint32_t generation = e.generation;
  const RoutineJob job = e.job;
  e.job = {};
  hot.live = false;
  hot.stopRequested = false;
  hot.isJob = false;
  hot.hasOwner = false;
  e.handle = nullptr;
  e.owner.Reset();
  e.tag.clear();
  e.child = {};
  e.parentIndex = UINT32_MAX;
  --live_;
  freeList_.push_back(index);
  if (parentIndex != UINT32_MAX && hot_[parentIndex].live &&
      entries_[parentIndex].child == RoutineHandle{index, generation}) {
    entries_[parentIndex].child = {};
    const bool parentRunning = std::find(running_.begin(), running_.end(), parentIndex) != running_.end();
    if (!parentRunning) readyParents_.push_back({parentIndex, entries_[parentIndex].generation});
  }
  // A waiting child dies with its parent.
  if (child) Stop(child);
  if (h) h.destroy();
  // A job stopped before it was done hands its row back.
  if (job.stopped) {
    if (Object* target = job.target.Get()) job.stopped(*target, job.row);
  }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!IsRunning(handle)) return;
  Free(handle.index);
}

void RoutineScheduler::StopTag(std::string_view tag) {
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (hot_[i].live && entries_[i].tag == tag) Free(i);
  }
}

void RoutineScheduler::StopOwner(const Object* owner) {
  if (!owner) return;
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (hot_[i].live && hot_[i].hasOwner && entries_[i].owner.id() == owner->id()) Free(i);
  }
}

void RoutineScheduler::StopAll() {
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    if (hot_[i].live) Free(i);
  }
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  if (!handle || handle.index >= entries_.size()) return false;
  const Hot& h = hot_[handle.index];
  return h.live && !h.stopRequested && entries_[handle.index].generation == handle.generation;
}

void RoutineScheduler::Tick() {
  const size_t count = entries_.size();
  for (uint32_t i = 0; i < count; ++i) {
    const Hot& h = hot_[i];
    if (!h.live || h.stopRequested) continue;
    if (!OwnerAlive(i)) {
      Free(i);
      continue;
    }
    if (!WaitOver(i)) continue;
    if (hot_[i].isJob) AdvanceJob(i);
    else Advance(i);
    ResumeReadyParents();
  }
}

void RoutineScheduler::ResumeReadyParents() {
  while (!readyParents_.empty()) {
    const RoutineHandle parent = readyParents_.back();
    readyParents_.pop_back();
    // Still waiting for nothing: its child is gone, so it goes on now.
    if (!IsRunning(parent)) continue;
    if (hot_[parent.index].waitKind != WaitKind::Routine || entries_[parent.index].child) continue;
    Advance(parent.index);
  }
}

void RoutineScheduler::TickAll() {
  // By index: a routine may create (appended, ticked from next frame on) or destroy (nulled) a scheduler.
  auto& list = AllSchedulers();
  const size_t count = list.size();
  for (size_t i = 0; i < count && i < list.size(); ++i) {
    if (list[i]) list[i]->Tick();
  }
  list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}

}  // namespace engine
