// ShooterFlower: the flower that fires at the group. For now it only keeps the
// map that placed it; aiming and shooting come with the creature behaviour.
#pragma once

#include "engine/core/object.h"
#include "game/actors/actor.h"

namespace dapple {

class Map;

class ShooterFlower : public Actor {
 public:
  ShooterFlower() : Actor(ActorType::ShooterFlower) {}

  engine::Ref<Map> map;

  void Init(Map* owner);
};

}  // namespace dapple
