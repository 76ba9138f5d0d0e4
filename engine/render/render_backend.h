// RenderBackend: the one seam between what the renderer decides to draw and
// the machine that draws it. gl_backend.cpp draws with OpenGL (ES); the null
// backend does everything but draw and keeps a record for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/image.h"
#include "engine/core/math.h"

namespace engine {

class Material;
class Mesh;
class RenderTexture;
struct UiDrawList;

// One instance of an instanced draw: placement and a colour multiplied in.
struct InstanceData {
  Mat4 model{1.0f};
  Vec4 tint{1, 1, 1, 1};
};

// Light, shadow and fog values shared by every lit draw of a pass.
struct SceneLighting {
  Vec3 lightDirection{0, -1, 0};  // the direction light travels
  Color lightColor{1, 1, 1, 1};   // colour x intensity
  Color ambientColor{0.4f, 0.4f, 0.45f, 1};
  bool shadows = false;
  Mat4 shadowViewProjection{1.0f};
  float shadowStrength = 0.6f;
  bool fog = false;
  Color fogColor{0.7f, 0.8f, 0.9f, 1};
  float fogStart = 30, fogEnd = 80;
  float rimStrength = 0.15f;
};

enum class ClearFlags : uint8_t { SolidColor, DepthOnly, Nothing };

struct CameraPass {
  const RenderTexture* target = nullptr;  // null: the screen (its world image)
  Vec4 viewport{0, 0, 1, 1};              // pixels of the target: x, y (bottom-left), width, height
  ClearFlags clear = ClearFlags::SolidColor;
  Color clearColor{0, 0, 0, 1};
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Vec3 cameraPosition{0, 0, 0};
  SceneLighting lighting;
  // When set, the camera draws into a scratch target and this material carries
  // it onto the real target in one full-screen pass.
  const Material* postProcess = nullptr;
  float time = 0;  // seconds, for time-driven post-processing
};

struct MeshDraw {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  const InstanceData* instances = nullptr;
  size_t instanceCount = 0;
  bool receiveShadows = true;
  bool blended = false;
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* name() const = 0;

  // Drawable size of the screen in framebuffer pixels, and the size screen
  // cameras draw the world at (smaller with a render scale below one; the
  // frame's end stretches it over the drawable, under the UI). `clear` when no
  // camera will clear the whole screen itself.
  virtual void BeginFrame(int drawableWidth, int drawableHeight, int worldWidth, int worldHeight, bool clear) = 0;

  // The shadow map, in one of three ways. Full: cleared, then every caster is
  // drawn. Static: the cached map of casters that stand still, cleared and
  // drawn only when that set or the map's window changes. Dynamic: starts from
  // a copy of the cached map and adds this frame's moving casters. Lit draws
  // then sample the map the last pass drew; UseStaticShadowMap makes them
  // sample the cached one as it is (a frame with nothing moving).
  enum class ShadowPass : uint8_t { Full, Static, Dynamic };
  // The map is `width` x `height` texels.
  virtual void BeginShadowPass(int width, int height, ShadowPass kind = ShadowPass::Full) = 0;
  virtual void UseStaticShadowMap() = 0;
  virtual void DrawShadowCasters(const Mesh& mesh, const InstanceData* instances, size_t count,
                                 const Mat4& lightViewProjection) = 0;
  virtual void EndShadowPass() = 0;

  virtual void BeginCameraPass(const CameraPass& pass) = 0;
  virtual void DrawMeshes(const MeshDraw& draw) = 0;
  virtual void EndCameraPass() = 0;

  // windowWidth/Height: the pixel space of the list (window pixels).
  virtual void DrawUi(const UiDrawList& list, int windowWidth, int windowHeight) = 0;

  // Finishes the screen image (the window presents it afterwards).
  virtual void EndFrame() = 0;

  // The last finished screen image / a render texture's content, rows top to bottom.
  virtual bool ReadScreen(Image& out) = 0;
  virtual bool ReadTexture(const RenderTexture& texture, Image& out) = 0;

  // A draw of this mesh and material may come (a renderer was enabled, in
  // play or in a pool filled while loading). The GL backend readies what
  // such a draw needs, its program and the driver's code for its state, by
  // drawing it once into a tiny hidden image at the next frame's start, so
  // those compiles (a hitch each, and memory that stays) happen while loading.
  virtual void ExpectDraw(const Mesh& /*mesh*/, const Material& /*material*/, bool /*receiveShadows*/,
                          bool /*blended*/) {}
  // Uploads a mesh to stay for the backend's life, its shadow twin too, so
  // the caller may drop its own triangles (Mesh::ReleaseCpuCopy). False when
  // the backend draws from the Mesh itself (the null backend). A released
  // mesh met later by another backend is read again from its model file.
  virtual bool KeepOnGpu(const Mesh& /*mesh*/) { return false; }
  // Mesh uploads so far, shadow twins included (tests; 0 without GL).
  virtual int MeshUploads() const { return 0; }
  // Whether ExpectDraw does anything: without it the renderer resolves no
  // mesh or material ahead of a draw (headless runs load nothing earlier).
  virtual bool ReadiesDraws() const { return false; }
  // Programs compiled so far (for tests and the exit line; 0 without GL).
  virtual int ProgramsBuilt() const { return 0; }
  // Bytes of the offscreen images (world, shadow maps, render textures, a
  // screen effect's copy) held now; 0 without GL.
  virtual size_t TargetBytes() const { return 0; }
  // Bytes of the images the backend holds copies of (textures made from Images).
  virtual size_t TextureBytes() const { return 0; }
  // A screen effect's copy of the world image goes this many frames after
  // the last effect: it is as large as the world image, and effects are rare.
  static constexpr uint64_t kEffectImageIdleFrames = 120;

  // Waits until the GPU is done (benchmarks).
  virtual void Finish() {}

  // The world image in blue-green-red-alpha texel order (see RenderSettings::worldImageBgra).
  virtual void SetWorldImageBgra(bool /*bgra*/) {}
  // Whether any camera draws onto the screen this frame (before BeginFrame).
  // Without one the window is cleared to black under the UI, with no world
  // image to clear and stretch over it (splash and loading screens).
  virtual void SetScreenCameras(bool /*any*/) {}
};

std::unique_ptr<RenderBackend> CreateNullRenderBackend();
// Needs a current GL context; null (with one logged error) when shaders or targets fail.
std::unique_ptr<RenderBackend> CreateGlBackend(bool gles);

}  // namespace engine
