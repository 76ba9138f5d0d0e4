/*
 * Keeps a component's enabled flag in step with the callbacks its scene runs, and derives a
 * readable class name. SetEnabled always stores the new flag, but OnEnable also needs an active
 * object and an awoken component. When that is not yet so, GameObject hands the component to
 * Scene::Wake on attaching or activation.
 */
#include "engine/scene/component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

Transform& Component::transform() const { return gameObject_->transform(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_) return;
  gameObject_->transform().NoteWatchers();
  if (destroyRequested()) return;
  Scene* scene = gameObject_->scene();
  if (enabled) {
    if (gameObject_->activeInHierarchy() && awoken_) scene->CallEnable(this);
  } else {
    scene->CallDisable(this);
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !destroyRequested();
}

bool Component::KeepsRoutinesAlive() const {
  return !destroyRequested() && gameObject_ && gameObject_->activeInHierarchy() &&
         !gameObject_->destroyRequested();
}

bool Component::WatchLiveness() {
  SetLivenessWatched();
  if (gameObject_) gameObject_->WatchLiveness();
  return true;
}

std::string Component::TypeName() const { return ShortTypeName(typeid(*this)); }

std::string Component::ShortTypeName(const std::type_info& type) {
  const char* mangled = type.name();
  int status = 0;
  // The demangler returns a malloc'd buffer, so the pointer releases it with free, not delete.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                  std::free);
  std::string full = status == 0 && demangled ? demangled.get() : mangled;
  // For "engine::Component" the last "::" is at 6, and substr(8) leaves "Component".
  const size_t colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

}  // namespace engine
