// Trunk: the fallen trunk prop. Trunks block cubes like trees, but no skill cuts them.
#pragma once

#include "game/actors/actor.h"

namespace dapple {

class Trunk : public Actor {
 public:
  Trunk() : Actor(ActorType::Trunk) {}
};

}  // namespace dapple
