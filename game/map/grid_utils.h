// Grid helpers shared by the map code: the positive remainder that makes
// columns and rows wrap, the block copy, and the world-position-to-cell rounding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "game/map/int_vec2.h"

namespace dapple {

// Remainder of v / m (truncated toward zero), plus m when negative: for m > 0
// always in [0, m), so -1 maps to m - 1. A zero modulus has no answer; it is
// logged and yields 0 instead of a division by zero.
namespace detail {
int PositiveModByZero(int v);  // logs, returns 0
}
inline int PositiveMod(int v, int m) {
  if (m == 0) [[unlikely]] return detail::PositiveModByZero(v);
  // v % -1 overflows for the smallest int; every remainder by -1 is 0 anyway.
  if (m == -1) [[unlikely]] return 0;
  const int r = v % m;
  return r < 0 ? r + m : r;
}

// The cell of a world position: x and z rounded to the nearest integer,
// halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -0.5 -> 0).
IntVec2 RoundToInt(const engine::Vec3& v);

// dst(xOffset + i, yOffset + j) = src(i, j) for every element of src. No
// wrap-around: the target range must lie inside dst. Elements that would land
// outside are skipped, with one error line, rather than written out of bounds.
// Src and Dst need GetLength(0 / 1) and operator()(x, y).
template <class Src, class Dst>
void CopyArray2D(const Src& src, Dst& dst, int xOffset, int yOffset) {
  const int w = src.GetLength(0), h = src.GetLength(1);
  const int dw = dst.GetLength(0), dh = dst.GetLength(1);
  const int64_t x0 = std::max<int64_t>(0, -static_cast<int64_t>(xOffset));
  const int64_t y0 = std::max<int64_t>(0, -static_cast<int64_t>(yOffset));
  const int64_t x1 = std::min<int64_t>(w, static_cast<int64_t>(dw) - xOffset);
  const int64_t y1 = std::min<int64_t>(h, static_cast<int64_t>(dh) - yOffset);
  if (x0 > 0 || y0 > 0 || x1 < w || y1 < h) {
    engine::Log::Error("CopyArray2D: a " + std::to_string(w) + "x" + std::to_string(h) + " block at (" +
                       std::to_string(xOffset) + ", " + std::to_string(yOffset) + ") does not fit a " +
                       std::to_string(dw) + "x" + std::to_string(dh) + " target; copying only the part inside");
  }
  for (int64_t i = x0; i < x1; ++i) {
    for (int64_t j = y0; j < y1; ++j) {
      dst(static_cast<int>(xOffset + i), static_cast<int>(yOffset + j)) = src(static_cast<int>(i), static_cast<int>(j));
    }
  }
}

}  // namespace dapple
