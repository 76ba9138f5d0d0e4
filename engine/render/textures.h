// Textures: PNG files to engine::Image and back (stb_image, stb_image_write),
// and the cache of images loaded from assets/ by path ("palettes/palette_dusk").
#pragma once

#include <memory>
#include <string>

#include "engine/core/image.h"

namespace engine {

class Textures {
 public:
  // Null with one logged line naming the path and the problem.
  static std::unique_ptr<Image> LoadPng(const std::string& file);
  // RGBA, rows top to bottom. False (and one logged line) on failure.
  static bool SavePng(const Image& image, const std::string& file);

  // An image under the assets folder, loaded once; ".png" is added when missing.
  // Palettes ("palettes/...") are nearest-filtered.
  static const Image* Get(const std::string& path);
  static void Clear();
};

// Where assets/ lives. Defaults to $DD_ASSETS_DIR, else "assets".
class RenderAssets {
 public:
  static const std::string& Root();
  static void SetRoot(std::string folder);
};

}  // namespace engine
