// ActorType: the kind tag of every cube, creature, prop, bullet and booster.
// Contact rules compare the numbers, including the range 1..10 (solid things
// that kill or crush a creature), so the values are fixed.
#pragma once

#include <cstdint>

namespace dapple {

enum class ActorType : int32_t {
  None = 0,
  Cube = 1,
  Bee = 2,
  Snake = 3,
  Scorpion = 4,
  Frog = 5,
  ShooterFlower = 6,
  BulletStraight = 7,
  BunnyKing = 8,
  Trunk = 9,
  Tree = 10,
  NailBoard = 11,
  Key = 12,
  Booster = 13,
  Chest = 14,
  Flower = 15,
  LotusLeaf = 16,
};

// The declared name ("NailBoard"); "?" for a number that is no kind.
const char* ToString(ActorType type);

}  // namespace dapple
