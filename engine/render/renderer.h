// Renderer: the frame entry point. Keeps the lists of renderers, cameras,
// lights and particle systems (components add themselves on enable), groups
// what each camera sees into instanced draws, renders shadows, cameras, then
// the UI, and presents. Runs on the GL backend with a window, or headless on
// the null backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/math.h"
#include "engine/render/render_backend.h"

namespace engine {

class Camera;
class Light;
class Material;
class Mesh;
class MeshRenderer;
class ParticleSystem;
class RenderTexture;
class Scene;
class Window;
struct UiDrawList;

struct RenderStats {
  int drawCalls = 0;        // every call below, together
  int shadowDrawCalls = 0;
  int meshDrawCalls = 0;
  int uiDrawCalls = 0;
  int postDrawCalls = 0;
  int instances = 0;        // mesh instances drawn by cameras (shadow casters not counted)
  int64_t triangles = 0;    // every triangle submitted, shadows and UI included
  int cameras = 0;
  int staticShadowCasters = 0;   // casters the cached static shadow map holds
  int dynamicShadowCasters = 0;  // casters drawn into the shadow map this frame (all of them without the cache)
  int unshadowedInstances = 0;   // lit receivers drawn without the shadow lookup (no caster near them)
  bool staticShadowRebuilt = false;  // the cached map was drawn again this frame
  int shadowMapWidth = 0, shadowMapHeight = 0;  // texels of the map this frame
  int worldWidth = 0, worldHeight = 0;  // pixels the screen cameras drew the world at
};

struct RenderSettings {
  Color ambientColor{0.48f, 0.52f, 0.62f, 1};  // used when no Light is enabled
  bool fog = true;
  Color fogColor{0.62f, 0.80f, 0.92f, 1};
  float fogStart = 28.0f, fogEnd = 70.0f;  // distance from the camera, units
  float rimStrength = 0.15f;
  bool shadows = true;
  int shadowMapSize = 1024;       // texels
  float shadowDistance = 16.0f;   // half the side of the square the shadow map covers, units
  // The map covers only what the camera sees of that square: the ground and
  // everything up to shadowReceiverTop above it (down to shadowReceiverBottom,
  // for water and sinking tiles), in a map of as many fewer texels, so each
  // texel keeps the size the whole square gives it and shadows stay as soft.
  // Off, or with the still-caster cache (whose window must hold still over
  // several frames): the whole square.
  bool shadowFitToView = true;
  float shadowReceiverBottom = -1.0f, shadowReceiverTop = 2.5f;  // world heights, units
  // Casters that stand still go into a cached map, drawn again only when that
  // set changes or the map's window moves; the moving ones are drawn every
  // frame on a copy of it. Off: every caster every frame. Off by default: in
  // play too few casters stand still (coins spin, cubes and creatures move)
  // for the cached map to pay for its copy each frame, and it costs a second
  // map's memory; a calm scene with many still casters gains (render_bench).
  bool staticShadowCache = false;
  // The map's window moves in steps of this many units (whole cells), so the
  // cached map stays valid while the camera glides; the square grows by the
  // slack and the map by as many texels, so shadows stay as sharp. 0: the
  // window follows the camera texel by texel (the default, as the cache is off).
  float shadowWindowStep = 0.0f;
  // Frames a caster must keep its placement before it counts as standing still.
  int shadowStillFrames = 60;
  // Lit receivers whose light-space rectangle meets no caster's (on a coarse
  // grid over the map) are drawn without the shadow lookup: the compare would
  // pass everywhere on them, and on a software rasteriser it is most of what
  // shadows cost. Each batch splits into at most two draws. Without the
  // still-caster cache only; with it every receiver keeps the lookup.
  bool skipUncoveredLookups = true;
  // Screen cameras draw the world at this fraction of the drawable size, and
  // the frame's end stretches it over the screen; the UI stays at full
  // resolution. A software rasteriser pays for every pixel it shades, so the
  // default trades a little sharpness of the world for the frame rate. 1 draws
  // at full size. Kept within [kMinRenderScale, 1].
  float renderScale = 0.75f;
  static constexpr float kMinRenderScale = 0.25f;
  // The world image holds at most this many pixels: a software renderer pays
  // for every one, so a large window draws its world smaller still and
  // stretches it (1920x1080 draws 1280x720). 0: no bound.
  int maxWorldPixels = 1280 * 720;
  // The world image is kept in blue-green-red-alpha order, like the window:
  // llvmpipe then stretches it on its 8-bit span path (the texels of two rows
  // blended a row at a time) instead of shading every window pixel, a third
  // of the cost at 1920x1080. Off: red-green-blue-alpha (the benchmark
  // compares the two). Desktop GL only; OpenGL ES keeps its one order.
  bool worldImageBgra = true;
};

class Renderer {
 public:
  static Renderer& Main();

  // GL on the window's current context. False (one logged error) when the GL
  // backend cannot start; the caller may then InitNull.
  bool Init(Window* window);
  // Headless: everything but drawing. Size is the pretend screen in pixels.
  bool InitNull(int width = 1280, int height = 720);
  void Shutdown();
  bool initialized() const { return backend_ != nullptr; }
  bool headless() const { return window_ == nullptr; }
  RenderBackend* backend() const { return backend_.get(); }

  // Draws every camera of `scene`, then `ui`, and presents.
  void RenderFrame(Scene& scene, const UiDrawList& ui);
  const RenderStats& Stats() const { return stats_; }
  RenderSettings& settings() { return settings_; }

  // Screen size in window pixels (cameras, Input and the UI) and in framebuffer pixels.
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  // Headless screen size (ignored with a window, which reports its own).
  void SetScreenSize(int width, int height);

  // The last presented frame as PNG. False (one logged line) when there is none.
  bool CaptureScreenshot(const std::string& path);
  bool ReadScreen(Image& out);
  bool ReadPixels(const RenderTexture& texture, Image& out);
  // Blocks until drawing is done (benchmarks measure whole frames).
  void Finish();

  // The lowest-depth enabled camera that draws to the screen.
  Camera* MainCamera() const;

  // Instanced groups as a camera would draw them this frame (tests, tools).
  struct DrawGroup {
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    bool receiveShadows = true;
    bool blended = false;
    float nearest = 0;  // distance of the nearest instance, for blended ordering
    std::vector<InstanceData> instances;
  };
  void CollectGroups(const Camera& camera, const Scene* scene, std::vector<DrawGroup>& out);
  // A group whose instance list is full takes a roomier unused one in trade,
  // so a kind of draw that comes into view in play (a new floor, a flock)
  // grows into room earlier kinds left instead of the heap.
  void TradeForRoomier(std::vector<InstanceData>& full, std::vector<DrawGroup>& groups);

  // A renderer that will switch to `material` later (a hit flash): the backend
  // gets ready for that draw now, while loading, as for an enabled renderer.
  void ExpectMaterial(MeshRenderer& renderer, const Material& material);
  // A loaded model goes onto the GPU for good (with its shadow twin) and
  // drops its CPU copy, when the backend keeps one of its own (GL). Every
  // model loaded before the backend started is given to it at Init.
  void KeepOnGpu(Mesh& mesh);
  // The cube particles of `material` are drawn as.
  static const Mesh& ParticleMesh(const Material& material);

  // Component bookkeeping (OnEnable / OnDisable).
  void Add(MeshRenderer* renderer);
  void Remove(MeshRenderer* renderer);
  void Add(Camera* camera);
  void Remove(Camera* camera);
  void Add(Light* light);
  void Remove(Light* light);
  void Add(ParticleSystem* system);
  void Remove(ParticleSystem* system);
  size_t rendererCount() const { return renderers_.size(); }
  // Kinds of draw (mesh, material, shadows, blending) the renderer keeps track of.
  size_t drawGroupKeys() const { return groupIndex_.size(); }
  const std::vector<Camera*>& cameras() const { return cameras_; }

 private:
  void RefreshScreenSize();
  // The world image size for this frame's drawable size and render scale.
  void WorldSize(int& width, int& height);
  SceneLighting Lighting(const Scene* scene, const Camera* shadowCamera, bool& castShadows, Mat4& lightViewProj);
  void RenderShadows(const Scene* scene, const Camera& focus, const Mat4& lightViewProj, const Vec3& lightDirection);
  // The casters of this frame marked `draw`; `moving` counts them as drawn every frame.
  void DrawMarkedCasters(const Mat4& lightViewProj, bool moving);
  void RenderCamera(Camera& camera, const Scene* scene, const SceneLighting& lighting);
  // The light-space cells this frame's casters may darken, from the ones drawn.
  void BuildShadowCover(const Mat4& lightViewProj);
  bool Covered(const Mesh& mesh, const Mat4& model) const;

  std::unique_ptr<RenderBackend> backend_;
  Window* window_ = nullptr;
  RenderStats stats_;
  RenderSettings settings_;
  int screenWidth_ = 1280, screenHeight_ = 720;
  int drawableWidth_ = 1280, drawableHeight_ = 720;
  bool hasFrame_ = false;
  bool warnedUninitialised_ = false;
  bool warnedRenderScale_ = false;
  int worldWidth_ = 1280, worldHeight_ = 720;

  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particleSystems_;

  // Reused between frames so a steady frame allocates nothing.
  std::vector<DrawGroup> groups_;
  // Persistent lookups of the draw lists, so steady frames do not allocate.
  struct GroupKey {
    const Mesh* mesh;
    const Material* material;
    bool receive;
    bool blended;
    bool operator==(const GroupKey&) const = default;
  };
  struct GroupKeyHash {
    size_t operator()(const GroupKey& k) const {
      return std::hash<const void*>()(k.mesh) * 31 ^ std::hash<const void*>()(k.material) ^ (k.receive ? 7 : 0) ^
             (k.blended ? 13 : 0);
    }
  };
  static GroupKey KeyOf(const DrawGroup& g) { return {g.mesh, g.material, g.receiveShadows, g.blended}; }
  // Groups kept (empty ones too) before idle ones are dropped. Long seeded
  // runs meet about 55 kinds of draw in 18,000 frames, under 25 of them at
  // once: kinds beyond this come and go through the spares.
  static constexpr size_t kMaxIdleGroups = 64;
  std::unordered_map<GroupKey, size_t, GroupKeyHash> groupIndex_;
  // What dropped groups leave (their instance lists and index nodes), for the
  // next new group: kinds of draw come and go all run long.
  static constexpr size_t kSpareGroups = 80;
  // Roomy instance lists for floor kinds, and spare lists kept at most: the
  // groups' own, the roomy ones and the particle burst's.
  static constexpr size_t kRoomySpares = 4;
  static constexpr size_t kSpareLists = kSpareGroups + kRoomySpares + 1;
  // Made at the first frame: enough for the kept groups and a few new kinds
  // in one frame, so the index never needs a node the drops have not left.
  static constexpr size_t kSpareGroupsReady = kMaxIdleGroups + 8;
  // Of those, the ones with room for many instances; the rest are for the
  // kinds met in play (objects with a material of their own, one or two at once).
  static constexpr size_t kSpareGroupsRoomy = 32;
  void PrepareSpareGroups();
  std::vector<std::vector<InstanceData>> spareInstances_;
  std::vector<decltype(groupIndex_)::node_type> spareKeys_;
  // This frame's casters that passed the per-renderer checks (kept between frames).
  struct CasterEntry {
    MeshRenderer* renderer;
    const Mesh* mesh;
    Mat4 model;
    bool still;
    bool mapped;  // in the cached static map
    bool draw;    // drawn by the pass at hand
  };
  std::vector<CasterEntry> casterEntries_;
  // The cached static map: which build, over which window, holding how many casters.
  uint64_t staticBuild_ = 0;  // 0: none (the next frame draws one)
  Mat4 staticViewProj_{0.0f};
  int staticMapWidth_ = 0, staticMapHeight_ = 0;
  uint32_t staticMask_ = 0;
  const Scene* staticScene_ = nullptr;
  size_t staticCount_ = 0;  // members still live
  struct StaticMember {
    Vec3 center{0.0f};  // world bounding sphere where the map drew it
    float radius = 0;
    bool live = true;   // false once it moved or went away (a ghost)
  };
  std::vector<StaticMember> staticMembers_;  // by slot, as the last build drew them
  std::vector<uint64_t> memberSeen_;         // by slot: the last frame the member was seen in place
  std::vector<StaticMember> ghosts_;         // shadows left in the map by members that moved or went away
  uint64_t shadowFrame_ = 0;
  // The shadow window of this frame and its centre in light space (steps apart).
  int shadowMapWidth_ = 0, shadowMapHeight_ = 0;
  bool hasShadowCenter_ = false;
  Vec3 shadowCenter_{0.0f};
  Vec3 shadowLightDir_{0.0f};
  std::vector<uint32_t> casterOrder_;         // the marked entries by mesh
  std::vector<InstanceData> casterScratch_;  // their placements in that order
  std::vector<Camera*> cameraOrder_;  // this frame's cameras in drawing order
  // Which cells of the shadow map any caster touches: a row of bits per cell
  // row, over the map's clip space. Not valid: every receiver looks up.
  static constexpr int kCoverCells = 64;
  uint64_t shadowCover_[kCoverCells] = {};
  bool coverValid_ = false;
  Mat4 coverViewProj_{1.0f};
  std::vector<InstanceData> unshadowed_;  // a batch's receivers drawn without the lookup
};

}  // namespace engine
