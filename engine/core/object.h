// Object and Ref: the base of everything that lives in the scene (objects,
// components, assets) and the generation-checked weak handle to it. A Ref
// never dangles: once its object is gone it reads as empty.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct ObjectId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never handed out, so a default id is "no object"
  bool operator==(const ObjectId&) const = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId id() const { return id_; }
  const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  // True once destruction has been requested (the object still exists until
  // the end of the frame).
  bool destroyRequested() const { return destroyRequested_; }

  // Whether routines owned by this object may keep running. Scene objects
  // answer with their activity, so a routine stops when its owner is hidden.
  virtual bool KeepsRoutinesAlive() const { return !destroyRequested_; }

  // Asks that this object's losing its liveness (destroyed, going, or for a
  // scene object deactivated) be counted in LivenessEpoch(), so a scheduler
  // holding its routines can skip reading it every frame while the count
  // stands still. False when KeepsRoutinesAlive reads state the count cannot
  // see: then the owner is read every frame. An override of
  // KeepsRoutinesAlive that reads other state must answer false here.
  virtual bool WatchLiveness() { return false; }
  // Moves on whenever a watched object stops keeping routines alive.
  static uint64_t LivenessEpoch() { return livenessEpoch_; }

  // Is the object with this id still alive?
  static bool Exists(ObjectId id);
  static Object* Resolve(ObjectId id);
  static size_t LiveCount();

 protected:
  void MarkDestroyRequested() {
    destroyRequested_ = true;
    NoteLivenessLost();
  }
  void NoteLivenessLost() {
    if (livenessWatched_) ++livenessEpoch_;
  }
  void SetLivenessWatched() { livenessWatched_ = true; }

 private:
  ObjectId id_;
  std::string name_;
  bool destroyRequested_ = false;
  bool livenessWatched_ = false;
  // Starts above the zero a scheduler entry holds before its owner was ever read.
  static inline uint64_t livenessEpoch_ = 1;
};

// Weak, typed handle. Copyable, cheap; Get() is null once the object is gone.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) : ptr_(object), id_(object ? object->id() : ObjectId{}) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const { return ptr_ && Object::Exists(id_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  // Still exists and not scheduled for destruction.
  bool Alive() const {
    T* p = Get();
    return p && !p->destroyRequested();
  }
  void Reset() {
    ptr_ = nullptr;
    id_ = {};
  }
  ObjectId id() const { return id_; }

  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  ObjectId id_;
};

}  // namespace engine
