// The tween service: pooled records, ticking, sequence timelines and the
// kill/complete rules (see tween_service.h).
#include "engine/tween/tween_service.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/tween/tween_record.h"

namespace engine {
namespace {

// Creation calls take a record from the pool, store the end values and hand back an
// index-and-generation handle; start values are read later, when Startup runs on first play. Tick
// walks the active list and drives top-level records through Advance, Place and ApplyAt, while a
// sequence moves its own children through SequenceAdvance, SequenceMove and ChildGoto. A kill
// makes handles stale at once, but the slot is reused only after the outermost DispatchScope
// closes, so the paths that run callbacks hold such a scope. After a callback the index and
// generation are tested again, because the callback may have killed the very tween that ran it.
constexpr uint32_t kChunkShift = 8;  // 256 records per chunk
// A power of two, so At can split an index with a shift and a mask: index 300 is chunk 1, record
// 44.
constexpr uint32_t kChunkSize = 1u << kChunkShift;
// Room a slot keeps once used for a sequence or a punch or shake: the game's
// sequences hold a handful of steps and its punches a dozen waypoints, so a
// reused slot grows at most once instead of with each bigger one it serves.
constexpr size_t kSequenceEntries = 8;
// Doubles as the threshold for recycling: Release and TakeSparePath treat a path buffer of at
// least this capacity as worth passing on.
constexpr size_t kPathPoints = 16;
constexpr size_t kReadySequenceSlots = 64;  // long runs of later stages pass 32 at once
// The two defaults ask for 250 slots together, which EnsureSlots rounds up to one chunk of 256.
constexpr int kDefaultTweenCapacity = 200;
constexpr int kDefaultSequenceCapacity = 50;
// A tween is complete when this close to its end, so summed float frame times
// (60 x 1/60) finish a 1 s tween on the 60th frame, not the 61st.
constexpr double kEndTolerance = Time::kEpsilon;
// Yoyo and restart loops crossed in one tick beyond this are skipped over.
constexpr int kMaxLoopsPerTick = 4;

// Generation 0 means "no tween" to Find, so the counter wraps from its largest value to 1 and a
// live record never carries 0.
uint32_t NextGeneration(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }

// Interpolation written as a*(1-t) + b*t lands exactly on b at t = 1.
float Mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }
Vec3 Mix(const Vec3& a, const Vec3& b, float t) { return a * (1.0f - t) + b * t; }
Vec4 Mix(const Vec4& a, const Vec4& b, float t) { return a * (1.0f - t) + b * t; }

// Brings an angle difference into -180..180, the shorter way round. fmod keeps the sign of its
// input, so both sides need the correction: 340 becomes -20 and -340 becomes 20.
float WrapSigned180(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

Vec3 PathAt(const std::vector<Vec3>& path, float t) {
  if (path.size() < 2) return Vec3(0);
  const size_t segments = path.size() - 1;
  const float x = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(segments);
  // At t = 1 x equals the segment count; the min keeps i on the last segment, where the fraction
  // becomes 1 and the final point is returned exactly.
  const size_t i = std::min(static_cast<size_t>(x), segments - 1);
  return Mix(path[i], path[i + 1], x - static_cast<float>(i));
}

// Vibrato counts swings per second: 10 over 0.5 s gives 5. The floor of 2 leaves at least one
// swing between the two zero offsets, even for a zero duration. The built paths hold one point
// more than this count.
int WaypointCount(int vibrato, float duration) { return std::max(2, static_cast<int>(vibrato * duration)); }

// Random unit vector, uniform on the sphere.
Vec3 RandomDirection(Random& random) {
  // Bands of equal height have equal area on a sphere, so an even z and an even angle give an even
  // spread. The max keeps rounding from handing the root a negative number.
  const float z = random.Range(-1.0f, 1.0f);
  const float angle = random.Range(0.0f, 2.0f * math::kPi);
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return Vec3(r * std::cos(angle), r * std::sin(angle), z);
}

// Offsets of a shake: each swing heads roughly back the way the last one came,
// strayed by up to `randomness` degrees, the last one home.
void BuildShakePath(std::vector<Vec3>& path, float duration, const Vec3& strength, int vibrato, float randomness,
                    bool fadeOut) {
  const int count = WaypointCount(vibrato, duration);
  Random& random = Random::Global();
  path.clear();
  path.reserve(std::max(static_cast<size_t>(count) + 1, kPathPoints));
  path.push_back(Vec3(0));
  Vec3 direction = RandomDirection(random);
  const float maxStray = std::clamp(randomness, 0.0f, 180.0f);
  for (int i = 1; i < count; ++i) {
    if (i > 1) {
      // The cross product gives an axis at right angles to the current direction, so turning about
      // it strays by the full angle drawn.
      Vec3 axis = glm::cross(direction, RandomDirection(random));
      // A random direction nearly parallel to the current one leaves no usable axis. World up
      // takes its place, or right when the direction is itself close to vertical and up would fail
      // the same way.
      if (glm::length(axis) < 1e-4f) axis = glm::cross(direction, std::fabs(direction.y) < 0.9f ? math::kUp : math::kRight);
      // The turn is applied to the reversed direction: with a stray of 0 the shake swings back and
      // forth on one line, with 180 it may go almost anywhere.
      direction = math::AngleAxis(random.Range(-maxStray, maxStray), axis) * -direction;
    }
    // Fading drops linearly: with a count of 10 the first swing has 0.9 of the strength and the
    // ninth 0.1.
    const float magnitude = fadeOut ? static_cast<float>(count - i) / static_cast<float>(count) : 1.0f;
    // Vec3 products work per component, so a zero in `strength` keeps that axis still.
    path.push_back(direction * strength * magnitude);
  }
  path.push_back(Vec3(0));
}

// Offsets of a punch: out along the punch, back past the origin by `elasticity`, dying away.
void BuildPunchPath(std::vector<Vec3>& path, const Vec3& punch, float duration, int vibrato, float elasticity) {
  // Worked example with a count of 4 and elasticity 0.5: the offsets are 0, 0.75, -0.25, 0.25 and
  // 0 times the punch. With elasticity 0 the even points sit on the origin and nothing passes
  // behind it.
  const int count = WaypointCount(vibrato, duration);
  path.clear();
  path.reserve(std::max(static_cast<size_t>(count) + 1, kPathPoints));
  path.push_back(Vec3(0));
  const float bounce = std::clamp(elasticity, 0.0f, 1.0f);
  for (int i = 1; i < count; ++i) {
    const float decay = static_cast<float>(count - i) / static_cast<float>(count);
    path.push_back(i % 2 == 1 ? punch * decay : -punch * decay * bounce);
  }
  path.push_back(Vec3(0));
}

Vec4 ToVec4(const Color& c) { return Vec4(c.r, c.g, c.b, c.a); }
Color ToColor(const Vec4& v) { return Color(v.x, v.y, v.z, v.w); }

}  // namespace

// ---------------------------------------------------------------------------
// Pool

TweenService& TweenService::Main() {
  // Built on the first call, which is also when the default pool is allocated.
  static TweenService service;
  return service;
}

TweenService::TweenService() {
  SetCapacity(kDefaultTweenCapacity, kDefaultSequenceCapacity);
  sparePaths_.reserve(kSparePaths);
}

// Defined here, where TweenRecord is a complete type, as deleting the record arrays in chunks_
// requires.
TweenService::~TweenService() = default;

TweenService::DispatchScope::~DispatchScope() {
  // Only the outermost scope releases. A nested one ending early must not free records that
  // callers further up the stack still hold by reference.
  if (--service.dispatchDepth_ == 0) service.FlushReleases();
}

// Capacities are warning thresholds and sizes to reserve, not hard limits, and a smaller value
// gives no slots back. With the defaults one chunk is made and its 50 highest slots, 255 down to
// 206, move to the sequence list.
void TweenService::SetCapacity(int tweens, int sequences) {
  tweenCapacity_ = std::max(1, tweens);
  sequenceCapacity_ = std::max(1, sequences);
  const size_t slots = static_cast<size_t>(tweenCapacity_) + sequenceCapacity_;
  EnsureSlots(slots);
  // Room for as many entries as there may be live records spares the lists from reallocating
  // during play.
  active_.reserve(slots);
  pendingRelease_.reserve(slots);
  // The first sequences of play find slots with their entry room made. From
  // the far end of the free list: tweens keep getting the slots they did.
  const size_t ready = std::min(kReadySequenceSlots, static_cast<size_t>(sequenceCapacity_));
  size_t taken = 0;
  while (freeSequenceSlots_.size() < ready && taken < freeSlots_.size()) {
    const uint32_t index = freeSlots_[taken++];
    At(index).entries.reserve(kSequenceEntries);
    freeSequenceSlots_.push_back(index);
  }
  // Slots moved to the sequence list must leave this one, or the same slot could be handed out
  // twice.
  freeSlots_.erase(freeSlots_.begin(), freeSlots_.begin() + static_cast<std::ptrdiff_t>(taken));
}

// Grows the pool by whole chunks and never shrinks it. Existing chunks stay where they are, so a
// TweenRecord reference held across a callback remains valid even when that callback starts tweens
// and enlarges the pool.
void TweenService::EnsureSlots(size_t count) {
  chunks_.reserve((count + kChunkSize - 1) / kChunkSize);
  freeSlots_.reserve(count);
  freeSequenceSlots_.reserve(count);
  while (slotCount_ < count) {
    chunks_.push_back(std::make_unique<TweenRecord[]>(kChunkSize));
    // Hand out low indices first.
    for (uint32_t i = kChunkSize; i-- > 0;) freeSlots_.push_back(static_cast<uint32_t>(slotCount_) + i);
    slotCount_ += kChunkSize;
  }
}

// Does no range or liveness check: the index must come from the pool's own lists or from a handle
// that Find has accepted.
TweenRecord& TweenService::At(uint32_t index) const {
  return chunks_[index >> kChunkShift][index & (kChunkSize - 1)];
}

// The gate for handles from outside. A null handle, an index beyond the pool, a slot reused under
// another generation and a record that is killed or free all yield nullptr.
TweenRecord* TweenService::Find(TweenHandle handle) const {
  if (handle.generation == 0 || handle.index >= slotCount_) return nullptr;
  TweenRecord& r = At(handle.index);
  return r.generation == handle.generation && r.state == SlotState::Live ? &r : nullptr;
}

// Used after callbacks with the generation saved beforehand. State alone would not do, since the
// slot may meanwhile hold a different live tween.
bool TweenService::IsLive(uint32_t index, uint32_t generation) const {
  const TweenRecord& r = At(index);
  return r.generation == generation && r.state == SlotState::Live;
}

TweenHandle TweenService::Handle(uint32_t index) const { return TweenHandle(index, At(index).generation); }

// Takes a slot and resets its settings and progress; callbacks, entries and path were already
// emptied by Release. The active list gains the record here, so a new tween plays without a
// further call.
uint32_t TweenService::Allocate(bool sequence) {
  int& live = sequence ? liveSequences_ : liveTweens_;
  int& capacity = sequence ? sequenceCapacity_ : tweenCapacity_;
  // Crossing the limit doubles it and logs once per doubling: with 200 tweens allowed, the 201st
  // raises it to 400.
  if (++live > capacity) {
    const int raised = capacity * 2;
    Log::Warning(std::string("TweenService: more than ") + std::to_string(capacity) +
                 (sequence ? " sequences" : " tweens") + " alive; capacity raised to " + std::to_string(raised) +
                 " (size it with SetCapacity)");
    capacity = raised;
    const size_t slots = static_cast<size_t>(tweenCapacity_) + sequenceCapacity_;
    active_.reserve(slots);
    pendingRelease_.reserve(slots);
  }
  // Each kind prefers its own free list, so slots with entry room are kept for sequences. It
  // borrows from the other list before the pool grows, and a new chunk always lands in freeSlots_.
  std::vector<uint32_t>* from = sequence ? &freeSequenceSlots_ : &freeSlots_;
  if (from->empty()) from = sequence ? &freeSlots_ : &freeSequenceSlots_;
  if (from->empty()) {
    EnsureSlots(slotCount_ + kChunkSize);
    from = &freeSlots_;
  }
  const uint32_t index = from->back();
  from->pop_back();

  TweenRecord& r = At(index);
  // A new generation for the new tenant, so handles to whatever used this slot earlier cannot
  // reach it.
  r.generation = NextGeneration(r.generation);
  r.state = SlotState::Live;
  // A tween born during a tick carries that tick's serial, and Tick skips it until the next one.
  // Outside a tick 0 is stored, which tickSerial_ never equals.
  r.birthTick = ticking_ ? tickSerial_ : 0;
  r.parent = kNone;
  r.kind = sequence ? TweenKind::Sequence : TweenKind::Move;
  r.valueKind = TweenValueKind::Float;
  r.ease = sequence ? Ease::Linear : defaultEase_;
  r.loopType = LoopType::Restart;
  r.rotateMode = RotateMode::Fast;
  r.autoKill = true;
  r.unscaled = false;
  r.relative = false;
  r.paused = false;
  r.axis = 0;
  r.loops = 1;
  r.duration = 0;
  r.delay = 0;
  r.started = false;
  r.completed = false;
  r.delayElapsed = 0;
  r.position = 0;
  r.hasTarget = false;
  r.target = {};
  r.transform = nullptr;
  r.from = r.to = Vec4(0);
  r.fromRotation = r.toRotation = math::Identity();
  r.up = math::kUp;
  r.jumpPower = 0;
  r.jumpCount = 1;
  r.lastEntryStart = 0;
  // Just before time 0, so entries placed at 0 count as passed by the first move.
  r.timeline = -1;
  r.loopIndex = 0;
  // Needed when the slot came from the general list; one from the sequence list already has this
  // room.
  if (sequence && r.entries.capacity() < kSequenceEntries) r.entries.reserve(kSequenceEntries);
  // A slot freed since the last Compact is still listed. Pushing it again would make Tick advance
  // the tween twice per frame.
  if (!r.inActiveList) {
    active_.push_back(index);
    r.inActiveList = true;
  }
  return index;
}

// Empties a killed record and files its slot by entry capacity: once a slot has grown room for a
// sequence it goes back to the sequence list, even if a plain tween used it last. The active list
// is left alone here; Compact drops the index later.
void TweenService::Release(uint32_t index) {
  TweenRecord& r = At(index);
  assert(r.state == SlotState::Killed);
  r.state = SlotState::Free;
  // Dropping the functions frees whatever the callbacks captured.
  r.getter = nullptr;
  r.setter = nullptr;
  r.onComplete = nullptr;
  r.onUpdate = nullptr;
  r.onKill = nullptr;
  r.entries.clear();  // keeps its capacity for the next sequence in this slot
  r.path.clear();
  // Few tweens follow a path: the room of one goes to the next that does,
  // whichever slot it gets.
  if (r.path.capacity() >= kPathPoints && sparePaths_.size() < sparePaths_.capacity()) {
    // The list was reserved in the constructor and is tested against its own capacity, so this
    // push never reallocates. When it is full, the slot simply keeps its buffer.
    sparePaths_.push_back(std::move(r.path));
    r.path = {};
  }
  r.transform = nullptr;
  (r.entries.capacity() >= kSequenceEntries ? freeSequenceSlots_ : freeSlots_).push_back(index);
}

// Called before a path is built, so the builder's reserve usually finds the room already there.
// Without a spare the builder allocates.
void TweenService::TakeSparePath(TweenRecord& r) {
  if (r.path.capacity() >= kPathPoints || sparePaths_.empty()) return;
  r.path.swap(sparePaths_.back());
  sparePaths_.pop_back();
}

void TweenService::FlushReleases() {
  // Releasing runs no callbacks, so the list cannot grow while we walk it.
  for (uint32_t index : pendingRelease_) Release(index);
  pendingRelease_.clear();
}

// Closes the gaps in place and keeps the order of the rest. Records that are killed but not yet
// released stay listed, because their slots cannot be reused until they are free.
void TweenService::Compact() {
  size_t kept = 0;
  for (uint32_t index : active_) {
    TweenRecord& r = At(index);
    if (r.state == SlotState::Free) {
      r.inActiveList = false;
    } else {
      active_[kept++] = index;
    }
  }
  active_.resize(kept);
}

// Runs a callback, which may be empty, and tells whether the record survived it. The scope keeps
// the record from being released meanwhile: a callback that kills its own tween would otherwise
// destroy the function object it is running from.
bool TweenService::Invoke(const std::function<void()>& callback, uint32_t index, uint32_t generation) {
  if (callback) {
    DispatchScope scope(*this);
    callback();
  }
  return IsLive(index, generation);
}

// ---------------------------------------------------------------------------
// Creation

TweenHandle TweenService::StartTransformTween(Transform& transform, int kind, float duration) {
  assert(transform.gameObject() && "a transform always belongs to a GameObject");
  const uint32_t index = Allocate(false);
  TweenRecord& r = At(index);
  r.kind = static_cast<TweenKind>(kind);
  r.transform = &transform;
  r.hasTarget = true;
  r.target = transform.gameObject()->id();
  r.duration = std::max(0.0f, duration);
  return Handle(index);
}

TweenHandle TweenService::Move(Transform& transform, const Vec3& worldEnd, float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::Move), duration);
  At(h.index).to = Vec4(worldEnd, 0);
  return h;
}

TweenHandle TweenService::MoveLocal(Transform& transform, const Vec3& localEnd, float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::MoveLocal), duration);
  At(h.index).to = Vec4(localEnd, 0);
  return h;
}

TweenHandle TweenService::MoveAxis(Transform& transform, int axis, float worldEnd, float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::MoveAxis), duration);
  // An axis outside 0..2 is clamped to the nearest valid one, as it later indexes a Vec3.
  At(h.index).axis = std::clamp(axis, 0, 2);
  // Single-axis tweens keep their value in x whichever axis they drive; Startup and ApplyEased
  // read it from there.
  At(h.index).to.x = worldEnd;
  return h;
}

TweenHandle TweenService::MoveLocalAxis(Transform& transform, int axis, float localEnd, float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::MoveLocalAxis), duration);
  At(h.index).axis = std::clamp(axis, 0, 2);
  At(h.index).to.x = localEnd;
  return h;
}

TweenHandle TweenService::Jump(Transform& transform, const Vec3& worldEnd, float jumpPower, int jumpCount,
                               float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::Jump), duration);
  TweenRecord& r = At(h.index);
  r.to = Vec4(worldEnd, 0);
  r.jumpPower = jumpPower;
  // At least one hop, so a count of zero or less still jumps.
  r.jumpCount = std::max(1, jumpCount);
  return h;
}

TweenHandle TweenService::JumpLocal(Transform& transform, const Vec3& localEnd, float jumpPower, int jumpCount,
                                    float duration) {
  TweenHandle h = Jump(transform, localEnd, jumpPower, jumpCount, duration);
  // Relabelling is enough because Jump has read nothing from the transform yet; Startup picks
  // world or local position by this kind.
  At(h.index).kind = TweenKind::JumpLocal;
  return h;
}

TweenHandle TweenService::Scale(Transform& transform, float uniformEnd, float duration) {
  return Scale(transform, Vec3(uniformEnd), duration);
}

TweenHandle TweenService::Scale(Transform& transform, const Vec3& end, float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::Scale), duration);
  At(h.index).to = Vec4(end, 0);
  return h;
}

TweenHandle TweenService::ScaleAxis(Transform& transform, int axis, float end, float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::ScaleAxis), duration);
  At(h.index).axis = std::clamp(axis, 0, 2);
  At(h.index).to.x = end;
  return h;
}

TweenHandle TweenService::Rotate(Transform& transform, const Quat& worldEnd, float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::Rotate), duration);
  // Normalised up front because slerp expects unit quaternions.
  At(h.index).toRotation = glm::normalize(worldEnd);
  return h;
}

TweenHandle TweenService::RotateLocal(Transform& transform, const Quat& localEnd, float duration) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::RotateLocal), duration);
  At(h.index).toRotation = glm::normalize(localEnd);
  return h;
}

TweenHandle TweenService::RotateLocalEuler(Transform& transform, const Vec3& eulerEnd, float duration,
                                           RotateMode mode) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::RotateLocalEuler), duration);
  // Kept as angles rather than a quaternion, so a mode other than Fast can turn by more than half
  // a circle, such as 0 to 720.
  At(h.index).to = Vec4(eulerEnd, 0);
  At(h.index).rotateMode = mode;
  return h;
}

TweenHandle TweenService::LookAt(Transform& transform, const Vec3& worldPoint, float duration, const Vec3& up) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::LookAt), duration);
  // The point is stored, not a rotation: the direction is worked out in Startup from where the
  // transform stands then, and is not updated as it moves on.
  At(h.index).to = Vec4(worldPoint, 0);
  At(h.index).up = up;
  return h;
}

TweenHandle TweenService::ShakePosition(Transform& transform, float duration, float strength, int vibrato,
                                        float randomness, bool fadeOut) {
  return ShakePosition(transform, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

TweenHandle TweenService::ShakePosition(Transform& transform, float duration, const Vec3& strength, int vibrato,
                                        float randomness, bool fadeOut) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::ShakePosition), duration);
  TweenRecord& r = At(h.index);
  // Replaces the service's default ease, so the waypoints are passed at an even pace.
  r.ease = Ease::Linear;
  TakeSparePath(r);
  // Built from r.duration, which is clamped to zero or more, so the waypoint count follows the
  // duration the tween really has. The random draws happen now, not when the tween starts.
  BuildShakePath(r.path, r.duration, strength, vibrato, randomness, fadeOut);
  return h;
}

TweenHandle TweenService::PunchScale(Transform& transform, const Vec3& punch, float duration, int vibrato,
                                     float elasticity) {
  TweenHandle h = StartTransformTween(transform, static_cast<int>(TweenKind::PunchScale), duration);
  TweenRecord& r = At(h.index);
  r.ease = Ease::Linear;
  TakeSparePath(r);
  BuildPunchPath(r.path, punch, r.duration, vibrato, elasticity);
  return h;
}

TweenHandle TweenService::PunchPosition(Transform& transform, const Vec3& punch, float duration, int vibrato,
                                        float elasticity) {
  TweenHandle h = PunchScale(transform, punch, duration, vibrato, elasticity);
  // Both punches store the same kind of offsets; the kind decides whether Startup and ApplyEased
  // add them to the scale or to the local position.
  At(h.index).kind = TweenKind::PunchPosition;
  return h;
}

// Common base of the getter and setter tweens, which pack their value into a Vec4. The target is
// optional and never written to: it lets the tween end with that object and be found by KillAll.
// Without one, neither happens.
TweenHandle TweenService::StartValueTween(const Object* target, int valueKind, std::function<Vec4()> getter,
                                          std::function<void(const Vec4&)> setter, const Vec4& end, float duration) {
  const uint32_t index = Allocate(false);
  TweenRecord& r = At(index);
  r.kind = TweenKind::Value;
  r.valueKind = static_cast<TweenValueKind>(valueKind);
  r.getter = std::move(getter);
  r.setter = std::move(setter);
  r.to = end;
  r.duration = std::max(0.0f, duration);
  if (target) {
    r.hasTarget = true;
    r.target = target->id();
  }
  return Handle(index);
}

TweenHandle TweenService::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                             float duration) {
  return To(nullptr, std::move(getter), std::move(setter), end, duration);
}

TweenHandle TweenService::To(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& end,
                             float duration) {
  return To(nullptr, std::move(getter), std::move(setter), end, duration);
}

TweenHandle TweenService::To(std::function<Color()> getter, std::function<void(const Color&)> setter,
                             const Color& end, float duration) {
  return ColorTo(nullptr, std::move(getter), std::move(setter), end, duration);
}

TweenHandle TweenService::To(const Object* target, std::function<float()> getter, std::function<void(float)> setter,
                             float end, float duration) {
  // Tested here because the lambdas below are never empty themselves; calling an empty function
  // inside one would throw only once the tween plays.
  if (!getter || !setter) {
    Log::Warning("TweenService: a float tween needs both a getter and a setter; ignored");
    return {};
  }
  return StartValueTween(
      target, static_cast<int>(TweenValueKind::Float), [g = std::move(getter)] { return Vec4(g(), 0, 0, 0); },
      [s = std::move(setter)](const Vec4& v) { s(v.x); }, Vec4(end, 0, 0, 0), duration);
}

TweenHandle TweenService::To(const Object* target, std::function<Vec3()> getter,
                             std::function<void(const Vec3&)> setter, const Vec3& end, float duration) {
  if (!getter || !setter) {
    Log::Warning("TweenService: a vector tween needs both a getter and a setter; ignored");
    return {};
  }
  return StartValueTween(
      target, static_cast<int>(TweenValueKind::Vector), [g = std::move(getter)] { return Vec4(g(), 0); },
      [s = std::move(setter)](const Vec4& v) { s(Vec3(v)); }, Vec4(end, 0), duration);
}

TweenHandle TweenService::ColorTo(const Object* target, std::function<Color()> getter,
                                  std::function<void(const Color&)> setter, const Color& end, float duration) {
  if (!getter || !setter) {
    Log::Warning("TweenService: a colour tween needs both a getter and a setter; ignored");
    return {};
  }
  return StartValueTween(
      target, static_cast<int>(TweenValueKind::Color), [g = std::move(getter)] { return ToVec4(g()); },
      [s = std::move(setter)](const Vec4& v) { s(ToColor(v)); }, ToVec4(end), duration);
}

// Keeps the raw pointer for the tween's whole life, so the field must stay at its address that
// long. Passing the owning object as target lets Tick drop the tween once that owner is gone.
TweenHandle TweenService::ColorTo(const Object* target, Color* field, const Color& end, float duration) {
  if (!field) {
    Log::Warning("TweenService: a colour tween needs a colour to change; ignored");
    return {};
  }
  return StartValueTween(
      target, static_cast<int>(TweenValueKind::Color), [field] { return ToVec4(*field); },
      [field](const Vec4& v) { *field = ToColor(v); }, ToVec4(end), duration);
}

// Only the fourth component of the end value counts. The Alpha kind makes ApplyEased fetch the
// colour anew each time and change just its alpha, so other code may alter the red, green and blue
// during the fade.
TweenHandle TweenService::FadeTo(const Object* target, std::function<Color()> getter,
                                 std::function<void(const Color&)> setter, float endAlpha, float duration) {
  if (!getter || !setter) {
    Log::Warning("TweenService: a fade needs both a getter and a setter; ignored");
    return {};
  }
  return StartValueTween(
      target, static_cast<int>(TweenValueKind::Alpha), [g = std::move(getter)] { return ToVec4(g()); },
      [s = std::move(setter)](const Vec4& v) { s(ToColor(v)); }, Vec4(0, 0, 0, endAlpha), duration);
}

SequenceHandle TweenService::CreateSequence() { return SequenceHandle(Handle(Allocate(true))); }

// Adds a tween or, when the handle is null, a callback. With `join` a tween starts together with
// the entry added last, whatever `at` says. A sequence and its new child must both be parentless
// and differ from each other, so nesting forms a tree and cannot loop back on itself.
void TweenService::AddToSequence(SequenceHandle sequence, double at, TweenHandle tween,
                                 std::function<void()> callback, bool join) {
  TweenRecord* s = Find(sequence);
  if (!s || !s->IsSequence()) return;
  // The fixed entry list after the start is what lets SequenceMove keep references into it while
  // callbacks run.
  if (s->started || s->parent != kNone) {
    Log::Warning("TweenService: a sequence cannot change once it has started or is inside another; ignored");
    return;
  }
  SequenceEntry entry;
  if (tween.generation != 0 || !callback) {
    TweenRecord* c = Find(tween);
    if (!c) return;  // stale handle: nothing to add
    if (c == s || c->parent != kNone || c->started) {
      Log::Warning("TweenService: only a fresh, unsequenced tween can go into a sequence; ignored");
      return;
    }
    // An endless child has no end to place on the timeline, nor could the sequence's own duration
    // be computed.
    if (c->Endless()) {
      Log::Warning("TweenService: endless loops cannot play inside a sequence; playing once");
      c->loops = 1;
    }
    // From here on Tick skips the child, and Kill and Complete refuse it: the sequence alone
    // drives and ends it.
    c->parent = sequence.index;
    entry.tween = tween.index;
    if (join) at = s->lastEntryStart;
    entry.start = std::max(0.0, at);
    entry.end = entry.start + c->Span();
  } else {
    entry.callback = std::move(callback);
    entry.start = entry.end = std::max(0.0, at);
  }
  s->lastEntryStart = entry.start;
  // The sequence lasts until its latest end, not the sum of its parts: entries over 0..1 and
  // 0.5..2 give 2 s.
  s->duration = std::max(s->duration, static_cast<float>(entry.end));
  // upper_bound inserts behind entries with an equal start, so those keep the order in which they
  // were added, and the list stays sorted as SequenceMove needs.
  auto it = std::upper_bound(s->entries.begin(), s->entries.end(), entry.start,
                             [](double t, const SequenceEntry& e) { return t < e.start; });
  s->entries.insert(it, std::move(entry));
}

// ---------------------------------------------------------------------------
// Playing

void TweenService::Tick(float deltaTime, float unscaledDeltaTime) {
  assert(!ticking_ && "Tick must not be called from a tween callback");
  DispatchScope scope(*this);
  ticking_ = true;
  if (++tickSerial_ == 0) tickSerial_ = 1;  // 0 marks "born outside a tick"
  Compact();
  // Tweens started from callbacks join the list behind `count` and wait for the next tick.
  const size_t count = active_.size();
  // Walks by position, not iterator, since a callback that starts a tween may push to active_ and
  // reallocate it.
  for (size_t k = 0; k < count; ++k) {
    const uint32_t index = active_[k];
    TweenRecord& r = At(index);
    if (r.state != SlotState::Live || r.parent != kNone || r.birthTick == tickSerial_) continue;
    // Never touch a destroyed target; the kill is silent because the callbacks
    // most likely belong to the object that went away.
    if (!TargetsAlive(r)) {
      KillInternal(index, false);
      continue;
    }
    // Finished tweens with autoKill off stay live but idle until they are killed.
    if (r.completed || r.paused) continue;
    Advance(index, r.unscaled ? unscaledDeltaTime : deltaTime);
  }
  ticking_ = false;
}

// Looks through nested sequences too. Children cannot be killed singly, so one destroyed target
// anywhere inside ends the whole sequence.
bool TweenService::TargetsAlive(const TweenRecord& r) const {
  if (r.hasTarget && !Object::Exists(r.target)) return false;
  if (r.IsSequence()) {
    for (const SequenceEntry& e : r.entries) {
      if (e.tween != kNone && !TargetsAlive(At(e.tween))) return false;
    }
  }
  return true;
}

// Spends time on the delay first, then on motion. What overshoots the delay is not lost: with a
// 0.5 s delay and 0.52 s elapsed, the tween starts and moves 0.02 s in the same tick.
void TweenService::Advance(uint32_t index, double deltaSeconds) {
  TweenRecord& r = At(index);
  if (!r.started) {
    if (r.delay > 0) {
      r.delayElapsed += deltaSeconds;
      if (r.delayElapsed < r.delay - kEndTolerance) return;
      deltaSeconds = std::max(0.0, r.delayElapsed - r.delay);
    }
    Startup(index);
  }
  Place(index, r.position + deltaSeconds, false, true);
}

// Reads the start values at first play rather than at creation, so a later step of a sequence
// begins where the earlier one left the object. Relative ends are made absolute in place, so this
// must run once per tween; rewinds and loops leave `started` set and reuse the stored values.
void TweenService::Startup(uint32_t index) {
  TweenRecord& r = At(index);
  r.started = true;
  Transform* t = r.transform;
  switch (r.kind) {
    case TweenKind::Move:
    case TweenKind::Jump:
      r.from = Vec4(t->position(), 0);
      if (r.relative) r.to += r.from;
      break;
    case TweenKind::MoveLocal:
    case TweenKind::JumpLocal:
      r.from = Vec4(t->localPosition(), 0);
      if (r.relative) r.to += r.from;
      break;
    case TweenKind::MoveAxis:
      r.from.x = t->position()[r.axis];
      if (r.relative) r.to.x += r.from.x;
      break;
    case TweenKind::MoveLocalAxis:
      r.from.x = t->localPosition()[r.axis];
      if (r.relative) r.to.x += r.from.x;
      break;
    case TweenKind::Scale:
      r.from = Vec4(t->localScale(), 0);
      if (r.relative) r.to += r.from;
      break;
    case TweenKind::ScaleAxis:
      r.from.x = t->localScale()[r.axis];
      if (r.relative) r.to.x += r.from.x;
      break;
    case TweenKind::Rotate:
      r.fromRotation = t->rotation();
      // Multiplying on the right applies the relative turn in the object's own axes at the start.
      if (r.relative) r.toRotation = r.fromRotation * r.toRotation;
      break;
    case TweenKind::RotateLocal:
      r.fromRotation = t->localRotation();
      if (r.relative) r.toRotation = r.fromRotation * r.toRotation;
      break;
    case TweenKind::RotateLocalEuler: {
      const Vec3 from = t->localEulerAngles();
      Vec3 to = Vec3(r.to);
      if (r.relative) to += from;
      if (r.rotateMode == RotateMode::Fast) {
        // Moves the end to the equivalent angle nearest the start: from 350 to 10 becomes 350 to
        // 370, a turn of 20 instead of -340.
        to = from + Vec3(WrapSigned180(to.x - from.x), WrapSigned180(to.y - from.y), WrapSigned180(to.z - from.z));
      }
      r.from = Vec4(from, 0);
      r.to = Vec4(to, 0);
      break;
    }
    case TweenKind::LookAt: {
      r.fromRotation = t->rotation();
      const Vec3 point = r.relative ? Vec3(r.to) + t->position() : Vec3(r.to);
      const Vec3 direction = point - t->position();
      // A point at the object's own position gives no direction, so the rotation is kept as it is.
      r.toRotation = glm::length(direction) > 1e-6f ? math::LookRotation(direction, r.up) : r.fromRotation;
      break;
    }
    case TweenKind::ShakePosition:
    case TweenKind::PunchPosition:
      r.from = Vec4(t->localPosition(), 0);
      break;
    case TweenKind::PunchScale:
      r.from = Vec4(t->localScale(), 0);
      break;
    case TweenKind::Value:
      r.from = r.getter();
      if (r.relative) r.to += r.from;
      break;
    case TweenKind::Sequence:
      // Begins before time 0, so callbacks placed at 0 fall inside the first step.
      r.timeline = -1;
      r.loopIndex = 0;
      break;
  }
}

// Places a started tween or sequence at `position` (delay excluded, loops
// included) and runs its update and completion. False once a callback killed it.
bool TweenService::Place(uint32_t index, double position, bool forceComplete, bool fireCallbacks) {
  TweenRecord& r = At(index);
  const uint32_t generation = r.generation;
  bool finishing = forceComplete;
  if (r.Endless()) {
    if (forceComplete) position = r.duration;  // an endless tween completes at the end of a forward loop
  } else if (forceComplete || position >= r.TotalDuration() - kEndTolerance) {
    // Snapping to the exact end keeps a finish within the tolerance from stopping just short of
    // the target value.
    position = r.TotalDuration();
    finishing = true;
  }
  if (r.IsSequence()) {
    if (!SequenceAdvance(index, position, fireCallbacks)) return false;
  } else {
    ApplyAt(r, position);
  }
  r.position = position;
  if (fireCallbacks && !Invoke(r.onUpdate, index, generation)) return false;
  if (!finishing) return true;
  // Set before OnComplete runs, so a Complete called from that callback finds the tween done and
  // does not start over.
  r.completed = true;
  if (!Invoke(r.onComplete, index, generation)) return false;
  if (r.autoKill) {
    KillInternal(index, true);
    return false;
  }
  return true;
}

// Turns a position into the progress of the current loop. With a duration of 2 and yoyo loops,
// position 2.5 is loop 1 at 0.25, mirrored to 0.75.
void TweenService::ApplyAt(TweenRecord& r, double position) {
  float progress = 1.0f;
  if (r.duration > 0 && r.loops == 1) {
    // The common case, kept to one division: it is most of a move's tick.
    progress = static_cast<float>(std::min(position / r.duration, 1.0));
  } else if (r.duration > 0) {
    const double d = r.duration;
    int loop = static_cast<int>(std::floor(position / d));
    double local = position - loop * d;
    // At the very end the division yields one loop too many. Going back to the last loop at full
    // length makes 3 loops of 2 s end at progress 1, not at the start of a fourth.
    if (!r.Endless() && loop >= r.LoopCount()) {
      loop = r.LoopCount() - 1;
      local = d;
    }
    progress = static_cast<float>(std::clamp(local / d, 0.0, 1.0));
    // Odd loops run backwards, so a yoyo with an even number of loops ends where it began.
    if (r.loopType == LoopType::Yoyo && loop % 2 == 1) progress = 1.0f - progress;
  } else if (r.loopType == LoopType::Yoyo && r.LoopCount() % 2 == 0) {
    // With no duration there is only the final state, and an even yoyo finishes at its start.
    progress = 0.0f;
  }
  ApplyEased(r, EvaluateEase(r.ease, progress));
}

// Writes the value for eased progress `e`. Each result comes from the stored start and end, not
// from the previous frame, so errors do not add up over a long tween.
void TweenService::ApplyEased(TweenRecord& r, float e) {
  Transform* t = r.transform;
  switch (r.kind) {
    case TweenKind::Move:
      t->SetPosition(Mix(Vec3(r.from), Vec3(r.to), e));
      break;
    case TweenKind::MoveLocal:
      t->SetLocalPosition(Mix(Vec3(r.from), Vec3(r.to), e));
      break;
    case TweenKind::MoveAxis: {
      // The other two axes are read fresh each time, so tweens on different axes of one transform
      // can run together.
      Vec3 p = t->position();
      p[r.axis] = Mix(r.from.x, r.to.x, e);
      t->SetPosition(p);
      break;
    }
    case TweenKind::MoveLocalAxis: {
      Vec3 p = t->localPosition();
      p[r.axis] = Mix(r.from.x, r.to.x, e);
      t->SetLocalPosition(p);
      break;
    }
    case TweenKind::Jump:
    case TweenKind::JumpLocal: {
      // Each hop is a parabola over its share of the eased progress.
      const float hops = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(r.jumpCount);
      const float f = hops - std::floor(hops);
      Vec3 p = Mix(Vec3(r.from), Vec3(r.to), e);
      // 4f(1-f) is 0 at both ends of a hop and 1 in its middle. With 2 jumps of power 3, e = 0.25
      // is halfway through the first hop and lifts by 3; at e = 1 f is 0 and the object lands on
      // its end.
      p.y += r.jumpPower * 4.0f * f * (1.0f - f);
      if (r.kind == TweenKind::Jump) {
        t->SetPosition(p);
      } else {
        t->SetLocalPosition(p);
      }
      break;
    }
    case TweenKind::Scale:
      t->SetLocalScale(Mix(Vec3(r.from), Vec3(r.to), e));
      break;
    case TweenKind::ScaleAxis: {
      Vec3 s = t->localScale();
      s[r.axis] = Mix(r.from.x, r.to.x, e);
      t->SetLocalScale(s);
      break;
    }
    case TweenKind::Rotate:
    case TweenKind::LookAt:
      // At 1 or beyond the stored end is set directly, so the finish is exact and a rotation does
      // not turn past its end.
      t->SetRotation(e >= 1.0f ? r.toRotation : glm::slerp(r.fromRotation, r.toRotation, e));
      break;
    case TweenKind::RotateLocal:
      t->SetLocalRotation(e >= 1.0f ? r.toRotation : glm::slerp(r.fromRotation, r.toRotation, e));
      break;
    case TweenKind::RotateLocalEuler:
      t->SetLocalEulerAngles(Mix(Vec3(r.from), Vec3(r.to), e));
      break;
    case TweenKind::ShakePosition:
    case TweenKind::PunchPosition:
      // The path begins and ends with a zero offset, so the object returns exactly to the position
      // it had at the start.
      t->SetLocalPosition(Vec3(r.from) + PathAt(r.path, e));
      break;
    case TweenKind::PunchScale:
      t->SetLocalScale(Vec3(r.from) + PathAt(r.path, e));
      break;
    case TweenKind::Value:
      if (r.valueKind == TweenValueKind::Alpha) {
        Vec4 c = r.getter();
        c.w = Mix(r.from.w, r.to.w, e);
        r.setter(c);
      } else {
        r.setter(Mix(r.from, r.to, e));
      }
      break;
    case TweenKind::Sequence:
      break;
  }
}

// Moves a sequence to `position`, loop by loop, so every callback on the way
// runs and restart loops rewind their tweens.
bool TweenService::SequenceAdvance(uint32_t index, double position, bool fireCallbacks) {
  TweenRecord& r = At(index);
  const double d = r.duration;
  // A sequence of zero length holds only entries at time 0, and one move there plays them.
  if (d <= 0) return SequenceMove(index, 0.0, fireCallbacks);
  int loop = static_cast<int>(std::floor(position / d));
  double local = position - loop * d;
  if (!r.Endless() && loop >= r.LoopCount()) {
    loop = r.LoopCount() - 1;
    local = d;
  }
  auto forward = [&](int l) { return r.loopType == LoopType::Restart || l % 2 == 0; };
  if (loop - r.loopIndex > kMaxLoopsPerTick) {
    // Far behind (a huge frame or Complete): skip whole loops, keeping the yoyo direction.
    int skip = loop - r.loopIndex - kMaxLoopsPerTick;
    if (r.loopType == LoopType::Yoyo) skip -= skip % 2;
    r.loopIndex += skip;
  }
  if (loop < r.loopIndex) r.loopIndex = loop;  // placed backwards by a yoyo parent
  while (r.loopIndex < loop) {
    const bool wasForward = forward(r.loopIndex);
    // Completes the pass in its own direction, so callbacks and tweens near the border are not
    // missed.
    if (!SequenceMove(index, wasForward ? d : 0.0, fireCallbacks)) return false;
    ++r.loopIndex;
    if (r.loopType == LoopType::Restart) {
      SequenceRewind(index);
    } else if (!wasForward) {
      r.timeline = -1;  // back at the start: callbacks at time 0 run again
    }
  }
  // On a backward pass the place on the timeline is mirrored: 0.5 s into a 2 s loop stands at 1.5.
  return SequenceMove(index, forward(loop) ? local : d - local, fireCallbacks);
}

// Takes the children from the current timeline position to `to` within one pass. Forward runs
// entries in order and backward in reverse, so where two tweens change the same property, the
// earlier one has the last word on the way back.
bool TweenService::SequenceMove(uint32_t index, double to, bool fireCallbacks) {
  TweenRecord& r = At(index);
  const uint32_t generation = r.generation;
  const double from = r.timeline;
  if (to == from) return true;
  const bool forward = to > from;
  const size_t n = r.entries.size();
  for (size_t k = 0; k < n; ++k) {
    const SequenceEntry& e = r.entries[forward ? k : n - 1 - k];
    if (e.tween == kNone) {
      // The interval leaves out its start and includes its end, so consecutive steps run a
      // callback once: one at 1.0 fires in the step 0.9 to 1.0, not in 1.0 to 1.1. Backward passes
      // run none.
      if (forward && fireCallbacks && from < e.start && e.start <= to) {
        if (!Invoke(e.callback, index, generation)) return false;
      }
      continue;
    }
    const TweenRecord& child = At(e.tween);
    if (forward) {
      if (to < e.start) continue;                        // not reached yet
      if (from >= e.end && child.completed) continue;    // already at its end
    } else {
      if (!child.started) continue;                      // never reached
      if (from < e.start) continue;                      // already back at its start
      if (to > e.end && from > e.end) continue;
    }
    // The time is measured from the child's start and may lie outside its span, such as -1 when a
    // backward step jumps over it. ChildGoto clamps it, leaving the child exactly at its start or
    // end.
    if (!ChildGoto(e.tween, to - e.start, forward, fireCallbacks)) return false;
    // Needed besides the result above: a value tween's setter is user code as well, and may kill
    // the sequence without ChildGoto reporting it.
    if (!IsLive(index, generation)) return false;
  }
  r.timeline = to;
  return true;
}

// Puts started children back to their beginnings for the next restart loop, without callbacks. It
// goes last to first: if A moves x from 0 to 1 and B from 1 to 2, undoing B and then A leaves x at
// 0, while the other order would leave 1.
void TweenService::SequenceRewind(uint32_t index) {
  TweenRecord& r = At(index);
  for (size_t k = r.entries.size(); k-- > 0;) {
    const SequenceEntry& e = r.entries[k];
    if (e.tween == kNone) continue;
    TweenRecord& child = At(e.tween);
    // A child that never started has no start values to return to and has changed nothing.
    if (!child.started) continue;
    if (child.IsSequence()) {
      SequenceRewind(e.tween);
      child.loopIndex = 0;
    } else {
      ApplyAt(child, 0.0);
    }
    child.position = 0;
    // Cleared so that the next loop plays the child again and runs its OnComplete once more.
    child.completed = false;
  }
  r.timeline = -1;
}

// Puts a child at `time` seconds after its entry start, its own delay included. With a delay of
// 0.5 and a length of 1, time 0.3 does nothing to a fresh child and 1.5 brings it to its end. The
// child stays alive whatever its autoKill says, since later loops need it.
bool TweenService::ChildGoto(uint32_t index, double time, bool forward, bool fireCallbacks) {
  TweenRecord& r = At(index);
  const uint32_t generation = r.generation;
  double local = time - r.delay;
  if (!r.started) {
    if (local < 0) return true;
    Startup(index);
  }
  const double total = r.TotalDuration();
  local = std::clamp(local, 0.0, total);
  const bool reachesEnd = local >= total - kEndTolerance;
  if (reachesEnd) local = total;
  if (r.IsSequence()) {
    if (!SequenceAdvance(index, local, fireCallbacks)) return false;
  } else {
    ApplyAt(r, local);
  }
  r.position = local;
  if (fireCallbacks && !Invoke(r.onUpdate, index, generation)) return false;
  // OnComplete belongs to arriving at the end going forward, once per pass. Leaving the end clears
  // the flag, so a yoyo or a restart can complete the child again.
  if (forward && reachesEnd && !r.completed) {
    r.completed = true;
    if (fireCallbacks && !Invoke(r.onComplete, index, generation)) return false;
  } else if (!reachesEnd) {
    r.completed = false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Killing and completing

bool TweenService::CompleteInternal(uint32_t index) {
  TweenRecord& r = At(index);
  if (r.completed) return false;
  // Start values and relative ends must be settled before an end position can be applied.
  if (!r.started) Startup(index);
  Place(index, r.TotalDuration(), true, false);
  return true;
}

// Ends a record and its children. State and generation change before any OnKill runs, so a
// callback that tries to kill the same tween again finds nothing. Callers hold a DispatchScope,
// whose end releases the slots queued here.
void TweenService::KillInternal(uint32_t index, bool fireOnKill) {
  TweenRecord& r = At(index);
  if (r.state != SlotState::Live) return;
  r.state = SlotState::Killed;
  r.generation = NextGeneration(r.generation);  // stale from now on
  --(r.IsSequence() ? liveSequences_ : liveTweens_);
  pendingRelease_.push_back(index);
  for (const SequenceEntry& e : r.entries) {
    // Children go first, so their OnKill runs before that of the sequence. The entry list stays
    // intact during the walk because the release is deferred.
    if (e.tween != kNone) KillInternal(e.tween, fireOnKill);
  }
  if (fireOnKill && r.onKill) {
    DispatchScope scope(*this);
    r.onKill();
  }
}

// True when the handle named a live top-level tween, whether or not completing it already ended
// it.
bool TweenService::Kill(TweenHandle handle, bool complete) {
  TweenRecord* r = Find(handle);
  if (!r) return false;
  if (r->parent != kNone) {
    Log::Warning("TweenService: a tween inside a sequence is killed with its sequence; ignored");
    return false;
  }
  DispatchScope scope(*this);
  if (complete) CompleteInternal(handle.index);
  // Completing may have killed the tween through autoKill or its callback; the test keeps OnKill
  // from being asked for twice.
  if (IsLive(handle.index, handle.generation)) KillInternal(handle.index, true);
  return true;
}

int TweenService::KillAll(const Object* target, bool complete) {
  return target ? KillAll(target->id(), complete) : 0;
}

// Matches the target of top-level records only. A sequence is not found through the targets of its
// children.
int TweenService::KillAll(ObjectId target, bool complete) {
  // Generation 0 is the null id, which names no object.
  if (target.generation == 0) return 0;
  DispatchScope scope(*this);
  int killed = 0;
  const size_t count = active_.size();  // tweens started by OnKill callbacks are spared
  for (size_t k = 0; k < count; ++k) {
    const uint32_t index = active_[k];
    TweenRecord& r = At(index);
    if (r.state != SlotState::Live || r.parent != kNone || !r.hasTarget || !(r.target == target)) continue;
    // Saved before completing, since a kill changes the record's generation.
    const uint32_t generation = r.generation;
    if (complete) CompleteInternal(index);
    if (IsLive(index, generation)) KillInternal(index, true);
    ++killed;
  }
  return killed;
}

// Children are not counted: they fall with their sequence, and the total is that of top-level
// records.
int TweenService::KillAll() {
  DispatchScope scope(*this);
  int killed = 0;
  const size_t count = active_.size();
  for (size_t k = 0; k < count; ++k) {
    const uint32_t index = active_[k];
    TweenRecord& r = At(index);
    if (r.state != SlotState::Live || r.parent != kNone) continue;
    KillInternal(index, true);
    ++killed;
  }
  return killed;
}

bool TweenService::Complete(TweenHandle handle) {
  TweenRecord* r = Find(handle);
  if (!r) return false;
  if (r->parent != kNone) {
    Log::Warning("TweenService: a tween inside a sequence completes with its sequence; ignored");
    return false;
  }
  DispatchScope scope(*this);
  return CompleteInternal(handle.index);
}

// Counts only the tweens this call brought to their end; those already complete and kept alive are
// left out.
int TweenService::CompleteAll(const Object* target) {
  if (!target) return 0;
  DispatchScope scope(*this);
  int completed = 0;
  const ObjectId id = target->id();
  const size_t count = active_.size();
  for (size_t k = 0; k < count; ++k) {
    const uint32_t index = active_[k];
    const TweenRecord& r = At(index);
    if (r.state != SlotState::Live || r.parent != kNone || !r.hasTarget || !(r.target == id)) continue;
    if (CompleteInternal(index)) ++completed;
  }
  return completed;
}

// Paused tweens and those still in their delay count as tweening. A finished one kept alive does
// not, nor does one playing inside a sequence.
bool TweenService::IsTweening(const Object* target) const {
  if (!target) return false;
  const ObjectId id = target->id();
  for (uint32_t index : active_) {
    const TweenRecord& r = At(index);
    if (r.state == SlotState::Live && r.parent == kNone && r.hasTarget && r.target == id && !r.completed) return true;
  }
  return false;
}

// Drops all tweens without running callbacks and restores the default ease. The pool and its
// capacities stay as they have grown.
void TweenService::Reset() {
  {
    // The inner block closes this scope before Compact runs: slots must be released first, as
    // Compact removes only free ones. Children are skipped here because their sequence takes them
    // along.
    DispatchScope scope(*this);
    for (uint32_t index : active_) {
      if (At(index).parent == kNone) KillInternal(index, false);
    }
  }
  if (dispatchDepth_ == 0) Compact();  // a tick in progress compacts on its own
  defaultEase_ = Ease::OutQuad;
}

}  // namespace engine
