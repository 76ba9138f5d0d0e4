// Names of the tile kinds, for logs and test output.
#include "game/map/tile_type.h"

namespace dapple {

// Picks a string literal for each tile kind, so the returned pointer stays valid for the whole
// program and is not to be freed.
const char* ToString(TileType type) {
  switch (type) {
    case TileType::HOLE: return "HOLE";
    case TileType::FLOOR: return "FLOOR";
    case TileType::FLOWER: return "FLOWER";
    case TileType::TREE: return "TREE";
    case TileType::TRUNK: return "TRUNK";
    case TileType::NAIL_BOARD: return "NAIL_BOARD";
    case TileType::NAIL_BOARD_CRUSHED: return "NAIL_BOARD_CRUSHED";
    case TileType::UNSTABLE_FLOOR: return "UNSTABLE_FLOOR";
    case TileType::UNSTABLE_FLOOR_SHAKING: return "UNSTABLE_FLOOR_SHAKING";
    case TileType::LOTUS_LEAF: return "LOTUS_LEAF";
    case TileType::FLOAT_LOG: return "FLOAT_LOG";
    case TileType::SHOOTER_FLOWER: return "SHOOTER_FLOWER";
    // The value jumps from 11 to 28 here; a switch needs no filler for the gap, as an array of
    // names would.
    case TileType::BOOSTER_AXE: return "BOOSTER_AXE";
    case TileType::BOOSTER_LOG: return "BOOSTER_LOG";
    case TileType::CHEST: return "CHEST";
    case TileType::KEY: return "KEY";
  }
  // A number cast into the gap, such as 12, matches no case and ends here.
  return "?";
}

}  // namespace dapple
