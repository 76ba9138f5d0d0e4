// TweenService: every tween of the game (moves, jumps, scales, rotations,
// shakes, punches, colours and plain numbers), their sequences and loops.
// The frame loop calls Tick once per frame, after routines. Tweens live in
// preallocated pools and are reached through generation-checked handles, so a
// steady-state tick allocates nothing and stale handles are harmless. A tween
// whose target object no longer exists dies silently at the next tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_handle.h"

namespace engine {

class Transform;
struct TweenRecord;

class TweenService {
 public:
  // The process-wide service the handles talk to.
  static TweenService& Main();

  TweenService();
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  // Preallocates room for this many live tweens and sequences. Going beyond
  // grows the pools with one warning instead of failing.
  void SetCapacity(int tweens, int sequences);
  int tweenCapacity() const { return tweenCapacity_; }
  int sequenceCapacity() const { return sequenceCapacity_; }

  // The ease new tweens start with (OutQuad unless changed).
  void SetDefaultEase(Ease ease) { defaultEase_ = ease; }
  Ease defaultEase() const { return defaultEase_; }

  // Advances every playing tween: scaled time by default, unscaled time for
  // tweens set with SetUpdate(true). Tweens created during the tick (from a
  // callback) start with the next one.
  void Tick(float deltaTime, float unscaledDeltaTime);

  // Transform tweens. Their target is the transform's GameObject. Start values
  // are read when the tween starts (after its delay), so appended moves chain.
  TweenHandle Move(Transform& transform, const Vec3& worldEnd, float duration);
  TweenHandle MoveLocal(Transform& transform, const Vec3& localEnd, float duration);
  // axis: 0 = x, 1 = y, 2 = z.
  TweenHandle MoveAxis(Transform& transform, int axis, float worldEnd, float duration);
  TweenHandle MoveLocalAxis(Transform& transform, int axis, float localEnd, float duration);
  TweenHandle MoveX(Transform& t, float end, float duration) { return MoveAxis(t, 0, end, duration); }
  TweenHandle MoveY(Transform& t, float end, float duration) { return MoveAxis(t, 1, end, duration); }
  TweenHandle MoveZ(Transform& t, float end, float duration) { return MoveAxis(t, 2, end, duration); }
  TweenHandle MoveLocalX(Transform& t, float end, float duration) { return MoveLocalAxis(t, 0, end, duration); }
  TweenHandle MoveLocalY(Transform& t, float end, float duration) { return MoveLocalAxis(t, 1, end, duration); }
  TweenHandle MoveLocalZ(Transform& t, float end, float duration) { return MoveLocalAxis(t, 2, end, duration); }
  // Arcs to the end position in `jumpCount` hops of height `jumpPower` above the straight line.
  TweenHandle Jump(Transform& transform, const Vec3& worldEnd, float jumpPower, int jumpCount, float duration);
  TweenHandle JumpLocal(Transform& transform, const Vec3& localEnd, float jumpPower, int jumpCount, float duration);

  TweenHandle Scale(Transform& transform, float uniformEnd, float duration);
  TweenHandle Scale(Transform& transform, const Vec3& end, float duration);
  TweenHandle ScaleAxis(Transform& transform, int axis, float end, float duration);
  TweenHandle ScaleX(Transform& t, float end, float duration) { return ScaleAxis(t, 0, end, duration); }
  TweenHandle ScaleY(Transform& t, float end, float duration) { return ScaleAxis(t, 1, end, duration); }
  TweenHandle ScaleZ(Transform& t, float end, float duration) { return ScaleAxis(t, 2, end, duration); }

  // To a rotation, the shortest way.
  TweenHandle Rotate(Transform& transform, const Quat& worldEnd, float duration);
  TweenHandle RotateLocal(Transform& transform, const Quat& localEnd, float duration);
  // To local Euler angles (degrees).
  TweenHandle RotateLocalEuler(Transform& transform, const Vec3& eulerEnd, float duration,
                               RotateMode mode = RotateMode::Fast);
  // Turns the forward axis towards a world point.
  TweenHandle LookAt(Transform& transform, const Vec3& worldPoint, float duration, const Vec3& up = math::kUp);

  // Shakes the local position and returns to it at the end. strength is the
  // largest offset per axis (a 0 component locks that axis); vibrato is the
  // number of direction changes per second; randomness (0..180 degrees) how far
  // each new direction may stray from the reverse of the last; fadeOut shrinks
  // the offsets towards the end. Linear unless an ease is set.
  TweenHandle ShakePosition(Transform& transform, float duration, float strength = 1.0f, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);
  TweenHandle ShakePosition(Transform& transform, float duration, const Vec3& strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);
  // Pushes the local scale (position) by `punch` and springs back to the
  // original; elasticity 0..1 is how far each swing passes the original.
  TweenHandle PunchScale(Transform& transform, const Vec3& punch, float duration, int vibrato = 10,
                         float elasticity = 1.0f);
  TweenHandle PunchPosition(Transform& transform, const Vec3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);

  // Values through a getter and a setter, optionally on behalf of a target object
  // (a component, a material): the tween then dies with the target.
  TweenHandle To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  TweenHandle To(std::function<Vec3()> getter, std::function<void(const Vec3&)> setter, const Vec3& end,
                 float duration);
  TweenHandle To(std::function<Color()> getter, std::function<void(const Color&)> setter, const Color& end,
                 float duration);
  TweenHandle To(const Object* target, std::function<float()> getter, std::function<void(float)> setter, float end,
                 float duration);
  TweenHandle To(const Object* target, std::function<Vec3()> getter, std::function<void(const Vec3&)> setter,
                 const Vec3& end, float duration);
  // Colour of, say, a material property: ColorTo(material, [m]{ return m->GetColor("_Color"); }, ...).
  TweenHandle ColorTo(const Object* target, std::function<Color()> getter, std::function<void(const Color&)> setter,
                      const Color& end, float duration);
  // A colour field tweened in place (a light's or a renderer's tint): nothing
  // to wrap, so starting one takes no heap. The field must outlive the tween,
  // as it does when it belongs to `target`.
  TweenHandle ColorTo(const Object* target, Color* field, const Color& end, float duration);
  // Alpha only; the other channels are read fresh every frame, so a colour
  // tween may run alongside.
  TweenHandle FadeTo(const Object* target, std::function<Color()> getter, std::function<void(const Color&)> setter,
                     float endAlpha, float duration);

  SequenceHandle CreateSequence();

  // Killing never fires OnComplete unless complete is true (then it jumps to
  // the end first). Tweens inside a sequence cannot be killed on their own.
  bool Kill(TweenHandle handle, bool complete = false);
  // Kills every tween and sequence whose target is `target`; returns how many.
  int KillAll(const Object* target, bool complete = false);
  int KillAll(ObjectId target, bool complete = false);
  // Kills everything (OnKill fires).
  int KillAll();
  // Jumps to the end and fires OnComplete; false when already complete or stale.
  bool Complete(TweenHandle handle);
  int CompleteAll(const Object* target);
  bool IsTweening(const Object* target) const;

  // Live tweens and sequences (a sequence's tweens count as tweens).
  int activeTweenCount() const { return liveTweens_; }
  int activeSequenceCount() const { return liveSequences_; }

  // Kills everything silently (no callbacks) and restores the default ease;
  // capacity is kept. For tests and scene resets.
  void Reset();

 private:
  friend class TweenHandle;
  friend class SequenceHandle;
  static constexpr uint32_t kNone = 0xffffffffu;

  TweenRecord& At(uint32_t index) const;
  // The live record of a handle, or null when the handle is stale.
  TweenRecord* Find(TweenHandle handle) const;
  bool IsLive(uint32_t index, uint32_t generation) const;

  uint32_t Allocate(bool sequence);
  void EnsureSlots(size_t count);
  TweenHandle StartTransformTween(Transform& transform, int kind, float duration);
  TweenHandle StartValueTween(const Object* target, int valueKind, std::function<Vec4()> getter,
                              std::function<void(const Vec4&)> setter, const Vec4& end, float duration);
  TweenHandle Handle(uint32_t index) const;

  void Advance(uint32_t index, double deltaSeconds);
  void Startup(uint32_t index);
  bool Place(uint32_t index, double position, bool forceComplete, bool fireCallbacks);
  void ApplyAt(TweenRecord& record, double position);
  void ApplyEased(TweenRecord& record, float eased);
  bool SequenceAdvance(uint32_t index, double position, bool fireCallbacks);
  bool SequenceMove(uint32_t index, double timelineTime, bool fireCallbacks);
  void SequenceRewind(uint32_t index);
  bool ChildGoto(uint32_t index, double time, bool forward, bool fireCallbacks);
  bool TargetsAlive(const TweenRecord& record) const;
  bool CompleteInternal(uint32_t index);
  void KillInternal(uint32_t index, bool fireOnKill);
  void Release(uint32_t index);
  void FlushReleases();
  void Compact();
  bool Invoke(const std::function<void()>& callback, uint32_t index, uint32_t generation);
  void AddToSequence(SequenceHandle sequence, double at, TweenHandle tween, std::function<void()> callback,
                     bool join);

  // Ticks, kills and completions may nest (a callback kills another tween):
  // records are released only once the outermost call returns.
  struct DispatchScope {
    explicit DispatchScope(TweenService& s) : service(s) { ++service.dispatchDepth_; }
    ~DispatchScope();
    TweenService& service;
  };

  std::vector<std::unique_ptr<TweenRecord[]>> chunks_;
  size_t slotCount_ = 0;
  std::vector<uint32_t> freeSlots_;
  // Free slots whose entry list kept its room from an earlier sequence: the
  // next sequence takes one of these, so building it allocates nothing.
  std::vector<uint32_t> freeSequenceSlots_;
  // Path storage of released shakes and punches, for the next one.
  static constexpr size_t kSparePaths = 192;
  std::vector<std::vector<Vec3>> sparePaths_;
  void TakeSparePath(TweenRecord& r);
  std::vector<uint32_t> active_;          // top-level and nested, in creation order
  std::vector<uint32_t> pendingRelease_;  // killed during a dispatch
  int tweenCapacity_ = 0;
  int sequenceCapacity_ = 0;
  int liveTweens_ = 0;
  int liveSequences_ = 0;
  int dispatchDepth_ = 0;
  bool ticking_ = false;
  uint32_t tickSerial_ = 0;
  Ease defaultEase_ = Ease::OutQuad;
};

}  // namespace engine
