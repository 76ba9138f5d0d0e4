/*
 * Maintains the scene tree and the cached activeInHierarchy_ of each node, which is true when the
 * node and its ancestors are all active. SetActive and SetParentInternal both end in
 * UpdateActiveInHierarchy, which carries a change to the node's components first and then down to
 * its children. Components are owned here, while parent and child links are plain pointers and
 * parentless objects are listed by the scene.
 */
#include "engine/scene/game_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/scene/scene.h"

namespace engine {

GameObject* GameObject::Create(std::string name, Transform* parent) {
  Scene* scene = parent ? parent->gameObject()->scene() : Scene::Active();
  if (!scene) {
    // Objects need a home; a scene made on demand keeps stray callers working.
    static Scene* fallback = nullptr;
    if (!fallback) {
      Log::Warning("[Scene] No active scene; creating a default one");
      fallback = new Scene();
    }
    Scene::SetActive(fallback);
    scene = fallback;
  }
  return scene->NewObject(std::move(name), parent);
}

GameObject* GameObject::Create(Scene& scene, std::string name, Transform* parent) {
  return scene.NewObject(std::move(name), parent);
}

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), transform_(this) {
  SetName(std::move(name));
}

// Popping one by one fixes the order, which the vector's own destructor would leave unspecified.
GameObject::~GameObject() {
  // Components go first and in reverse order of creation.
  while (!components_.empty()) components_.pop_back();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_;
  // Descendants depend on this node only through this value, so an unchanged result ends the walk.
  // SetActive(true) under an inactive parent stores the flag and stops here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  if (!now) NoteLivenessLost();
  transform_.NoteWatchers();
  // Callbacks may add components; iterate by index over a stable snapshot size.
  const size_t count = components_.size();
  // A component added by a callback lies past the snapshot and is woken by Attach instead; the
  // second bound covers a list that shrank.
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyRequested()) continue;
    if (now) scene_->Wake(c);
    else scene_->CallDisable(c);
  }
  // Over a snapshot of the children (callbacks may move them), kept in the
  // scene's scratch list: nested walks append past it and trim back.
  std::vector<GameObject*>& scratch = scene_->objectScratch_;
  const size_t begin = scratch.size();
  scratch.insert(scratch.end(), children_.begin(), children_.end());
  const size_t end = scratch.size();
  struct Trim {
    std::vector<GameObject*>& list;
    size_t size;
    ~Trim() { list.resize(size); }
  } trim{scratch, begin};
  for (size_t i = begin; i < end; ++i) {
    // Read by index, because a nested walk can grow the scratch list and move its storage.
    GameObject* child = scratch[i];
    // A child that a callback moved away got its state from SetParentInternal. The field is passed
    // rather than `now`, since a callback may have toggled this object again.
    if (child->parent_ == this) child->UpdateActiveInHierarchy(activeInHierarchy_);
  }
}

void GameObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (GameObject* child : children_) child->SetLayerRecursively(layer);
}

void GameObject::DontDestroyOnLoad() {
  GameObject* root = this;
  while (root->parent_) root = root->parent_;
  root->persistent_ = true;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  assert(c && !c->gameObject_);
  c->gameObject_ = this;
  components_.push_back(std::move(component));
  // The back pointer and the list entry are set first, because Wake can run callbacks that use
  // them.
  scene_->RegisterComponent(c);
  if (activeInHierarchy_) scene_->Wake(c);
}

void GameObject::SetParentInternal(GameObject* newParent, int siblingIndex) {
  transform_.Changed();
  if (parent_) {
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  } else {
    scene_->RemoveRoot(this);
  }
  parent_ = newParent;
  if (newParent) {
    auto& list = newParent->children_;
    // The index counts after removal from the old list: moving A to 2 in A, B, C gives B, C, A. A
    // negative or too large index appends.
    if (siblingIndex < 0 || siblingIndex > static_cast<int>(list.size())) list.push_back(this);
    else list.insert(list.begin() + siblingIndex, this);
  } else {
    scene_->AddRoot(this, siblingIndex);
  }
  UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : true);
}

// Takes the first live child matching each segment and never backtracks to a later sibling of the
// same name. Empty segments are skipped, so "a//b" equals "a/b", and a path without segments gives
// null.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (segment.empty()) continue;
    const GameObject* next = nullptr;
    for (const GameObject* child : current->children_) {
      if (child->name() == segment && !child->destroyRequested()) {
        next = child;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return current == this ? nullptr : const_cast<GameObject*>(current);
}

std::string GameObject::Path() const {
  std::string path = name();
  for (const GameObject* p = parent_; p; p = p->parent_) path = p->name() + "/" + path;
  return path;
}

}  // namespace engine
