// Component: behaviour attached to a scene object. The scene calls the
// callbacks below in the frame order of the engine loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/object_blocks.h"

namespace engine {

class GameObject;
class Transform;
class Collider;

class Component : public Object {
 public:
  DD_OBJECT_BLOCKS
  Component() = default;
  ~Component() override = default;

  GameObject* gameObject() const { return gameObject_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on an object active in the hierarchy, and not being destroyed.
  bool isActiveAndEnabled() const;
  bool KeepsRoutinesAlive() const override;
  // Watches its object too: the answer above reads the object's state.
  bool WatchLiveness() override;

  // The component's type name as registered (templates, logs); a readable default otherwise.
  virtual std::string TypeName() const;
  // A class name without namespaces, for logs and generated object names.
  static std::string ShortTypeName(const std::type_info& type);

  // Convenience lookups on the owning object.
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Callbacks. Awake runs once when the object is first active (after a template's
  // fields are set); Start runs before the first update of an enabled component.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The empty defaults note that the class has nothing to do in that phase,
  // so the scene drops it from the phase's list after the first call.
  virtual void Update() { idlePhases_ |= kUpdatePhase; }
  virtual void FixedUpdate() { idlePhases_ |= kFixedPhase; }
  virtual void LateUpdate() { idlePhases_ |= kLatePhase; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCallbackState_ = false;  // whether OnEnable ran without a matching OnDisable
  size_t sceneSlot_ = 0;
  // Phase lists: creation order, the phases this component is listed in, and
  // the phases its class leaves empty.
  static constexpr uint8_t kFixedPhase = 1, kUpdatePhase = 2, kLatePhase = 4;
  uint64_t order_ = 0;
  uint8_t listedPhases_ = 0;
  uint8_t idlePhases_ = 0;
};

}  // namespace engine
