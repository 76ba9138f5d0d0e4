// Transform: position, rotation and scale of a scene object relative to its
// parent, with the world-space views the game reads and writes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/object_blocks.h"

namespace engine {

class GameObject;
// A list of objects (children, a scene's roots) whose room comes from the
// scene's block lists, so building and dropping objects reuses it.
using ObjectList = std::vector<GameObject*, object_blocks::Allocator<GameObject*>>;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;
  // worldPositionStays keeps the world placement; otherwise the local values are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const;
  Transform* GetChild(int index) const;
  // Child by path ("anchor/default"), inactive children included; null when absent.
  Transform* Find(std::string_view path) const;
  void SetAsLastSibling();
  void SetAsFirstSibling();
  void SetSiblingIndex(int index);
  int GetSiblingIndex() const;

  const Vec3& localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Changed();
  }
  const Quat& localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    Changed();
  }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Changed();
  }
  Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(math::Euler(degrees)); }

  Vec3 position() const;
  void SetPosition(const Vec3& worldPosition);
  Quat rotation() const;
  void SetRotation(const Quat& worldRotation);
  Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(math::Euler(degrees)); }
  // Approximate world scale (exact without rotated, non-uniformly scaled parents).
  Vec3 lossyScale() const;
  void SetPositionAndRotation(const Vec3& p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vec3 forward() const { return rotation() * math::kForward; }
  Vec3 right() const { return rotation() * math::kRight; }
  Vec3 up() const { return rotation() * math::kUp; }
  void SetForward(const Vec3& f) { SetRotation(math::LookRotation(f)); }

  // Cached: recomputed (one multiply with the parent's) only after this
  // transform or one above it changed.
  const Mat4& localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }

  void Translate(const Vec3& delta) { SetPosition(position() + delta); }
  // Rotates by Euler degrees about the local axes.
  void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(localRotation_ * math::Euler(eulerDegrees)); }
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& worldTarget, const Vec3& worldUp = math::kUp);

  bool IsChildOf(const Transform* other) const;

  // Differs from any earlier reading once the world matrix may have changed
  // since that reading, if the matrix was computed (localToWorldMatrix) when
  // it was read: a cache of something derived from the world pose compares
  // this one number instead of walking the parent chain.
  uint32_t worldStamp() const { return worldStamp_; }
  // Whether the world matrix is computed and up to date (its ancestors' too).
  bool worldMatrixCurrent() const { return !worldDirty_; }

  // Grows with every change of any transform or of the hierarchy, so caches of
  // world placements (the physics queries) can tell whether anything moved.
  static uint64_t changeCount() { return changeCount_; }
  static void NoteChange() { ++changeCount_; }

  // Watchers (the physics world's colliders on this object) hear of what may
  // change their view of it: this world matrix going stale, the object's
  // layer, activity or destroy request, a component enabled or disabled. A
  // noted transform waits in one list until the watcher takes it, so the
  // watcher looks only at what changed instead of at everything it holds.
  // What changed: the world placement, or something of the object itself.
  static constexpr uint8_t kNotePlace = 1, kNoteObject = 2;
  int32_t watchHead() const { return watchHead_; }
  void SetWatchHead(int32_t head) { watchHead_ = head; }
  void NoteWatchers(uint8_t what = kNoteObject) {
    if (watchHead_ < 0) return;
    if (!watchNotes_) Note();
    watchNotes_ |= what;
  }
  // Moves the noted transforms into `out` (their storage swapped, so neither
  // list allocates once grown), what changed of each into `what`, and clears their marks.
  static void TakeNoted(std::vector<Transform*>& out, std::vector<uint8_t>& what);

 private:
  friend class GameObject;
  // A local value or the parent changed: this world matrix and every one below it is stale.
  void Changed() {
    ++changeCount_;
    if (!worldDirty_) MarkWorldDirty();
    else ++worldStamp_;
  }
  // Marks this subtree stale. A stale transform's descendants are always stale
  // too, so the walk stops at the first one already marked.
  void MarkWorldDirty();
  void Note();
  static inline uint64_t changeCount_ = 0;
  static std::vector<Transform*>& Noted();
  static ObjectList& Siblings(GameObject* object);
  // What a watcher's refresh reads first (the stamp, the marks, the local
  // values) sits ahead of the matrix, so a moved transform costs it fewer lines.
  GameObject* owner_;
  uint32_t worldStamp_ = 0;
  int32_t watchHead_ = -1;
  mutable bool worldDirty_ = true;
  uint8_t watchNotes_ = 0;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
};

}  // namespace engine
