// The null backend: bookkeeping only.
#include "engine/render/null_backend.h"

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_texture.h"
#include "engine/ui/draw_list.h"

namespace engine {

namespace {
// Packs the generation into the high 32 bits and the index into the low 32, so generation 2 with
// index 5 gives 0x200000005. An index reused under a new generation thus gets a different key and
// does not pick up the colour stored for the earlier object. The cast comes before the shift so
// the generation has 64 bits to move into.
uint64_t Key(const Object& object) {
  return (static_cast<uint64_t>(object.id().generation) << 32) | object.id().index;
}
// Alpha is forced to 1, so a read back is opaque even when the clear colour was not.
void Fill(Image& out, int width, int height, const Color& color) {
  out.Resize(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.SetPixel(x, y, Color(color.r, color.g, color.b, 1));
}
}  // namespace

std::unique_ptr<RenderBackend> CreateNullRenderBackend() { return std::make_unique<NullBackend>(); }

// Only the count goes back to zero; the records stay for reuse. Without `clear`, the colour of the
// previous frame carries over until a camera pass clears the screen.
void NullBackend::BeginFrame(int drawableWidth, int drawableHeight, int worldWidth, int worldHeight, bool clear) {
  drawCount_ = 0;
  if (clear) frameScreenColor_ = Color(0, 0, 0, 1);
  width_ = drawableWidth;
  height_ = drawableHeight;
  worldWidth_ = worldWidth;
  worldHeight_ = worldHeight;
}

void NullBackend::BeginShadowPass(int width, int height, ShadowPass kind) {
  shadowWidth_ = width;
  shadowHeight_ = height;
  shadowPass_ = kind;
  // Lit draws follow the last pass begun, unless UseStaticShadowMap is called after it. BeginFrame
  // does not reset this, so a frame without a shadow pass keeps the earlier choice.
  sampledShadow_ = kind;
  if (kind == ShadowPass::Static) ++staticShadowBuilds_;
}

void NullBackend::DrawShadowCasters(const Mesh& mesh, const InstanceData* /*instances*/, size_t count,
                                    const Mat4& /*lightViewProjection*/) {
  Record(Kind::Shadow, mesh.name(), "", count, mesh.triangleCount() * count, false);
  // Record has just set this field to Full, so the real kind must be written afterwards, into the
  // slot it filled last.
  draws_[drawCount_ - 1].shadowPass = shadowPass_;
}

void NullBackend::Record(Kind kind, std::string_view mesh, std::string_view material, size_t instances,
                         size_t triangles, bool toTexture) {
  // Every record and room for the longest names up front: a frame with more
  // draws than any before it (a busier HUD late in a run), or a longer name,
  // would otherwise allocate in a steady frame.
  if (draws_.empty()) {
    draws_.resize(kDrawRoom);
    for (DrawRecord& r : draws_) {
      r.mesh.reserve(kNameRoom);
      r.material.reserve(kNameRoom);
    }
  }
  if (drawCount_ == draws_.size()) draws_.emplace_back();  // more than ever planned for
  DrawRecord& r = draws_[drawCount_++];
  r.kind = kind;
  r.mesh.assign(mesh);
  r.material.assign(material);
  r.instances = instances;
  r.triangles = triangles;
  r.toTexture = toTexture;
  // The slot may hold values from an earlier frame, so both fields return to defaults here and
  // callers overwrite them after Record returns.
  r.shadowPass = ShadowPass::Full;
  r.receiveShadows = false;
}

void NullBackend::BeginCameraPass(const CameraPass& pass) {
  // DrawMeshes and EndCameraPass read this copy. It holds plain pointers, so the target and the
  // post-process material must outlive the pass.
  pass_ = pass;
  inPass_ = true;
  if (pass.lighting.shadows) shadowViewProjection_ = pass.lighting.shadowViewProjection;
  // DepthOnly and Nothing leave the stored colour alone. The viewport is not considered: a clear
  // of part of the target recolours all of it.
  if (pass.clear == ClearFlags::SolidColor) {
    if (pass.target) textureColors_[Key(*pass.target)] = pass.clearColor;
    else frameScreenColor_ = pass.clearColor;
  }
}

void NullBackend::DrawMeshes(const MeshDraw& draw) {
  Record(Kind::Mesh, draw.mesh ? std::string_view(draw.mesh->name()) : std::string_view(),
         draw.material ? std::string_view(draw.material->name()) : std::string_view(), draw.instanceCount,
         draw.mesh ? draw.mesh->triangleCount() * draw.instanceCount : 0, pass_.target != nullptr);
  draws_[drawCount_ - 1].receiveShadows = draw.receiveShadows;
}

void NullBackend::EndCameraPass() {
  // The flag keeps a second EndCameraPass from recording the effect twice.
  if (inPass_ && pass_.postProcess)
    Record(Kind::Post, "", pass_.postProcess->name(), 1, 1, pass_.target != nullptr);
  inPass_ = false;
}

void NullBackend::DrawUi(const UiDrawList& list, int /*windowWidth*/, int /*windowHeight*/) {
  for (const UiBatch& batch : list.batches) {
    if (batch.indexCount == 0) continue;
    // Three indices make a triangle, so a batch of 36 indices is recorded as 12.
    Record(Kind::Ui, "", batch.material ? std::string_view(batch.material->name()) : std::string_view(), 1,
           batch.indexCount / 3, false);
  }
}

void NullBackend::EndFrame() {
  // Published only here, so ReadScreen in the middle of a frame still answers with the last
  // finished frame's colour.
  screenColor_ = frameScreenColor_;
  ++frames_;
}

bool NullBackend::ReadScreen(Image& out) {
  if (width_ <= 0 || height_ <= 0) return false;
  Fill(out, width_, height_, screenColor_);
  return true;
}

bool NullBackend::ReadTexture(const RenderTexture& texture, Image& out) {
  auto it = textureColors_.find(Key(texture));
  // A texture that no pass has cleared to a colour reads as opaque black.
  Fill(out, texture.width(), texture.height(), it == textureColors_.end() ? Color(0, 0, 0, 1) : it->second);
  return true;
}

}  // namespace engine
