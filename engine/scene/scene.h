// Scene: owns every scene object, runs the component callbacks phase by
// phase, finds objects and components, and destroys objects at the end of a
// frame so nothing disappears under an iteration.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/game_object.h"

namespace engine {

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene new objects go to. The first scene constructed becomes active.
  static Scene* Active();
  static void SetActive(Scene* scene);

  // Objects.
  const ObjectList& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }
  // An active object by name (any depth), or by path from a root ("UI/Root/Login").
  GameObject* Find(std::string_view nameOrPath) const;
  // Like Find, inactive objects included.
  GameObject* FindIncludingInactive(std::string_view nameOrPath) const;

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_) {
      if (!c || c->destroyRequested()) continue;
      if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    FindObjectsOfType(out, includeInactive);
    return out;
  }
  // The same into `out` (cleared first), so a caller's own buffer keeps its room.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
    out.clear();
    for (Component* c : components_) {
      if (!c || c->destroyRequested()) continue;
      if (!includeInactive && !c->gameObject()->activeInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
  }

  // Destruction is deferred to the end of the frame and idempotent.
  void Destroy(Object* object, float delaySeconds = 0.0f);

  // Template instantiation builds a whole tree, sets fields, then wakes it:
  // between Begin and End, Awake/OnEnable of new components wait.
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();

  // Scene loading by name: the loader for a name fills the scene. Runs at the end
  // of the frame; objects marked persistent survive.
  using SceneLoader = std::function<bool(Scene&, const std::string&)>;
  static void SetSceneLoader(SceneLoader loader);
  void LoadScene(std::string name);
  const std::string& currentSceneName() const { return sceneName_; }

  // Frame phases, called by the engine loop.
  void RunStarts();
  void RunFixedUpdate();
  void RunUpdate();
  void RunLateUpdate();
  // Delayed destroys that fell due, deferred destroys, then a pending scene load.
  void EndFrame();

  // Destroys everything now (tests, shutdown).
  void Clear(bool keepPersistent = false);

  // Every live component, in creation order (entries may be null until compacted).
  const std::vector<Component*>& components() const { return components_; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  GameObject* NewObject(std::string name, Transform* parent);
  // Depth first, parents before children, in sibling order.
  static GameObject* FindByName(GameObject* object, std::string_view name, bool activeOnly);
  void RegisterComponent(Component* component);
  void Wake(Component* component);
  void CallEnable(Component* component);
  void CallDisable(Component* component);
  void DestroyNow(GameObject* object);
  void DestroyComponentNow(Component* component);
  void FlushDestroyed();
  static bool Runs(const Component* component);

  // The components one frame phase calls, in creation order: those started
  // and enabled on an active object. Additions wait in `pending` and removals
  // leave holes until the next Settle, so a phase can change its own list
  // while it runs.
  struct PhaseList {
    struct Entry {
      uint64_t order;
      Component* component;
    };
    explicit PhaseList(uint8_t listPhase) : phase(listPhase) {}
    uint8_t phase;
    std::vector<Entry> entries, pending, scratch;
    bool holes = false;
    void Add(Component* c);
    void Remove(Component* c);
    void Settle();
  };
  // Lists c in (or drops it from) every phase list, from its current state.
  void ListPhases(Component* c);
  void UnlistPhases(Component* c);
  template <void (Component::*Callback)()>
  void RunPhase(PhaseList& list);
  PhaseList fixedList_{Component::kFixedPhase}, updateList_{Component::kUpdatePhase}, lateList_{Component::kLatePhase};
  uint64_t nextOrder_ = 0;
  // Components enabled but not started yet, in the order they were enabled;
  // the id tells whether one is gone. Pooled objects that wait inactive never
  // enter it, so the start phase does not look at them every frame.
  struct Unstarted {
    ObjectId id;
    Component* component;
  };
  std::vector<Unstarted> unstarted_;
  void AddRoot(GameObject* object, int siblingIndex = -1);
  void RemoveRoot(GameObject* object);

  // Scratch lists that keep their storage between frames. Calls nest (a
  // callback destroys or activates more objects while a walk runs), so each
  // use appends a region past what outer uses hold, reads it by index and
  // trims it back when done (ScratchRegion in scene.cpp).
  std::vector<GameObject*> objectScratch_;
  std::vector<ObjectId> idScratch_;
  std::vector<Component*> wakeScratch_;
  std::vector<Ref<Object>> destroyScratch_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  ObjectList roots_;
  std::vector<Component*> components_;
  bool componentsDirty_ = false;
  std::vector<Ref<Object>> destroyQueue_;
  struct DelayedDestroy {
    Ref<Object> target;
    double dueTime;
  };
  static constexpr size_t kDelayedDestroyRoom = 128;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<DelayedDestroy> dueDestroys_;
  std::vector<Component*> pendingWake_;
  int constructionDepth_ = 0;
  std::string pendingLoad_;
  std::string sceneName_;
};

// Shorthands over the active scene.
void Destroy(Object* object, float delaySeconds = 0.0f);
inline bool Exists(const Object* object) { return object && Object::Exists(object->id()); }

}  // namespace engine
