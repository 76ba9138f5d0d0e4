// Image: CPU pixels (RGBA8, rows top to bottom) with a revision counter, so a
// renderer can upload it once and again only after it changed. Textures,
// palettes, glyph atlases and screenshots all use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class Image : public Object {
 public:
  Image() = default;
  Image(int width, int height) { Resize(width, height); }

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  std::vector<uint8_t>& MutablePixels() {
    ++revision_;
    return pixels_;
  }
  uint64_t revision() const { return revision_; }
  void MarkChanged() { ++revision_; }

  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
    ++revision_;
  }
  // Grows to at least the old size in both directions: every pixel keeps its
  // place, the new ones are clear. Reaches the heap only when the pixels
  // outgrow what the image ever held (a glyph atlas cleared and filled again
  // grows within its old room).
  void Extend(int width, int height);
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;
  // Nearest texel; (0,0) is the bottom-left corner as in texture coordinates.
  Color Sample(float u, float v) const;

  // Filtering wanted when drawn: palettes want nearest, photos and glyphs linear.
  bool nearestFilter = false;
  // Only the alpha channel carries anything (the colour is white throughout,
  // as in a glyph atlas): the GPU's copy keeps one byte a texel, not four.
  bool alphaMask = false;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t revision_ = 1;
};

}  // namespace engine
