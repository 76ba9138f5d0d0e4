// NullBackend: draws nothing, records what would be drawn, and answers read
// backs with the clear colour so screenshots and share pictures work headless.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/render_backend.h"

namespace engine {

class NullBackend : public RenderBackend {
 public:
  enum class Kind : uint8_t { Shadow, Mesh, Ui, Post };
  struct DrawRecord {
    Kind kind;
    std::string mesh;      // mesh name (model path)
    std::string material;  // material name
    size_t instances = 0;
    size_t triangles = 0;
    bool toTexture = false;  // drawn into a RenderTexture
    ShadowPass shadowPass = ShadowPass::Full;  // for Kind::Shadow: which map it went into
    bool receiveShadows = false;  // for Kind::Mesh: drawn with the shadow lookup
  };

  const char* name() const override { return "null"; }
  void BeginFrame(int drawableWidth, int drawableHeight, int worldWidth, int worldHeight, bool clear) override;
  void BeginShadowPass(int width, int height, ShadowPass kind = ShadowPass::Full) override;
  void UseStaticShadowMap() override { sampledShadow_ = ShadowPass::Static; }
  void DrawShadowCasters(const Mesh& mesh, const InstanceData* instances, size_t count,
                         const Mat4& lightViewProjection) override;
  void EndShadowPass() override {}
  void BeginCameraPass(const CameraPass& pass) override;
  void DrawMeshes(const MeshDraw& draw) override;
  void EndCameraPass() override;
  void DrawUi(const UiDrawList& list, int windowWidth, int windowHeight) override;
  void EndFrame() override;
  bool ReadScreen(Image& out) override;
  bool ReadTexture(const RenderTexture& texture, Image& out) override;

  // This frame's draws, in order.
  std::span<const DrawRecord> draws() const { return {draws_.data(), drawCount_}; }
  // The size this frame's screen cameras drew the world at.
  int worldWidth() const { return worldWidth_; }
  int worldHeight() const { return worldHeight_; }
  size_t frames() const { return frames_; }
  // How many times the cached static shadow map was drawn, and which map this
  // frame's lit draws sample (Full and Dynamic: the live one).
  size_t staticShadowBuilds() const { return staticShadowBuilds_; }
  ShadowPass sampledShadowMap() const { return sampledShadow_; }
  // The size of the last shadow pass's map, and where the last camera pass
  // with shadows looked its receivers up in it (world to the map's clip space).
  int shadowMapWidth() const { return shadowWidth_; }
  int shadowMapHeight() const { return shadowHeight_; }
  const Mat4& shadowViewProjection() const { return shadowViewProjection_; }

 private:
  // Records are overwritten in place from frame to frame, so their name
  // strings keep their storage and a steady frame allocates nothing.
  void Record(Kind kind, std::string_view mesh, std::string_view material, size_t instances, size_t triangles,
              bool toTexture);
  static constexpr size_t kNameRoom = 64;
  static constexpr size_t kDrawRoom = 128;
  std::vector<DrawRecord> draws_;
  size_t drawCount_ = 0;
  CameraPass pass_;
  bool inPass_ = false;
  int width_ = 0, height_ = 0;
  int worldWidth_ = 0, worldHeight_ = 0;
  Color screenColor_{0, 0, 0, 1};
  Color frameScreenColor_{0, 0, 0, 1};
  std::map<uint64_t, Color> textureColors_;
  size_t frames_ = 0;
  size_t staticShadowBuilds_ = 0;
  ShadowPass shadowPass_ = ShadowPass::Full;
  int shadowWidth_ = 0, shadowHeight_ = 0;
  Mat4 shadowViewProjection_{1.0f};
  ShadowPass sampledShadow_ = ShadowPass::Full;
};

}  // namespace engine
