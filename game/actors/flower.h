// Flower: the flower prop a cube picks for coins. Its kind is set when the
// flower is initialised rather than when it is made.
#pragma once

#include "game/actors/actor.h"

namespace dapple {

class Flower : public Actor {
 public:
  void Init() { actorType = ActorType::Flower; }
  // A picked flower is gone for good (not returned to its pool).
  void SetPicked();
};

}  // namespace dapple
