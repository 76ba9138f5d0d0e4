// Key: the key prop a cube picks up to open chests.
#pragma once

#include "game/actors/actor.h"

namespace dapple {

class Key : public Actor {
 public:
  Key() : Actor(ActorType::Key) {}

  // A pooled key may come back with its trigger switched off (a picked key has
  // it off while it flies to the counter), so placing one switches it on.
  // The turn around its own axis comes with the prop behaviour.
  void Init();
};

}  // namespace dapple
