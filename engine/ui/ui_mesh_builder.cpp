// UiMeshBuilder: batching of UI triangles.
#include "engine/ui/ui_mesh_builder.h"

namespace engine {

void UiMeshBuilder::SetMaterial(const Image* texture, const RenderTexture* renderTexture, const Material* material) {
  // A render texture clears the plain texture, so a batch never carries both.
  state_.texture = renderTexture ? nullptr : texture;
  state_.renderTexture = renderTexture;
  state_.material = material;
}

uint32_t UiMeshBuilder::AddVertex(const Vec2& position, const Vec2& uv, const Color& color) {
  list_.vertices.push_back({position, uv, color});
  return static_cast<uint32_t>(list_.vertices.size() - 1);
}

// Batches open here, not in SetMaterial or SetClip, so a state change without triangles leaves no
// empty batch, and switching away and back before the next triangle keeps the current one.
void UiMeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  if (!startedBatch_ || !(state_ == lastBatchState_)) {
    UiBatch batch;
    batch.texture = state_.texture;
    batch.renderTexture = state_.renderTexture;
    batch.material = state_.material;
    batch.clip = state_.clip;
    // Taken before the indices are appended, so it points at this triangle's first index.
    batch.firstIndex = static_cast<uint32_t>(list_.indices.size());
    list_.batches.push_back(batch);
    lastBatchState_ = state_;
    startedBatch_ = true;
  }
  list_.indices.insert(list_.indices.end(), {a, b, c});
  list_.batches.back().indexCount += 3;
}

void UiMeshBuilder::AddQuad(uint32_t first) {
  AddTriangle(first, first + 1, first + 2);
  AddTriangle(first, first + 2, first + 3);
}

}  // namespace engine
