// GameObject: a named node of the scene tree with a transform, an activity
// flag, a layer and its components.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/object_blocks.h"
#include "engine/scene/component.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

class GameObject : public Object {
 public:
  DD_OBJECT_BLOCKS
  // Creates an object in the active scene (or `scene`), as a root or under `parent`.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  static GameObject* Create(Scene& scene, std::string name, Transform* parent = nullptr);

  ~GameObject() override;

  Scene* scene() const { return scene_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool KeepsRoutinesAlive() const override { return activeInHierarchy_ && !destroyRequested(); }
  bool WatchLiveness() override {
    SetLivenessWatched();
    return true;
  }

  int layer() const { return layer_; }
  void SetLayer(int layer) {
    layer_ = layer;
    transform_.NoteWatchers();
  }
  void SetLayerRecursively(int layer);

  // Survives LoadScene (applies to the root of this object's tree).
  void DontDestroyOnLoad();
  bool persistent() const { return persistent_; }

  // Components. AddComponent runs Awake/OnEnable at once when the object is active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  Component* AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    Attach(std::move(component));
    return raw;
  }
  using ComponentList = std::vector<std::unique_ptr<Component>, object_blocks::Allocator<std::unique_ptr<Component>>>;
  using ChildList = ObjectList;
  const ComponentList& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (c->destroyRequested()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_) {
      if (c->destroyRequested()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
  }
  // Depth first, this object included. Inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (GameObject* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  // This object, then its parents.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  // Room for this many components and children, so building a known tree
  // (a template) grows each list once instead of step by step.
  void Reserve(size_t components, size_t children) {
    components_.reserve(components);
    children_.reserve(children);
  }

  // Hierarchy.
  GameObject* parent() const { return parent_; }
  const ChildList& children() const { return children_; }
  // Child by path ("anchor/default"), inactive children included.
  GameObject* Find(std::string_view path) const;
  std::string Path() const;

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  GameObject(Scene& scene, std::string name);
  void Attach(std::unique_ptr<Component> component);
  void UpdateActiveInHierarchy(bool parentActive);
  void SetParentInternal(GameObject* parent, int siblingIndex = -1);

  // First, so they sit in the tail of Object beside destroyRequested: the
  // per-frame checks of a phase or a sinking tile read one line of the object.
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Scene* scene_;
  Transform transform_;
  GameObject* parent_ = nullptr;
  ChildList children_;
  ComponentList components_;
  bool persistent_ = false;
  int layer_ = 0;
  size_t sceneIndex_ = 0;
};

template <class T>
T* Component::GetComponent() const {
  return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

}  // namespace engine
