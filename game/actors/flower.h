// Flower: the flower prop a cube picks for coins. Its kind is set when the
// flower is initialised rather than when it is made.
#pragma once

#include "game/actors/actor.h"

namespace dapple {

class Flower : public Actor {
 public:
  void Init() { actorType = ActorType::Flower; }
  // Removes a picked flower that came from no pool (the map returns pooled ones).
  void SetPicked();
};

}  // namespace dapple
