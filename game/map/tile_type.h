// TileType: what a map cell holds. The numbers are fixed (saved, compared and
// matched by templates elsewhere), including the gap between 11 and 28.
#pragma once

#include <cstdint>
#include <ostream>

namespace dapple {

enum class TileType : int32_t {
  HOLE = 0,  // no ground (water); also the empty value of a tile pick
  FLOOR = 1,
  FLOWER = 2,
  TREE = 3,
  TRUNK = 4,
  NAIL_BOARD = 5,
  NAIL_BOARD_CRUSHED = 6,
  UNSTABLE_FLOOR = 7,
  UNSTABLE_FLOOR_SHAKING = 8,
  LOTUS_LEAF = 9,  // on water: counts as no ground for cubes
  FLOAT_LOG = 10,  // on water: walkable
  SHOOTER_FLOWER = 11,
  BOOSTER_AXE = 28,
  BOOSTER_LOG = 29,
  CHEST = 30,
  KEY = 31,
};

// The declared name ("FLOOR"); "?" for a number that is no tile kind.
const char* ToString(TileType type);
inline std::ostream& operator<<(std::ostream& out, TileType type) { return out << ToString(type); }

}  // namespace dapple
