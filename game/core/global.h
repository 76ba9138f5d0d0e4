// Global: the class-wide values shared by the map, the cubes and the store.
#pragma once

#include "game/map/int_vec2.h"

namespace dapple {

struct Global {
  // Every run starts on this cell; the map shows itself around it.
  static inline const IntVec2 startPos{0, 30};
  static inline bool allowCoinPurchase = true;
  static inline bool allowCubePurchase = true;
};

}  // namespace dapple
