// Booster: a timed item on a tile (axe, log) that the leader carries. Placing
// it does nothing yet; pick-up and carrying come with the skills and boosters.
#pragma once

#include "game/actors/actor.h"

namespace dapple {

class Booster : public Actor {
 public:
  Booster() : Actor(ActorType::Booster) {}

  void Init() {}
};

}  // namespace dapple
