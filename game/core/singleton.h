// Singleton: base of the scene components of which exactly one exists
// (managers and services). The instance is found in the scene, or made on
// first use on an object of its own that survives scene loads.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace dapple {

template <class T>
class Singleton : public engine::Component {
 public:
  static T* Inst() {
    std::lock_guard<std::mutex> guard(_lock);
    if (T* existing = _instance.Get()) return existing;
    engine::Scene* scene = engine::Scene::Active();
    std::vector<T*> found;
    if (scene) found = scene->FindObjectsOfType<T>();
    if (!found.empty()) {
      _instance = found.front();
      if (found.size() > 1) {
        engine::Log::Error(
            "[Singleton] Something went really wrong  - there should never be more than 1 singleton! Reopening the "
            "scene might fix it.");
      }
      return _instance.Get();
    }
    const std::string typeName = engine::Component::ShortTypeName(typeid(T));
    const std::string objectName = "(singleton) " + typeName;
    engine::GameObject* host = engine::GameObject::Create(objectName);
    T* created = host->AddComponent<T>();
    _instance = created;
    host->DontDestroyOnLoad();
    engine::Log::Debug("[Singleton] An instance of " + typeName + " is needed in the scene, so '" + objectName +
                      "' was created with DontDestroyOnLoad.");
    return created;
  }

  // True when an instance exists, without creating one.
  static bool Exists() { return static_cast<bool>(_instance); }

 protected:
  static inline engine::Ref<T> _instance;
  static inline std::mutex _lock;
};

}  // namespace dapple
