// Names of the actor kinds, for logs and test output.
#include "game/actors/actor_type.h"

namespace dapple {

// Maps each actor kind to its declared name as a string literal, so the result needs no freeing
// and stays valid for the whole run.
const char* ToString(ActorType type) {
  switch (type) {
    case ActorType::None: return "None";
    case ActorType::Cube: return "Cube";
    case ActorType::Bee: return "Bee";
    case ActorType::Snake: return "Snake";
    case ActorType::Scorpion: return "Scorpion";
    case ActorType::Frog: return "Frog";
    case ActorType::ShooterFlower: return "ShooterFlower";
    case ActorType::BulletStraight: return "BulletStraight";
    case ActorType::BunnyKing: return "BunnyKing";
    case ActorType::Trunk: return "Trunk";
    case ActorType::Tree: return "Tree";
    case ActorType::NailBoard: return "NailBoard";
    case ActorType::Key: return "Key";
    case ActorType::Booster: return "Booster";
    case ActorType::Chest: return "Chest";
    case ActorType::Flower: return "Flower";
    case ActorType::LotusLeaf: return "LotusLeaf";
  }
  // The switch has no default, so a number outside 0 to 16, which the int32_t base type allows,
  // drops through to here: static_cast<ActorType>(17) gives "?".
  return "?";
}

}  // namespace dapple
