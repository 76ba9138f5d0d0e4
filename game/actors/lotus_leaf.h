// LotusLeaf: the floating leaf prop of swamps. Once the leader comes near
// and is behind it, it lets out a frog every 1 to 3 s, four at most, while
// the run has no more than a dozen frogs about.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "game/actors/actor.h"

namespace dapple {

class Map;

class LotusLeaf : public Actor {
 public:
  static constexpr float kMinFrogInterval = 1.0f;  // seconds
  static constexpr float kMaxFrogInterval = 3.0f;
  static constexpr int32_t kMaxSpawn = 3;          // counts down to 0, so four frogs in all
  static constexpr int kReach = 8;                 // cells (rectangle distance) from the leader
  static constexpr int kMaxGlobalFrogs = 11;       // no new frog while more are about

  LotusLeaf() : Actor(ActorType::LotusLeaf) {}

  engine::Ref<Map> map;     // the map that placed it
  float frogInterval = 0;   // seconds until the next frog
  float frogTime = 0;       // seconds accumulated towards it
  bool active = false;      // set once the leader is near and behind
  int32_t maxSpawn = kMaxSpawn;  // frogs still allowed

  void Init(Map* owner);
  void Update() override;
};

}  // namespace dapple
