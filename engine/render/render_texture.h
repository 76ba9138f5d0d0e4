// RenderTexture: an offscreen colour + depth target a camera can draw into,
// the UI can show, and the game can read back as pixels (share pictures).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/object.h"

namespace engine {

class RenderTexture : public Object {
 public:
  RenderTexture(int width, int height) : width_(width > 0 ? width : 1), height_(height > 0 ? height : 1) {}

  int width() const { return width_; }
  int height() const { return height_; }
  // Changing the size makes the backend rebuild its target before the next draw.
  void Resize(int width, int height);
  uint64_t revision() const { return revision_; }

  // The last image drawn into it, rows top to bottom. False without a renderer.
  bool ReadPixels(Image& out) const;
  // Same, packed RGB (3 bytes a pixel), rows top to bottom.
  bool ReadRgb(std::vector<uint8_t>& out) const;

 private:
  int width_;
  int height_;
  uint64_t revision_ = 1;
};

}  // namespace engine
