// LotusLeaf: the floating leaf prop of swamps. The map sets its fields when it
// places one; the frog spawner that reads them comes with the prop behaviour.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "game/actors/actor.h"

namespace dapple {

class Map;

class LotusLeaf : public Actor {
 public:
  LotusLeaf() : Actor(ActorType::LotusLeaf) {}

  engine::Ref<Map> map;     // the map that placed it
  float frogInterval = 0;   // seconds until the next frog
  float frogTime = 0;       // seconds accumulated towards it
  bool active = false;      // set once the leader is near and behind
  int32_t maxSpawn = 3;     // frogs still allowed
};

}  // namespace dapple
