// Array2D: a plain fixed-size two-dimensional array, first index x (column),
// second y (row). Used for cell blocks that do not wrap.
#pragma once

#include <cassert>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace dapple {

template <class T>
class Array2D {
  static_assert(!std::is_same_v<T, bool>, "std::vector<bool> hands out no references; use uint8_t");

 public:
  Array2D() = default;
  // Elements start as T's empty value. Negative sizes count as 0.
  Array2D(int sizeX, int sizeY)
      : sizeX_(sizeX > 0 ? sizeX : 0), sizeY_(sizeY > 0 ? sizeY : 0),
        data_(static_cast<size_t>(sizeX_) * static_cast<size_t>(sizeY_)) {}

  // sizeY for index 1, sizeX for any other index.
  int GetLength(int index) const { return index == 1 ? sizeY_ : sizeX_; }
  int sizeX() const { return sizeX_; }
  int sizeY() const { return sizeY_; }

  bool InRange(int x, int y) const { return x >= 0 && x < sizeX_ && y >= 0 && y < sizeY_; }

  T& operator()(int x, int y) {
    assert(InRange(x, y));
    return data_[Index(x, y)];
  }
  const T& operator()(int x, int y) const {
    assert(InRange(x, y));
    return data_[Index(x, y)];
  }

 private:
  size_t Index(int x, int y) const { return static_cast<size_t>(x) * static_cast<size_t>(sizeY_) + static_cast<size_t>(y); }

  int sizeX_ = 0;
  int sizeY_ = 0;
  std::vector<T> data_;
};

}  // namespace dapple
