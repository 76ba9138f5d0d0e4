#include "engine/scene/scene.h"

#include <algorithm>
#include <cassert>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
Scene* g_active = nullptr;

// A stretch of a shared scratch list from `begin` to its end, trimmed back
// when the scope ends (a callback throwing included). Read it by index: a
// nested use may append and move the storage.
template <class T>
class ScratchRegion {
 public:
  explicit ScratchRegion(std::vector<T>& list) : list_(list), begin_(list.size()) {}
  ~ScratchRegion() { list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(begin_), list_.end()); }
  ScratchRegion(const ScratchRegion&) = delete;
  ScratchRegion& operator=(const ScratchRegion&) = delete;
  size_t begin() const { return begin_; }
  size_t end() const { return list_.size(); }

 private:
  std::vector<T>& list_;
  size_t begin_;
};

Scene::SceneLoader& Loader() {
  static Scene::SceneLoader loader;
  return loader;
}
}  // namespace

Scene::Scene() {
  if (!g_active) g_active = this;
  // Delayed destroys come in bursts (a scream crushing every creature in
  // view): room for one from the start, so the first burst in play does not grow them.
  delayedDestroys_.reserve(kDelayedDestroyRoom);
  dueDestroys_.reserve(kDelayedDestroyRoom);
}

Scene::~Scene() {
  Clear(false);
  if (g_active == this) g_active = nullptr;
}

Scene* Scene::Active() { return g_active; }
void Scene::SetActive(Scene* scene) { g_active = scene; }

GameObject* Scene::NewObject(std::string name, Transform* parent) {
  std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
  GameObject* object = owned.get();
  object->sceneIndex_ = objects_.size();
  objects_.push_back(std::move(owned));
  if (parent) {
    assert(parent->gameObject()->scene() == this);
    object->parent_ = parent->gameObject();
    parent->gameObject()->children_.push_back(object);
    object->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
  } else {
    roots_.push_back(object);
  }
  return object;
}

void Scene::AddRoot(GameObject* object, int siblingIndex) {
  if (siblingIndex < 0 || siblingIndex > static_cast<int>(roots_.size())) roots_.push_back(object);
  else roots_.insert(roots_.begin() + siblingIndex, object);
}

void Scene::RemoveRoot(GameObject* object) {
  roots_.erase(std::remove(roots_.begin(), roots_.end(), object), roots_.end());
}

void Scene::RegisterComponent(Component* component) {
  component->order_ = nextOrder_++;
  component->sceneSlot_ = components_.size();
  components_.push_back(component);
}

void Scene::Wake(Component* c) {
  if (constructionDepth_ > 0) {
    pendingWake_.push_back(c);
    return;
  }
  if (c->destroyRequested() || !c->gameObject_->activeInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
  }
  if (c->enabled_ && c->gameObject_->activeInHierarchy() && !c->destroyRequested()) CallEnable(c);
}

void Scene::CallEnable(Component* c) {
  if (c->enabledCallbackState_) return;
  c->enabledCallbackState_ = true;
  if (c->started_) ListPhases(c);
  else unstarted_.push_back({c->id(), c});
  c->OnEnable();
}

void Scene::CallDisable(Component* c) {
  if (!c->enabledCallbackState_) return;
  c->enabledCallbackState_ = false;
  UnlistPhases(c);
  c->OnDisable();
}

void Scene::PhaseList::Add(Component* c) {
  if ((c->listedPhases_ & phase) || (c->idlePhases_ & phase)) return;
  c->listedPhases_ |= phase;
  pending.push_back({c->order_, c});
}

void Scene::PhaseList::Remove(Component* c) {
  if (!(c->listedPhases_ & phase)) return;
  c->listedPhases_ &= static_cast<uint8_t>(~phase);
  for (auto it = pending.begin(); it != pending.end(); ++it) {
    if (it->component == c) {
      pending.erase(it);
      return;
    }
  }
  // Holes keep their order, so the list stays sorted for the search.
  auto it = std::lower_bound(entries.begin(), entries.end(), c->order_,
                             [](const Entry& e, uint64_t order) { return e.order < order; });
  if (it != entries.end() && it->component == c) {
    it->component = nullptr;
    holes = true;
  }
}

void Scene::PhaseList::Settle() {
  if (holes) {
    std::erase_if(entries, [](const Entry& e) { return e.component == nullptr; });
    holes = false;
  }
  if (pending.empty()) return;
  auto byOrder = [](const Entry& a, const Entry& b) { return a.order < b.order; };
  std::sort(pending.begin(), pending.end(), byOrder);
  scratch.clear();
  // A quarter more than needed, in both buffers: a list nearing its peak
  // grows once in a while, not at every new high and not again at the swap.
  const size_t need = entries.size() + pending.size();
  if (scratch.capacity() < need) scratch.reserve(need + need / 4);
  std::merge(entries.begin(), entries.end(), pending.begin(), pending.end(), std::back_inserter(scratch), byOrder);
  entries.swap(scratch);
  pending.clear();
  if (scratch.capacity() < entries.capacity()) {
    scratch.clear();
    scratch.reserve(entries.capacity());
  }
}

void Scene::ListPhases(Component* c) {
  fixedList_.Add(c);
  updateList_.Add(c);
  lateList_.Add(c);
}

void Scene::UnlistPhases(Component* c) {
  fixedList_.Remove(c);
  updateList_.Remove(c);
  lateList_.Remove(c);
}

template <void (Component::*Callback)()>
void Scene::RunPhase(PhaseList& list) {
  list.Settle();
  // Indexes, not iterators: nothing resizes entries while the phase runs.
  for (size_t i = 0; i < list.entries.size(); ++i) {
    Component* c = list.entries[i].component;
    if (!Runs(c)) continue;
    (c->*Callback)();
    // A component destroyed meanwhile (a scene cleared from a callback) has
    // left a hole here: only a listed one is looked at again.
    if (list.entries[i].component == c && (c->idlePhases_ & list.phase)) list.Remove(c);
  }
}

void Scene::EndConstruction() {
  assert(constructionDepth_ > 0);
  if (--constructionDepth_ > 0) return;
  ScratchRegion<Component*> pending(wakeScratch_);
  wakeScratch_.insert(wakeScratch_.end(), pendingWake_.begin(), pendingWake_.end());
  pendingWake_.clear();
  const size_t end = pending.end();
  for (size_t i = pending.begin(); i < end; ++i) {
    Component* c = wakeScratch_[i];
    // A component may have been destroyed by another's Awake; check through its id.
    if (Object::Exists(c->id())) Wake(c);
  }
}

GameObject* Scene::FindByName(GameObject* o, std::string_view name, bool activeOnly) {
  if (o->destroyRequested() || (activeOnly && !o->activeInHierarchy())) return nullptr;
  if (o->name() == name) return o;
  for (GameObject* child : o->children_) {
    if (GameObject* found = FindByName(child, name, activeOnly)) return found;
  }
  return nullptr;
}

GameObject* Scene::Find(std::string_view nameOrPath) const {
  GameObject* found = FindIncludingInactive(nameOrPath);
  if (found && found->activeInHierarchy()) return found;
  if (nameOrPath.find('/') != std::string_view::npos) return nullptr;
  // A name: the first active object with it, at any depth.
  for (GameObject* root : roots_) {
    if (GameObject* match = FindByName(root, nameOrPath, true)) return match;
  }
  return nullptr;
}

GameObject* Scene::FindIncludingInactive(std::string_view nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  const size_t slash = nameOrPath.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (GameObject* root : roots_) {
      if (root->name() != rootName || root->destroyRequested()) continue;
      if (GameObject* found = root->Find(nameOrPath.substr(slash + 1))) return found;
    }
    return nullptr;
  }
  for (GameObject* root : roots_) {
    if (GameObject* match = FindByName(root, nameOrPath, false)) return match;
  }
  return nullptr;
}

void Scene::Destroy(Object* object, float delaySeconds) {
  if (!object || !Object::Exists(object->id())) return;
  if (delaySeconds > 0.0f) {
    delayedDestroys_.push_back({Ref<Object>(object), Time::time() + delaySeconds});
    return;
  }
  if (object->destroyRequested()) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    // Mark the whole subtree so lookups and routines see it as going.
    ScratchRegion<GameObject*> subtree(objectScratch_);
    objectScratch_.push_back(go);
    for (size_t i = subtree.begin(); i < objectScratch_.size(); ++i) {
      GameObject* o = objectScratch_[i];
      o->MarkDestroyRequested();
      o->transform_.NoteWatchers();
      for (GameObject* child : o->children_) objectScratch_.push_back(child);
    }
  } else {
    auto* component = static_cast<Component*>(object);
    component->MarkDestroyRequested();
    if (component->gameObject_) component->gameObject_->transform_.NoteWatchers();
    assert(dynamic_cast<Component*>(object) && "only scene objects and components can be destroyed");
  }
  destroyQueue_.push_back(Ref<Object>(object));
}

void Scene::DestroyComponentNow(Component* c) {
  GameObject* owner = c->gameObject_;
  CallDisable(c);
  if (c->awoken_) c->OnDestroy();
  if (c->sceneSlot_ < components_.size() && components_[c->sceneSlot_] == c) {
    components_[c->sceneSlot_] = nullptr;
    componentsDirty_ = true;
  }
  auto& list = owner->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
}

void Scene::DestroyNow(GameObject* object) {
  // Detach first so the object vanishes from the tree before callbacks run.
  if (object->parent_) {
    auto& list = object->parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
    object->parent_ = nullptr;
  } else {
    RemoveRoot(object);
  }
  // The subtree, parents first, and the ids to find its objects by once the callbacks ran.
  ScratchRegion<GameObject*> subtree(objectScratch_);
  ScratchRegion<ObjectId> ids(idScratch_);
  objectScratch_.push_back(object);
  for (size_t i = subtree.begin(); i < objectScratch_.size(); ++i) {
    for (GameObject* child : objectScratch_[i]->children_) objectScratch_.push_back(child);
  }
  const size_t first = subtree.begin(), last = subtree.end();
  for (size_t i = first; i < last; ++i) idScratch_.push_back(objectScratch_[i]->id());
  for (size_t i = first; i < last; ++i) {
    GameObject* o = objectScratch_[i];
    o->MarkDestroyRequested();
    for (auto& c : o->components_) {
      c->MarkDestroyRequested();
      CallDisable(c.get());
    }
  }
  for (size_t i = first; i < last; ++i) {
    GameObject* o = objectScratch_[i];
    for (auto& c : o->components_) {
      if (c->awoken_) c->OnDestroy();
      if (c->sceneSlot_ < components_.size() && components_[c->sceneSlot_] == c.get()) {
        components_[c->sceneSlot_] = nullptr;
        componentsDirty_ = true;
      }
    }
  }
  // Children before parents; swap-remove from the object table.
  for (size_t i = ids.end(); i-- > ids.begin();) {
    auto* o = static_cast<GameObject*>(Object::Resolve(idScratch_[i]));
    if (!o) continue;
    const size_t index = o->sceneIndex_;
    assert(index < objects_.size() && objects_[index].get() == o);
    if (index != objects_.size() - 1) {
      std::swap(objects_[index], objects_.back());
      objects_[index]->sceneIndex_ = index;
    }
    objects_.pop_back();
  }
}

void Scene::FlushDestroyed() {
  while (!destroyQueue_.empty()) {
    // Callbacks of these may queue more: those wait for the next round.
    ScratchRegion<Ref<Object>> queue(destroyScratch_);
    destroyScratch_.insert(destroyScratch_.end(), destroyQueue_.begin(), destroyQueue_.end());
    destroyQueue_.clear();
    const size_t end = queue.end();
    for (size_t i = queue.begin(); i < end; ++i) {
      Object* object = destroyScratch_[i].Get();
      if (!object) continue;
      if (auto* go = dynamic_cast<GameObject*>(object)) DestroyNow(go);
      else if (auto* c = dynamic_cast<Component*>(object)) DestroyComponentNow(c);
    }
  }
  if (componentsDirty_) {
    size_t out = 0;
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i];
      if (!c) continue;
      c->sceneSlot_ = out;
      components_[out++] = c;
    }
    components_.resize(out);
    componentsDirty_ = false;
  }
}

void Scene::SetSceneLoader(SceneLoader loader) { Loader() = std::move(loader); }

void Scene::LoadScene(std::string name) { pendingLoad_ = std::move(name); }


bool Scene::Runs(const Component* c) {
  return c && c->started_ && c->isActiveAndEnabled() && !c->gameObject()->destroyRequested();
}

void Scene::RunStarts() {
  // Indexes: a Start may add components, which start in this pass too.
  size_t kept = 0;
  for (size_t i = 0; i < unstarted_.size(); ++i) {
    const Unstarted entry = unstarted_[i];
    if (!Object::Exists(entry.id) || entry.component->started_) continue;
    Component* c = entry.component;
    // Disabled again before its start: enabling it queues it anew.
    if (!c->enabledCallbackState_) continue;
    if (!c->awoken_ || !c->isActiveAndEnabled()) {
      unstarted_[kept++] = entry;
      continue;
    }
    c->started_ = true;
    // Listed before Start runs, so a Start that disables its component unlists it again.
    if (c->enabledCallbackState_) ListPhases(c);
    c->Start();
  }
  unstarted_.resize(kept);
}

void Scene::RunFixedUpdate() { RunPhase<&Component::FixedUpdate>(fixedList_); }
void Scene::RunUpdate() { RunPhase<&Component::Update>(updateList_); }
void Scene::RunLateUpdate() { RunPhase<&Component::LateUpdate>(lateList_); }

void Scene::EndFrame() {
  if (!delayedDestroys_.empty()) {
    const double now = Time::time();
    // In the order they were asked for; those not due keep theirs.
    dueDestroys_.clear();
    size_t kept = 0;
    for (size_t i = 0; i < delayedDestroys_.size(); ++i) {
      const DelayedDestroy& d = delayedDestroys_[i];
      if (d.dueTime > now + Time::kEpsilon) delayedDestroys_[kept++] = d;
      else dueDestroys_.push_back(d);
    }
    delayedDestroys_.resize(kept);
    for (const DelayedDestroy& d : dueDestroys_) Destroy(d.target.Get());
    dueDestroys_.clear();
  }
  FlushDestroyed();
  if (!pendingLoad_.empty()) {
    std::string name;
    name.swap(pendingLoad_);
    Clear(true);
    sceneName_ = name;
    if (!Loader()) {
      Log::Error("[Scene] No scene loader; cannot load '" + name + "'");
    } else if (!Loader()(*this, name)) {
      Log::Error("[Scene] Could not load scene '" + name + "'");
    }
  }
}

void Scene::Clear(bool keepPersistent) {
  delayedDestroys_.clear();
  const std::vector<GameObject*> roots(roots_.begin(), roots_.end());
  for (GameObject* root : roots) {
    if (keepPersistent && root->persistent_) continue;
    Destroy(root);
  }
  FlushDestroyed();
}

void Destroy(Object* object, float delaySeconds) {
  if (!object) return;
  Scene* scene = nullptr;
  if (auto* go = dynamic_cast<GameObject*>(object)) scene = go->scene();
  else if (auto* c = dynamic_cast<Component*>(object)) scene = c->gameObject() ? c->gameObject()->scene() : nullptr;
  if (!scene) scene = Scene::Active();
  if (scene) scene->Destroy(object, delaySeconds);
}

}  // namespace engine
