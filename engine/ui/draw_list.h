// UiDrawList: what the UI toolkit hands the renderer each frame — textured,
// coloured triangles in window pixels (origin top-left), in draw order, cut
// into batches that share a texture, material and clip rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Image;
class Material;
class RenderTexture;

struct UiVertex {
  Vec2 position;  // window pixels
  Vec2 uv;        // texture coordinates, (0,0) bottom-left
  Color color;
};

struct UiBatch {
  const Image* texture = nullptr;            // null: plain white
  const RenderTexture* renderTexture = nullptr;  // a camera's target shown in the UI (wins over texture)
  const Material* material = nullptr;        // null: the default UI material
  Vec4 clip{0, 0, 0, 0};                     // x, y, width, height; width 0 means no clipping
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiBatch> batches;
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

}  // namespace engine
