/*
 * Keeps RGBA8 pixels in one packed array, with pixel (x, y) starting at byte (y * width + x) * 4.
 * Growing and in-range writes raise the revision, while reads leave it alone. Sample maps texture
 * coordinates to a pixel and reads it through GetPixel.
 */
#include "engine/core/image.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace engine {

void Image::Extend(int width, int height) {
  assert(width >= width_ && height >= height_);
  // Where assert is compiled out, a smaller request keeps the old size instead of cutting pixels
  // off.
  width = std::max(width, width_);
  height = std::max(height, height_);
  const size_t oldStride = static_cast<size_t>(width_) * 4;
  const size_t newStride = static_cast<size_t>(width) * 4;
  const int rows = height_;
  pixels_.resize(newStride * static_cast<size_t>(height), 0);
  if (newStride != oldStride) {
    // Last row first: a row's new place never lies below an unmoved row's old one.
    uint8_t* data = pixels_.data();
    for (int row = rows - 1; row >= 0; --row) {
      // Widening 2 pixels to 3 moves row 1 from byte 8 to 12; the ranges overlap, hence memmove.
      std::memmove(data + static_cast<size_t>(row) * newStride, data + static_cast<size_t>(row) * oldStride,
                   oldStride);
      // The gap can still hold bytes of rows from the narrower layout.
      std::memset(data + static_cast<size_t>(row) * newStride + oldStride, 0, newStride - oldStride);
    }
  }
  width_ = width;
  height_ = height;
  ++revision_;
}


// Rounds to nearest: 0.5 gives 127.5, stored as 128.
static uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

void Image::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
  ++revision_;
}

Color Image::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color(0, 0, 0, 0);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

Color Image::Sample(float u, float v) const {
  if (width_ == 0 || height_ == 0) return Color(0, 0, 0, 0);
  const int x = std::clamp(static_cast<int>(u * width_), 0, width_ - 1);
  // With height 4, v = 1 gives row 0, and v = 0 gives 4, clamped to 3.
  const int y = std::clamp(static_cast<int>((1.0f - v) * height_), 0, height_ - 1);
  return GetPixel(x, y);
}

}  // namespace engine
