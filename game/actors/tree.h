// Tree: the tree prop. Trees block cubes; some skills cut or plant them.
#pragma once

#include "game/actors/actor.h"

namespace dapple {

class Tree : public Actor {
 public:
  Tree() : Actor(ActorType::Tree) {}
};

}  // namespace dapple
