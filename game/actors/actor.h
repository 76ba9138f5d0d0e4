// Actor: the base component of everything that stands or moves on the map.
// Subclasses set actorType when they are made; templates may override it.
#pragma once

#include "engine/scene/component.h"
#include "game/actors/actor_type.h"

namespace dapple {

class Actor : public engine::Component {
 public:
  Actor() = default;
  explicit Actor(ActorType type) : actorType(type) {}

  ActorType actorType = ActorType::None;
};

}  // namespace dapple
