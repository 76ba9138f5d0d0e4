// UiMeshBuilder: appends UI geometry to a UiDrawList, starting a new batch
// only when the texture, material or clip rectangle changes.
#pragma once

#include <cstdint>

#include "engine/ui/draw_list.h"

namespace engine {

struct UiBatchState {
  const Image* texture = nullptr;
  const RenderTexture* renderTexture = nullptr;
  const Material* material = nullptr;
  Vec4 clip{0, 0, 0, 0};
  bool operator==(const UiBatchState&) const = default;
};

class UiMeshBuilder {
 public:
  explicit UiMeshBuilder(UiDrawList& list) : list_(list) {}

  UiDrawList& list() { return list_; }
  // Texture and material of the geometry that follows; the clip stays.
  void SetMaterial(const Image* texture, const RenderTexture* renderTexture, const Material* material);
  void SetClip(const Vec4& clip) { state_.clip = clip; }
  const Vec4& clip() const { return state_.clip; }

  // Index of the added vertex, for AddTriangle.
  uint32_t AddVertex(const Vec2& position, const Vec2& uv, const Color& color);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Corners in order around the quad.
  void AddQuad(uint32_t first);

 private:
  UiDrawList& list_;
  UiBatchState state_;
  UiBatchState lastBatchState_;
  bool startedBatch_ = false;  // the list's last batch is ours to extend
};

}  // namespace engine
