// MapDir: the four moves on the grid, with their cell steps and world directions.
#pragma once

#include <cstdint>

#include "engine/core/math.h"
#include "game/map/int_vec2.h"

namespace dapple {

// The numbers are fixed: other code stores and compares them.
enum class MapDir : int32_t { None = 0, North = 1, South = 2, West = 3, East = 4 };

// The cell step of a move: North (0, +1), South (0, -1), West (-1, 0), East (+1, 0).
constexpr IntVec2 StepOf(MapDir dir) {
  switch (dir) {
    case MapDir::North: return {0, 1};
    case MapDir::South: return {0, -1};
    case MapDir::West: return {-1, 0};
    case MapDir::East: return {1, 0};
    case MapDir::None: break;
  }
  return {0, 0};
}

// The world direction of a move (North is world +z); zero for None.
inline engine::Vec3 WorldDirectionOf(MapDir dir) {
  const IntVec2 step = StepOf(dir);
  return engine::Vec3(static_cast<float>(step.x), 0.0f, static_cast<float>(step.y));
}

const char* ToString(MapDir dir);

}  // namespace dapple
