// CircularArray2D: a fixed-size grid whose indices wrap on both axes, so any
// integer (negative ones included) addresses an element. The map's ring buffer
// of cells is one of these.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/log.h"
#include "game/map/grid_utils.h"
#include "game/map/int_vec2.h"

namespace dapple {

template <class T>
class CircularArray2D {
  static_assert(!std::is_same_v<T, bool>, "std::vector<bool> hands out no references; use uint8_t");

 public:
  // x columns by y rows; elements start as T's empty value. A size below 1
  // would make every index a division by zero, so it is logged and taken as 1.
  CircularArray2D(int x, int y) : sizeX_(CheckedSize(x, "columns")), sizeY_(CheckedSize(y, "rows")) {
    data_.resize(static_cast<size_t>(sizeX_) * static_cast<size_t>(sizeY_));
  }

  // sizeY for index 1, sizeX for any other index.
  int GetLength(int index) const { return index == 1 ? sizeY_ : sizeX_; }
  int sizeX() const { return sizeX_; }
  int sizeY() const { return sizeY_; }

  // Element (PositiveMod(x, sizeX), PositiveMod(y, sizeY)).
  T& operator()(int x, int y) { return data_[Index(x, y)]; }
  const T& operator()(int x, int y) const { return data_[Index(x, y)]; }
  T& operator[](const IntVec2& p) { return data_[Index(p.x, p.y)]; }
  const T& operator[](const IntVec2& p) const { return data_[Index(p.x, p.y)]; }

 private:
  static int CheckedSize(int n, const char* what) {
    if (n >= 1) return n;
    engine::Log::Error("CircularArray2D with " + std::to_string(n) + " " + what + "; using 1");
    return 1;
  }
  size_t Index(int x, int y) const {
    return static_cast<size_t>(PositiveMod(x, sizeX_)) * static_cast<size_t>(sizeY_) +
           static_cast<size_t>(PositiveMod(y, sizeY_));
  }

  int sizeX_;
  int sizeY_;
  std::vector<T> data_;  // first index x
};

}  // namespace dapple
