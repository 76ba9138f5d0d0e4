// FindSingleton: the scene's instance of a singleton component when the scene
// has one. Unlike Singleton::Inst() it never makes one: the map and its props
// also run in scenes without a controller, a game manager or weather (tools,
// tests), and Singleton::Exists() alone misses an instance nobody asked for yet.
#pragma once

#include "engine/scene/scene.h"

namespace dapple {

template <class T>
T* FindSingleton() {
  if (T::Exists()) return T::Inst();
  engine::Scene* scene = engine::Scene::Active();
  return scene && scene->template FindObjectOfType<T>() ? T::Inst() : nullptr;
}

}  // namespace dapple
