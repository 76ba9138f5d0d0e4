// IntVec2: the integer cell coordinate of the map. x is the column (world x),
// y the row (world z, the forward direction of the run).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "engine/core/math.h"

namespace dapple {

struct IntVec2 {
  int32_t x = 0;
  int32_t y = 0;

  constexpr IntVec2() = default;
  constexpr IntVec2(int32_t xx, int32_t yy) : x(xx), y(yy) {}

  constexpr bool operator==(const IntVec2&) const = default;

  constexpr bool Equals(const IntVec2& other) const { return *this == other; }
  // A cell never equals a value of another kind.
  template <class Other>
  constexpr bool Equals(const Other&) const {
    return false;
  }

  // Sums and differences wrap around at 32 bits instead of overflowing.
  friend constexpr IntVec2 operator+(const IntVec2& a, const IntVec2& b) {
    return {Wrap(static_cast<uint32_t>(a.x) + static_cast<uint32_t>(b.x)),
            Wrap(static_cast<uint32_t>(a.y) + static_cast<uint32_t>(b.y))};
  }
  friend constexpr IntVec2 operator-(const IntVec2& a, const IntVec2& b) {
    return {Wrap(static_cast<uint32_t>(a.x) - static_cast<uint32_t>(b.x)),
            Wrap(static_cast<uint32_t>(a.y) - static_cast<uint32_t>(b.y))};
  }
  constexpr IntVec2& operator+=(const IntVec2& other) { return *this = *this + other; }
  constexpr IntVec2& operator-=(const IntVec2& other) { return *this = *this - other; }

  // Manhattan distance.
  constexpr int32_t RectDistance(const IntVec2& b) const {
    const int64_t dx = static_cast<int64_t>(b.x) - x;
    const int64_t dy = static_cast<int64_t>(b.y) - y;
    return Wrap(static_cast<uint32_t>((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy)));
  }

  // World position of the cell's centre at height yIn3D.
  engine::Vec3 ToVector3(float yIn3D) const {
    return engine::Vec3(static_cast<float>(x), yIn3D, static_cast<float>(y));
  }

  // x * 31 + y + 22103 in 32-bit wrap-around arithmetic; keys the cell dictionaries.
  constexpr int32_t GetHashCode() const {
    return Wrap(static_cast<uint32_t>(x) * 31u + static_cast<uint32_t>(y) + 22103u);
  }

  // "x, y", e.g. "3, -2".
  std::string ToString() const { return std::to_string(x) + ", " + std::to_string(y); }

 private:
  static constexpr int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
};

inline std::ostream& operator<<(std::ostream& out, const IntVec2& v) { return out << v.ToString(); }

}  // namespace dapple

template <>
struct std::hash<dapple::IntVec2> {
  size_t operator()(const dapple::IntVec2& v) const noexcept {
    return static_cast<size_t>(static_cast<uint32_t>(v.GetHashCode()));
  }
};
