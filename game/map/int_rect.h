// IntRect: a rectangle of cells that includes all four of its edges.
#pragma once

#include "game/map/int_vec2.h"

namespace dapple {

struct IntRect {
  IntVec2 min;
  IntVec2 max;

  constexpr IntRect() = default;
  constexpr IntRect(const IntVec2& minCorner, const IntVec2& maxCorner) : min(minCorner), max(maxCorner) {}

  constexpr bool operator==(const IntRect&) const = default;

  // Edges included: a rectangle with min == max holds exactly one cell.
  constexpr bool ContainsPoint(const IntVec2& p) const {
    return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
  }
};

}  // namespace dapple
