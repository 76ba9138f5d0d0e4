// The OpenGL 3.3 core / OpenGL ES 3.0 backend: instanced meshes with one
// directional shadow map, offscreen targets, the post-process pass and the UI.
// Screen cameras draw the world into an offscreen target (smaller than the
// window when the render scale is below one); presenting stretches it onto the
// window in the one copy a frame needs anyway, and the UI goes on top at full
// resolution. A read of the screen composes the same image again from the
// world target and the UI draws kept from the frame, so screenshots show
// exactly what was presented without a second full-size pass every frame.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/gl_functions.h"
#include "engine/render/gl_shaders.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/models.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_texture.h"
#include "engine/ui/draw_list.h"

namespace engine {

namespace {

uint64_t KeyOf(const Object& object) {
  return (static_cast<uint64_t>(object.id().generation) << 32) | object.id().index;
}
bool KeyAlive(uint64_t key) {
  return Object::Exists(ObjectId{static_cast<uint32_t>(key & 0xffffffffu), static_cast<uint32_t>(key >> 32)});
}

// GL objects by the key of the engine object they were made from, in one
// sorted array: a lookup is a binary search, and adding an entry allocates
// nothing until the room reserved up front is used up (evicted entries give
// theirs back). A reference to an entry lasts until the next FindOrAdd.
template <class T>
class KeyedTable {
 public:
  explicit KeyedTable(size_t room) { entries_.reserve(room); }
  // The entry of `key`, and whether it was added just now (value-initialised).
  std::pair<T&, bool> FindOrAdd(uint64_t key) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, uint64_t k) { return e.first < k; });
    if (it != entries_.end() && it->first == key) return {it->second, false};
    it = entries_.insert(it, Entry{key, T{}});
    return {it->second, true};
  }
  void Erase(uint64_t key) {
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, uint64_t k) { return e.first < k; });
    if (it != entries_.end() && it->first == key) entries_.erase(it);
  }
  // Drops the entries `dead(key, value)` answers true for (it frees their GL objects).
  template <class Dead>
  void EraseIf(Dead dead) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](Entry& e) { return dead(e.first, e.second); }),
                   entries_.end());
  }
  template <class Visit>
  void ForEach(Visit visit) {
    for (Entry& e : entries_) visit(e.second);
  }
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const Entry& e : entries_) visit(e.second);
  }

 private:
  using Entry = std::pair<uint64_t, T>;
  std::vector<Entry> entries_;
};

// Every uniform name the programs use. A program looks all of them up once,
// as it links, into a flat table: a draw, or a program first used in play,
// stores no name on the heap.
constexpr const char* kUniformNames[] = {
    "u_ViewProjection", "u_ShadowViewProjection", "u_LightDirection", "u_LightColor", "u_Ambient",
    "u_CameraPosition", "u_ShadowStrength",       "u_Fog",            "u_FogColor",   "u_Color",
    "u_MainTex",        "u_ShadowMap",            "u_Screen",         "u_Time",       "u_PatternBG",
    "u_PatternFront",   "u_PatternAspect",
};
constexpr int kUniformCount = static_cast<int>(std::size(kUniformNames));

struct Program {
  GLuint id = 0;
  GLint locations[kUniformCount] = {};  // by kUniformNames, set at link
  uint64_t passSerial = 0;  // the camera pass whose uniforms it holds
  bool built = false;       // compiled (or tried to) on first use
};

// Mesh looks, one program each (and a shadowed twin for the lit ones).
enum MeshLook { kLookLit = 0, kLookDiffuse = 1, kLookUnlit = 2, kLookGrayscale = 3, kLookCount = 4 };
// Unlit and diffuse never sample the shadow map; they share one program.
bool LookSamplesShadows(int look) { return look != kLookUnlit && look != kLookDiffuse; }

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  bool palette = false;  // every vertex names a palette texel: colour is fetched per vertex
};

struct GpuTexture {
  GLuint id = 0;
  uint64_t revision = 0;
  bool nearest = false;
  bool alphaMask = false;  // kept as one red byte a texel, read as white with that alpha
  size_t bytes = 0;
};

struct Target {
  GLuint fbo = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  uint64_t revision = 0;
  bool sharedDepth = false;  // the depth belongs to another target
  bool bgra = false;         // texels in blue-green-red-alpha order
};

// One UI batch as it was drawn, in GL names and framebuffer pixels, so a
// screen read can draw it again after the frame's draw list has moved on.
struct UiCommand {
  GLuint texture = 0;
  Color tint;
  int mode = 0;
  Vec4 patternBG, patternFront;  // mode 4 (the "Pattern" UI shader)
  float patternAspect = 1;
  bool clip = false;
  int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  uint32_t firstIndex = 0, indexCount = 0;
};

class GlBackend final : public RenderBackend {
 public:
  explicit GlBackend(bool gles) : gles_(gles) {}
  ~GlBackend() override;
  bool Start();

  const char* name() const override { return gles_ ? "OpenGL ES 3.0" : "OpenGL 3.3"; }
  void BeginFrame(int drawableWidth, int drawableHeight, int worldWidth, int worldHeight, bool clear) override;
  void BeginShadowPass(int width, int height, ShadowPass kind = ShadowPass::Full) override;
  void UseStaticShadowMap() override;
  void DrawShadowCasters(const Mesh& mesh, const InstanceData* instances, size_t count,
                         const Mat4& lightViewProjection) override;
  void EndShadowPass() override;
  void BeginCameraPass(const CameraPass& pass) override;
  void DrawMeshes(const MeshDraw& draw) override;
  void EndCameraPass() override;
  void DrawUi(const UiDrawList& list, int windowWidth, int windowHeight) override;
  void EndFrame() override;
  bool ReadScreen(Image& out) override;
  bool ReadTexture(const RenderTexture& texture, Image& out) override;
  void Finish() override { gl.Finish(); }
  void SetWorldImageBgra(bool bgra) override { worldBgra_ = bgra && !gles_; }
  void SetScreenCameras(bool any) override { noWorld_ = !any; }
  void ExpectDraw(const Mesh& mesh, const Material& material, bool receiveShadows, bool blended) override;
  bool ReadiesDraws() const override { return true; }
  bool KeepOnGpu(const Mesh& mesh) override;
  int MeshUploads() const override { return meshUploads_; }
  int ProgramsBuilt() const override { return programsBuilt_; }
  size_t TargetBytes() const override;
  size_t TextureBytes() const override;

 private:
  bool Build(Program& program, const char* vertex, const char* fragment, const char* what,
             const char* defines = "");
  // The mesh program of a look, compiled on first use: a driver keeps a few
  // megabytes per program, and a scene uses only some of the sixteen.
  Program& MeshProgram(int look, bool shadows, bool palette);
  bool BuildMeshProgram(Program& program, int look, int shadows, int palette);
  void UsePassUniforms(Program& program);
  GLint Uniform(Program& program, const char* name);
  GpuMesh& MeshFor(const Mesh& mesh, bool instanced = true);
  GpuMesh& DepthMeshFor(const Mesh& mesh);
  // The triangles to upload for `mesh`: itself, or (its own copy released)
  // `reread` filled from its model file; null when there are none.
  static const Mesh* UploadSource(const Mesh& mesh, std::unique_ptr<Mesh>& reread);
  void SetInstanceAttributes(bool tint, GLuint buffer = 0, size_t offset = 0);
  GLuint TextureFor(const Image* image);
  // The image's texels into the bound texture, four bytes each.
  void UploadRgba(const Image& image);
  // `depth`: another target's depth buffer of the same size to draw with, or 0
  // for one of its own; none at all without `withDepth`.
  // `bgra`: texels in blue-green-red-alpha order (desktop GL only).
  bool MakeColorTarget(Target& target, int width, int height, GLuint depth = 0, bool withDepth = true,
                       bool bgra = false);
  bool MakeShadowTarget(Target& target, int width, int height);
  void DeleteTarget(Target& target);
  Target& TargetFor(const RenderTexture& texture);
  // Copies instances into this frame's part of the instance ring; their byte offset.
  size_t UploadInstances(const InstanceData* instances, size_t count);
  void ReadTarget(const Target& target, Image& out);
  void Evict();
  int MeshMode(const Material* material);
  // Stretches the world image onto `fbo` (the window or the screen target).
  void BlitWorld(GLuint fbo);
  void Present();
  void DrawUiCommands(GLuint fbo);
  // The screen effect of the camera pass just drawn: scratch_ onto the pass's
  // target through the effect grid.
  void DrawScreenEffect();
  // The effect grid's triangles, `columns` by `rows` cells, then the whole
  // viewport's two (see effectVertices_).
  void UploadEffectIndices(int columns, int rows);
  // Draws every expected kind of draw not drawn yet into warm_ (see ExpectDraw).
  void WarmExpected();

  GlFunctions gl;
  bool gles_;
  Program meshPrograms_[kLookCount][2][2];  // look, shadows, palette
  Program shadow_, stretch_;
  // The UI programs by look: normal, grayscale, pattern (the last two built on first use).
  enum UiLook { kUiNormal = 0, kUiGrayscale = 1, kUiPattern = 2, kUiLookCount = 3 };
  Program uiPrograms_[kUiLookCount];
  Program& UiProgram(int look);
  Program* current_ = nullptr;
  uint64_t passSerial_ = 0;
  // Room for more models and images than the game loads, so none of them costs an allocation.
  KeyedTable<GpuMesh> meshes_{2048};
  KeyedTable<GpuMesh> plainMeshes_{64};
  KeyedTable<GpuMesh> depthMeshes_{2048};
  KeyedTable<GpuTexture> textures_{512};
  // Scratch of the depth meshes' corner welding and of image uploads, kept
  // between uses; they grow only for a mesh or image larger than any before.
  struct Corner {
    Vec3 position;
    uint32_t vertex;
  };
  std::vector<Corner> corners_;
  std::vector<uint32_t> cornerOf_;  // by vertex: its welded corner
  std::vector<Vec3> weldedPositions_;
  std::vector<uint32_t> weldedIndices_;
  std::unordered_map<uint64_t, Target> targets_;
  Target world_, screen_, scratch_, shadowMap_;
  Target staticShadowMap_;     // casters that stand still, redrawn only when they or the window change
  GLuint sampledShadow_ = 0;   // the depth texture lit draws read this frame
  int drawableWidth_ = 0, drawableHeight_ = 0;
  bool presented_ = false;  // the world image is on the window this frame
  std::vector<UiCommand> uiCommands_;
  Vec2 uiScreen_{1, 1};  // window pixels of the kept UI draws
  // Instances go into one of three buffers, a frame each, written in place
  // without the driver waiting or allocating: a frame writes its buffer only
  // once the GPU is done with what that buffer held three frames before.
  struct InstanceRing {
    GLuint buffer = 0;
    size_t capacity = 0;  // bytes
    GLsync fence = nullptr;
  };
  static constexpr int kInstanceRing = 3;
  // A play frame writes under 50 KB of instances (about 600); each buffer
  // starts with room for well over twice that and doubles only if a frame
  // ever needs more.
  static constexpr size_t kInstanceRingStart = 128 * 1024;
  InstanceRing instanceRing_[kInstanceRing];
  int ringIndex_ = 0;
  size_t ringOffset_ = 0;
  GLuint white_ = 0;
  alignas(16) uint8_t uploadBand_[64 * 1024];  // rows of an image on its way to GL, flipped; the effect grid's indices
  GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  GpuMesh rectangle_;  // the whole viewport as two triangles, for the stretch
  // Screen effects are drawn with the UI programs over a grid of cells whose
  // texture coordinates carry the wave's push: a program of their own would
  // keep about a megabyte of the driver's heap from the first effect on (or
  // from the start, if built while loading). The grid's long side follows
  // the viewport's; after its vertices come the viewport's four corners, for
  // effects without a wave.
  static constexpr int kEffectCellsLong = 64, kEffectCellsShort = 36;
  static constexpr int kEffectGridVertices = (kEffectCellsLong + 1) * (kEffectCellsShort + 1);
  static constexpr int kEffectGridIndices = kEffectCellsLong * kEffectCellsShort * 6;
  GLuint effectVao_ = 0, effectVbo_ = 0, effectIbo_ = 0;
  bool effectGridWide_ = true;  // its long side runs along x
  std::vector<UiVertex> effectVertices_;
  CameraPass pass_;
  Target* passTarget_ = nullptr;
  std::set<std::string> warnedShaders_;
  uint64_t frame_ = 0;
  uint64_t lastEffectFrame_ = 0;  // the last frame a camera pass drew through scratch_
  int programsBuilt_ = 0;
  int meshUploads_ = 0;
  // Kinds of mesh draw by look, palette, shadow lookup and blending: those
  // expected, and those drawn into warm_ in the world image's texel order
  // (warmBgra_; another order is another state to the driver).
  static int WarmBit(int look, bool palette, bool shadows, bool blended) {
    return ((look * 2 + (palette ? 1 : 0)) * 2 + (shadows ? 1 : 0)) * 2 + (blended ? 1 : 0);
  }
  uint32_t expected_ = 0, warmed_ = 0;
  bool warmBgra_ = false;
  Target warm_, warmShadow_;
  Mesh warmMeshes_[2];  // one triangle, coloured by texture and by palette
  GLuint warmInstance_ = 0;
  bool hasImage_ = false;
  bool worldBgra_ = false;
  bool noWorld_ = false;  // no camera draws onto the screen this frame
};

GlBackend::~GlBackend() {
  if (!shadow_.id) return;
  for (auto* cache : {&meshes_, &plainMeshes_, &depthMeshes_})
    cache->ForEach([this](GpuMesh& m) {
      gl.DeleteVertexArrays(1, &m.vao);
      gl.DeleteBuffers(1, &m.vbo);
      gl.DeleteBuffers(1, &m.ibo);
    });
  textures_.ForEach([this](GpuTexture& t) { gl.DeleteTextures(1, &t.id); });
  for (auto& [key, t] : targets_) DeleteTarget(t);
  DeleteTarget(world_);
  DeleteTarget(screen_);
  DeleteTarget(scratch_);
  DeleteTarget(shadowMap_);
  DeleteTarget(staticShadowMap_);
  DeleteTarget(warm_);
  DeleteTarget(warmShadow_);
  gl.DeleteBuffers(1, &warmInstance_);
  for (InstanceRing& r : instanceRing_) {
    gl.DeleteBuffers(1, &r.buffer);
    if (r.fence) gl.DeleteSync(r.fence);
  }
  gl.DeleteTextures(1, &white_);
  gl.DeleteVertexArrays(1, &uiVao_);
  gl.DeleteBuffers(1, &uiVbo_);
  gl.DeleteBuffers(1, &uiIbo_);
  for (auto& looks : meshPrograms_)
    for (auto& shadowed : looks)
      for (Program& p : shadowed) gl.DeleteProgram(p.id);
  for (Program* p : {&shadow_, &stretch_}) gl.DeleteProgram(p->id);
  gl.DeleteVertexArrays(1, &effectVao_);
  gl.DeleteBuffers(1, &effectVbo_);
  gl.DeleteBuffers(1, &effectIbo_);
  for (Program& p : uiPrograms_) gl.DeleteProgram(p.id);
  gl.DeleteVertexArrays(1, &rectangle_.vao);
  gl.DeleteBuffers(1, &rectangle_.vbo);
  gl.DeleteBuffers(1, &rectangle_.ibo);
}

bool GlBackend::Build(Program& program, const char* vertex, const char* fragment, const char* what,
                      const char* defines) {
  auto compile = [&](GLenum stage, const char* body) -> GLuint {
    const GLuint shader = gl.CreateShader(stage);
    const char* sources[3] = {glsl::Header(gles_), defines, body};
    gl.ShaderSource(shader, 3, sources, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
      Log::Error(std::string("GL: the ") + what + (stage == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                 " shader does not compile: " + log);
      gl.DeleteShader(shader);
      return 0;
    }
    return shader;
  };
  const GLuint vs = compile(GL_VERTEX_SHADER, vertex);
  const GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment) : 0;
  if (!vs || !fs) {
    if (vs) gl.DeleteShader(vs);
    return false;
  }
  program.id = gl.CreateProgram();
  gl.AttachShader(program.id, vs);
  gl.AttachShader(program.id, fs);
  gl.LinkProgram(program.id);
  gl.DeleteShader(vs);
  gl.DeleteShader(fs);
  GLint ok = 0;
  gl.GetProgramiv(program.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl.GetProgramInfoLog(program.id, sizeof(log), nullptr, log);
    Log::Error(std::string("GL: the ") + what + " program does not link: " + log);
    return false;
  }
  for (int i = 0; i < kUniformCount; ++i) program.locations[i] = gl.GetUniformLocation(program.id, kUniformNames[i]);
  ++programsBuilt_;
  return true;
}

GLint GlBackend::Uniform(Program& program, const char* name) {
  for (int i = 0; i < kUniformCount; ++i)
    if (std::strcmp(kUniformNames[i], name) == 0) return program.locations[i];
  // A name missing from the table still works, only without the cache.
  return gl.GetUniformLocation(program.id, name);
}

Program& GlBackend::UiProgram(int look) {
  Program& program = uiPrograms_[look];
  if (!program.built) {
    program.built = true;
    static const char* const kDefines[kUiLookCount] = {"#define UI_MODE 0\n", "#define UI_MODE 3\n",
                                                       "#define UI_MODE 4\n"};
    if (Build(program, glsl::kUiVertex, glsl::kUiFragment, "UI", kDefines[look])) {
      // Made in play, a program keeps a megabyte or more of the driver's heap for good.
      if (frame_ > 0)
        Log::Info("GL: the UI program of look " + std::to_string(look) + " was compiled at frame " +
                  std::to_string(frame_));
      gl.UseProgram(program.id);
      current_ = &program;
      gl.Uniform1i(Uniform(program, "u_MainTex"), 0);
    } else {
      gl.DeleteProgram(program.id);
      program.id = 0;
    }
  }
  return program;
}

bool GlBackend::Start() {
  const char* missing = nullptr;
  if (!gl.Load(&missing)) {
    Log::Error(std::string("GL: the context lacks ") + (missing ? missing : "an entry point"));
    return false;
  }
  const char* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
  const char* renderer = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER));
  Log::Info(std::string("GL: ") + (version ? version : "?") + " on " + (renderer ? renderer : "?"));
  if (!Build(shadow_, glsl::kShadowVertex, glsl::kShadowFragment, "shadow") ||
      !Build(stretch_, glsl::kPostVertex, glsl::kStretchFragment, "stretch"))
    return false;
  // The most used variant now, so a driver that cannot run the mesh shader
  // fails here, where the caller can still fall back to headless.
  if (!BuildMeshProgram(meshPrograms_[kLookLit][1][1], kLookLit, 1, 1)) return false;
  if (!UiProgram(kUiNormal).id) return false;
  // The menus' patterned backgrounds come with the first menu after a run:
  // built in play, the program would be the one thing of the driver's to
  // grow the heap (and allocate) in the middle of a session.
  (void)UiProgram(kUiPattern);
  gl.UseProgram(stretch_.id);
  gl.Uniform1i(Uniform(stretch_, "u_MainTex"), 0);
  {
    Mesh rectangle;
    rectangle.vertices = {{{-1, -1, 0}, {0, 0, 1}, {0, 0}, -1},
                          {{1, -1, 0}, {0, 0, 1}, {1, 0}, -1},
                          {{1, 1, 0}, {0, 0, 1}, {1, 1}, -1},
                          {{-1, 1, 0}, {0, 0, 1}, {0, 1}, -1}};
    rectangle.indices = {0, 1, 2, 0, 2, 3};
    rectangle_ = MeshFor(rectangle, false);
    plainMeshes_.Erase(KeyOf(rectangle));  // kept here, not in the cache of live meshes
  }

  for (InstanceRing& r : instanceRing_) gl.GenBuffers(1, &r.buffer);
  gl.GenTextures(1, &white_);
  gl.BindTexture(GL_TEXTURE_2D, white_);
  const uint8_t white[4] = {255, 255, 255, 255};
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  gl.GenVertexArrays(1, &uiVao_);
  gl.GenBuffers(1, &uiVbo_);
  gl.GenBuffers(1, &uiIbo_);
  gl.BindVertexArray(uiVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  // The UI's vertex layout, for the vertex array bound now: the UI's and the screen effect's grid.
  const auto uiVertexLayout = [this] {
    const GLsizei stride = sizeof(UiVertex);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    gl.BindVertexArray(0);
  };
  uiVertexLayout();

  effectVertices_.resize(kEffectGridVertices + 4);
  gl.GenVertexArrays(1, &effectVao_);
  gl.GenBuffers(1, &effectVbo_);
  gl.GenBuffers(1, &effectIbo_);
  gl.BindVertexArray(effectVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(effectVertices_.size() * sizeof(UiVertex)), nullptr,
                GL_DYNAMIC_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, effectIbo_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>((kEffectGridIndices + 6) * sizeof(uint32_t)), nullptr,
                GL_STATIC_DRAW);
  UploadEffectIndices(kEffectCellsLong, kEffectCellsShort);
  uiVertexLayout();

  if (!MakeShadowTarget(shadowMap_, 16, 16)) return false;
  sampledShadow_ = shadowMap_.depth;
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR) {
    Log::Error("GL: error " + std::to_string(error) + " while setting up");
    return false;
  }
  return true;
}

void GlBackend::DeleteTarget(Target& target) {
  if (target.fbo) gl.DeleteFramebuffers(1, &target.fbo);
  if (target.color) gl.DeleteTextures(1, &target.color);
  if (target.depth && !target.sharedDepth) {
    if (&target == &shadowMap_ || &target == &staticShadowMap_ || &target == &warmShadow_)
      gl.DeleteTextures(1, &target.depth);
    else gl.DeleteRenderbuffers(1, &target.depth);
  }
  target = Target{};
}

bool GlBackend::MakeColorTarget(Target& target, int width, int height, GLuint depth, bool withDepth, bool bgra) {
  DeleteTarget(target);
  target.width = width;
  target.height = height;
  target.bgra = bgra && !gles_;
  gl.GenTextures(1, &target.color);
  gl.BindTexture(GL_TEXTURE_2D, target.color);
  // Mesa keeps a sized GL_RGBA8 in red-green-blue-alpha order whatever the
  // data handed over; only the unsized format takes its order from the data,
  // and so comes out as the 8-bit BGRA that llvmpipe's span path reads.
  if (target.bgra)
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  else
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  if (depth) {
    target.depth = depth;
    target.sharedDepth = true;
  } else if (withDepth) {
    gl.GenRenderbuffers(1, &target.depth);
    gl.BindRenderbuffer(GL_RENDERBUFFER, target.depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  }
  gl.GenFramebuffers(1, &target.fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
  if (target.depth) gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, target.depth);
  const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl.ClearColor(0, 0, 0, 1);
  gl.DepthMask(GL_TRUE);
  // A shared depth buffer holds what its owner drew this frame: keep it.
  gl.Clear(target.sharedDepth || !target.depth ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("GL: a " + std::to_string(width) + "x" + std::to_string(height) + " target is incomplete (" +
               std::to_string(status) + ")");
    return false;
  }
  return true;
}

bool GlBackend::MakeShadowTarget(Target& target, int width, int height) {
  DeleteTarget(target);
  target.width = width;
  target.height = height;
  gl.GenTextures(1, &target.depth);
  gl.BindTexture(GL_TEXTURE_2D, target.depth);
  // 16 bits: the light's depth range is about 120 units, so a step is under
  // 2 mm against a compare bias of 17 cm, and half the bytes to clear, write
  // and read in every lookup.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.GenFramebuffers(1, &target.fbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, target.depth, 0);
  const GLenum none = GL_NONE;
  gl.DrawBuffers(1, &none);
  gl.ReadBuffer(GL_NONE);
  const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("GL: the shadow map target is incomplete (" + std::to_string(status) + ")");
    return false;
  }
  return true;
}

Target& GlBackend::TargetFor(const RenderTexture& texture) {
  Target& target = targets_[KeyOf(texture)];
  if (target.revision != texture.revision() || target.width != texture.width() || target.height != texture.height()) {
    MakeColorTarget(target, texture.width(), texture.height());
    target.revision = texture.revision();
  }
  return target;
}

const Mesh* GlBackend::UploadSource(const Mesh& mesh, std::unique_ptr<Mesh>& reread) {
  if (!mesh.cpuReleased()) return mesh.indices.empty() ? nullptr : &mesh;
  reread = Models::Reread(mesh);
  return reread && !reread->indices.empty() ? reread.get() : nullptr;
}

bool GlBackend::KeepOnGpu(const Mesh& mesh) {
  // Both uploads read the triangles; after them nothing does.
  const bool drawable = MeshFor(mesh).indexCount > 0;
  return DepthMeshFor(mesh).indexCount > 0 && drawable;
}

GpuMesh& GlBackend::MeshFor(const Mesh& mesh, bool instanced) {
  auto& cache = instanced ? meshes_ : plainMeshes_;
  auto [m, added] = cache.FindOrAdd(KeyOf(mesh));
  if (!added) return m;
  std::unique_ptr<Mesh> reread;
  const Mesh* source = UploadSource(mesh, reread);
  if (!source) return m;  // nothing to draw: indexCount stays 0
  const Mesh& data = *source;
  ++meshUploads_;
  gl.GenVertexArrays(1, &m.vao);
  gl.GenBuffers(1, &m.vbo);
  gl.GenBuffers(1, &m.ibo);
  gl.BindVertexArray(m.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                data.vertices.data(), GL_STATIC_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                data.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(MeshVertex);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  gl.EnableVertexAttribArray(3);
  gl.VertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, paletteIndex)));
  if (instanced) SetInstanceAttributes(true);
  gl.BindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  // Room for this mesh's depth twin now, while loading: its shadow may first
  // be drawn in play, and the welding scratch would grow there.
  corners_.reserve(data.vertices.size());
  cornerOf_.reserve(data.vertices.size());
  weldedPositions_.reserve(data.vertices.size());
  weldedIndices_.reserve(data.indices.size());
  m.palette = !data.vertices.empty() && std::all_of(data.vertices.begin(), data.vertices.end(),
                                                    [](const MeshVertex& v) { return v.paletteIndex >= 0; });
  return m;
}

void GlBackend::SetInstanceAttributes(bool tint, GLuint buffer, size_t offset) {
  gl.BindBuffer(GL_ARRAY_BUFFER, buffer ? buffer : instanceRing_[0].buffer);
  const GLsizei istride = sizeof(InstanceData);
  for (GLuint column = 0; column < 4; ++column) {
    gl.EnableVertexAttribArray(4 + column);
    gl.VertexAttribPointer(4 + column, 4, GL_FLOAT, GL_FALSE, istride,
                           reinterpret_cast<void*>(offset + offsetof(InstanceData, model) + column * sizeof(Vec4)));
    gl.VertexAttribDivisor(4 + column, 1);
  }
  if (!tint) return;
  gl.EnableVertexAttribArray(8);
  gl.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, istride,
                         reinterpret_cast<void*>(offset + offsetof(InstanceData, tint)));
  gl.VertexAttribDivisor(8, 1);
}

GpuMesh& GlBackend::DepthMeshFor(const Mesh& mesh) {
  auto [m, added] = depthMeshes_.FindOrAdd(KeyOf(mesh));
  if (!added) return m;
  std::unique_ptr<Mesh> reread;
  const Mesh* source = UploadSource(mesh, reread);
  if (!source) return m;
  const Mesh& data = *source;
  ++meshUploads_;
  // Depth needs positions only. Voxel faces carry their own normals, so a box
  // has 24 vertices where 8 corners do: welding the corners cuts the vertex
  // work of the shadow pass to about a third. Sorting the vertices by
  // position puts the ones sharing a corner next to each other.
  corners_.clear();
  for (uint32_t v = 0; v < data.vertices.size(); ++v) corners_.push_back({data.vertices[v].position, v});
  std::sort(corners_.begin(), corners_.end(), [](const Corner& a, const Corner& b) {
    if (a.position.x != b.position.x) return a.position.x < b.position.x;
    if (a.position.y != b.position.y) return a.position.y < b.position.y;
    if (a.position.z != b.position.z) return a.position.z < b.position.z;
    return a.vertex < b.vertex;
  });
  std::vector<Vec3>& positions = weldedPositions_;
  std::vector<uint32_t>& indices = weldedIndices_;
  positions.clear();
  indices.clear();
  cornerOf_.resize(data.vertices.size());
  for (size_t i = 0; i < corners_.size(); ++i) {
    if (i == 0 || corners_[i].position != corners_[i - 1].position) positions.push_back(corners_[i].position);
    cornerOf_[corners_[i].vertex] = static_cast<uint32_t>(positions.size() - 1);
  }
  for (uint32_t index : data.indices)
    if (index < data.vertices.size()) indices.push_back(cornerOf_[index]);
  indices.resize(indices.size() / 3 * 3);
  gl.GenVertexArrays(1, &m.vao);
  gl.GenBuffers(1, &m.vbo);
  gl.GenBuffers(1, &m.ibo);
  gl.BindVertexArray(m.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(Vec3)), positions.data(),
                GL_STATIC_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  SetInstanceAttributes(false);
  gl.BindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(indices.size());
  return m;
}

GLuint GlBackend::TextureFor(const Image* image) {
  if (!image || image->width() <= 0 || image->height() <= 0) return white_;
  GpuTexture& t = textures_.FindOrAdd(KeyOf(*image)).first;
  // An image too wide for one row of it in the upload band goes up in four bytes a texel.
  const bool alphaMask = image->alphaMask && static_cast<size_t>(image->width()) <= sizeof(uploadBand_);
  if (t.id && t.revision == image->revision() && t.nearest == image->nearestFilter && t.alphaMask == alphaMask)
    return t.id;
  if (!t.id) gl.GenTextures(1, &t.id);
  gl.BindTexture(GL_TEXTURE_2D, t.id);
  if (alphaMask) {
    // One byte a texel, swizzled back to white with that alpha: the UI
    // program reads the same colour from a quarter of the memory (and the
    // black of empty texels no longer darkens the edges of glyphs).
    const int w = image->width(), h = image->height();
    const size_t row = static_cast<size_t>(w);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    const int bandRows = static_cast<int>(std::max<size_t>(1, sizeof(uploadBand_) / row));
    const uint8_t* pixels = image->pixels().data();
    for (int top = 0; top < h; top += bandRows) {
      const int rows = std::min(bandRows, h - top);
      for (int i = 0; i < rows; ++i) {
        const uint8_t* source = pixels + static_cast<size_t>(top + i) * row * 4;
        uint8_t* target = uploadBand_ + static_cast<size_t>(rows - 1 - i) * row;
        for (int x = 0; x < w; ++x) target[x] = source[x * 4 + 3];
      }
      gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, h - top - rows, w, rows, GL_RED, GL_UNSIGNED_BYTE, uploadBand_);
    }
    const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    for (int channel = 0; channel < 4; ++channel) gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + channel, swizzle[channel]);
    t.bytes = row * static_cast<size_t>(h);
  } else {
    if (t.alphaMask) {
      const GLint identity[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
      for (int channel = 0; channel < 4; ++channel)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R + channel, identity[channel]);
    }
    UploadRgba(*image);
    t.bytes = static_cast<size_t>(image->width()) * static_cast<size_t>(image->height()) * 4;
  }
  const GLint filter = image->nearestFilter ? GL_NEAREST : GL_LINEAR;
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.revision = image->revision();
  t.nearest = image->nearestFilter;
  t.alphaMask = alphaMask;
  return t.id;
}

void GlBackend::UploadRgba(const Image& image) {
  // Image rows run top to bottom; GL's first row is the bottom (v = 0). The
  // rows go up flipped in bands through one kept buffer: a glyph atlas that
  // grows in play is uploaded again without a heap allocation.
  const int w = image.width(), h = image.height();
  const size_t row = static_cast<size_t>(w) * 4;
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  const int bandRows = static_cast<int>(std::max<size_t>(1, sizeof(uploadBand_) / row));
  const uint8_t* pixels = image.pixels().data();
  for (int top = 0; top < h; top += bandRows) {
    const int rows = std::min(bandRows, h - top);
    if (rows == 1 && row > sizeof(uploadBand_)) {
      // A row wider than the band goes up as it is.
      gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, h - 1 - top, w, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels + top * row);
      continue;
    }
    for (int i = 0; i < rows; ++i) std::memcpy(uploadBand_ + (rows - 1 - i) * row, pixels + (top + i) * row, row);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, h - top - rows, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, uploadBand_);
  }
}

size_t GlBackend::UploadInstances(const InstanceData* instances, size_t count) {
  InstanceRing& ring = instanceRing_[ringIndex_];
  const size_t bytes = count * sizeof(InstanceData);
  gl.BindBuffer(GL_ARRAY_BUFFER, ring.buffer);
  if (ringOffset_ + bytes > ring.capacity) {
    // Fresh, larger storage; the draws already queued keep the old one.
    ring.capacity = std::max({ring.capacity * 2, ringOffset_ + bytes, kInstanceRingStart});
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ring.capacity), nullptr, GL_STREAM_DRAW);
    ringOffset_ = 0;
  }
  const size_t offset = ringOffset_;
  void* target = gl.MapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                                   GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (target) {
    std::memcpy(target, instances, bytes);
    gl.UnmapBuffer(GL_ARRAY_BUFFER);
  } else if (warnedShaders_.insert("#instance-map").second) {
    Log::Warning("GL: the instance buffer cannot be mapped; instances may be misplaced (reported once)");
  }
  // Attribute offsets stay aligned to a vector.
  ringOffset_ += (bytes + 15) / 16 * 16;
  return offset;
}

void GlBackend::Evict() {
  // Meshes, images and targets that were destroyed: free their GL objects now and then.
  for (auto* cache : {&meshes_, &plainMeshes_, &depthMeshes_})
    cache->EraseIf([this](uint64_t key, GpuMesh& m) {
      if (KeyAlive(key)) return false;
      gl.DeleteVertexArrays(1, &m.vao);
      gl.DeleteBuffers(1, &m.vbo);
      gl.DeleteBuffers(1, &m.ibo);
      return true;
    });
  textures_.EraseIf([this](uint64_t key, GpuTexture& t) {
    if (KeyAlive(key)) return false;
    gl.DeleteTextures(1, &t.id);
    return true;
  });
  for (auto it = targets_.begin(); it != targets_.end();) {
    if (KeyAlive(it->first)) {
      ++it;
    } else {
      DeleteTarget(it->second);
      it = targets_.erase(it);
    }
  }
}

size_t GlBackend::TextureBytes() const {
  size_t total = 0;
  textures_.ForEach([&total](const GpuTexture& t) { total += t.bytes; });
  return total;
}

size_t GlBackend::TargetBytes() const {
  auto bytes = [](const Target& t, size_t depthTexel) {
    const size_t texels = static_cast<size_t>(t.width) * static_cast<size_t>(t.height);
    return (t.color ? texels * 4 : 0) + (t.depth && !t.sharedDepth ? texels * depthTexel : 0);
  };
  size_t total = bytes(world_, 4) + bytes(screen_, 4) + bytes(scratch_, 4) + bytes(warm_, 4);
  for (const Target* shadow : {&shadowMap_, &staticShadowMap_, &warmShadow_}) total += bytes(*shadow, 2);
  for (const auto& [key, t] : targets_) total += bytes(t, 4);
  return total;
}

void GlBackend::BeginFrame(int drawableWidth, int drawableHeight, int worldWidth, int worldHeight, bool clear) {
  if (++frame_ % 120 == 0) Evict();
  // The effect's copy would otherwise stay for the rest of the run after one skill.
  if (scratch_.fbo && frame_ - lastEffectFrame_ > kEffectImageIdleFrames) DeleteTarget(scratch_);
  ringIndex_ = (ringIndex_ + 1) % kInstanceRing;
  ringOffset_ = 0;
  if (InstanceRing& ring = instanceRing_[ringIndex_]; ring.fence) {
    // Three frames on this is almost always signalled already.
    gl.ClientWaitSync(ring.fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000ull);
    gl.DeleteSync(ring.fence);
    ring.fence = nullptr;
  }
  WarmExpected();
  drawableWidth_ = std::max(1, drawableWidth);
  drawableHeight_ = std::max(1, drawableHeight);
  worldWidth = std::clamp(worldWidth, 1, drawableWidth_);
  worldHeight = std::clamp(worldHeight, 1, drawableHeight_);
  if (noWorld_) {
    presented_ = true;  // the black window is all the world there is
    hasImage_ = false;
    uiCommands_.clear();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.Viewport(0, 0, drawableWidth_, drawableHeight_);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(0, 0, 0, 1);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    return;
  }
  if (world_.width != worldWidth || world_.height != worldHeight || world_.bgra != worldBgra_) {
    if (scratch_.sharedDepth) DeleteTarget(scratch_);  // it draws with the old world's depth
    MakeColorTarget(world_, worldWidth, worldHeight, 0, true, worldBgra_);
  }
  presented_ = false;
  hasImage_ = false;
  uiCommands_.clear();
  gl.BindFramebuffer(GL_FRAMEBUFFER, world_.fbo);
  gl.Viewport(0, 0, worldWidth, worldHeight);
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.DepthMask(GL_TRUE);
  gl.ClearColor(0, 0, 0, 1);
  if (clear) gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlBackend::BeginShadowPass(int width, int height, ShadowPass kind) {
  Target& target = kind == ShadowPass::Static ? staticShadowMap_ : shadowMap_;
  width = std::max(4, width);
  height = std::max(4, height);
  if (target.width != width || target.height != height) MakeShadowTarget(target, width, height);
  gl.Disable(GL_SCISSOR_TEST);
  gl.DepthMask(GL_TRUE);
  if (kind == ShadowPass::Dynamic && staticShadowMap_.width == width && staticShadowMap_.height == height) {
    // The still casters' depth as the cached map holds it; the moving ones go on top.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, staticShadowMap_.fbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo);
    gl.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  } else {
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    gl.Clear(GL_DEPTH_BUFFER_BIT);
  }
  sampledShadow_ = target.depth;
  gl.Viewport(0, 0, width, height);
  gl.Disable(GL_BLEND);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  // Casters stay off the outermost texels, which clamp-to-edge hands to every
  // receiver outside the map: those read as lit without a test per fragment.
  gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(1, 1, width - 2, height - 2);
  // Back faces into the map: lit faces then never shadow themselves.
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_FRONT);
  gl.Enable(GL_POLYGON_OFFSET_FILL);
  gl.PolygonOffset(1.5f, 3.0f);
  gl.UseProgram(shadow_.id);
  current_ = &shadow_;
}

void GlBackend::UseStaticShadowMap() {
  if (staticShadowMap_.depth) sampledShadow_ = staticShadowMap_.depth;
}

void GlBackend::DrawShadowCasters(const Mesh& mesh, const InstanceData* instances, size_t count,
                                  const Mat4& lightViewProjection) {
  if (count == 0 || !mesh.hasTriangles()) return;
  GpuMesh& m = DepthMeshFor(mesh);
  if (m.indexCount == 0) return;
  gl.UniformMatrix4fv(Uniform(shadow_, "u_ViewProjection"), 1, GL_FALSE, &lightViewProjection[0][0]);
  const size_t offset = UploadInstances(instances, count);
  gl.BindVertexArray(m.vao);
  SetInstanceAttributes(false, instanceRing_[ringIndex_].buffer, offset);
  gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
}

void GlBackend::EndShadowPass() {
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.CullFace(GL_BACK);
  gl.BindVertexArray(0);
}

void GlBackend::BeginCameraPass(const CameraPass& pass) {
  pass_ = pass;
  passTarget_ = pass.target ? &TargetFor(*pass.target) : &world_;
  const int vx = static_cast<int>(pass.viewport.x), vy = static_cast<int>(pass.viewport.y);
  const int vw = std::max(1, static_cast<int>(pass.viewport.z)), vh = std::max(1, static_cast<int>(pass.viewport.w));
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.DepthMask(GL_TRUE);
  if (pass.postProcess) {
    // A post-processed screen camera covering the world image draws with the
    // world's own depth buffer: the scratch image needs no depth of its own
    // (at 1280x720 that is 3.5 MB), and a camera that keeps depth sees the
    // world's, as it would without the effect.
    const GLuint depth = passTarget_ == &world_ && vw == world_.width && vh == world_.height ? world_.depth : 0;
    lastEffectFrame_ = frame_;
    // In the target's own texel order: the meshes then draw into it with the
    // driver code they already have for the world image (readied while
    // loading), not with a new set the first effect would make.
    const bool bgra = passTarget_->bgra;
    if (scratch_.width != vw || scratch_.height != vh || scratch_.sharedDepth != (depth != 0) ||
        scratch_.bgra != (bgra && !gles_))
      MakeColorTarget(scratch_, vw, vh, depth, true, bgra);
    if (pass.clear != ClearFlags::SolidColor) {
      // Drawing over what is there: start from the target's current image.
      gl.BindFramebuffer(GL_READ_FRAMEBUFFER, passTarget_->fbo);
      gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, scratch_.fbo);
      gl.BlitFramebuffer(vx, vy, vx + vw, vy + vh, 0, 0, vw, vh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, scratch_.fbo);
    gl.Viewport(0, 0, vw, vh);
    gl.Disable(GL_SCISSOR_TEST);
  } else {
    gl.BindFramebuffer(GL_FRAMEBUFFER, passTarget_->fbo);
    gl.Viewport(vx, vy, vw, vh);
    // A camera with a partial rect clears only its rect.
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(vx, vy, vw, vh);
  }
  if (pass.clear == ClearFlags::SolidColor) {
    gl.ClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, pass.clearColor.a);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  } else if (pass.clear == ClearFlags::DepthOnly) {
    gl.Clear(GL_DEPTH_BUFFER_BIT);
  }
  gl.Disable(GL_SCISSOR_TEST);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  gl.Disable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

  ++passSerial_;
  current_ = nullptr;
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, sampledShadow_);
  gl.ActiveTexture(GL_TEXTURE0);
}

bool GlBackend::BuildMeshProgram(Program& program, int look, int shadows, int palette) {
  program.built = true;
  // On the stack: a program built in play puts nothing more on the heap than the driver does.
  char defines[256];
  std::snprintf(defines, sizeof(defines), "#define MODE %d\n#define SHADOWS %d\n#define PALETTE %d\n%s", look, shadows,
                palette, glsl::MeshDefines());
  if (!Build(program, glsl::kMeshVertex, glsl::kMeshFragment, "mesh", defines)) {
    if (program.id) gl.DeleteProgram(program.id);
    program.id = 0;
    return false;
  }
  gl.UseProgram(program.id);
  gl.Uniform1i(Uniform(program, "u_MainTex"), 0);
  if (shadows) gl.Uniform1i(Uniform(program, "u_ShadowMap"), 1);
  current_ = nullptr;
  return true;
}

Program& GlBackend::MeshProgram(int look, bool shadows, bool palette) {
  if (!LookSamplesShadows(look)) shadows = false;
  Program& program = meshPrograms_[look][shadows ? 1 : 0][palette ? 1 : 0];
  if (!program.built) BuildMeshProgram(program, look, shadows ? 1 : 0, palette ? 1 : 0);
  return program;
}

void GlBackend::UsePassUniforms(Program& program) {
  if (current_ != &program) {
    gl.UseProgram(program.id);
    current_ = &program;
  }
  if (program.passSerial == passSerial_) return;
  program.passSerial = passSerial_;
  const CameraPass& pass = pass_;
  const Mat4 viewProjection = pass.projection * pass.view;
  const SceneLighting& l = pass.lighting;
  gl.UniformMatrix4fv(Uniform(program, "u_ViewProjection"), 1, GL_FALSE, &viewProjection[0][0]);
  gl.UniformMatrix4fv(Uniform(program, "u_ShadowViewProjection"), 1, GL_FALSE, &l.shadowViewProjection[0][0]);
  gl.Uniform3f(Uniform(program, "u_LightDirection"), l.lightDirection.x, l.lightDirection.y, l.lightDirection.z);
  gl.Uniform3f(Uniform(program, "u_LightColor"), l.lightColor.r, l.lightColor.g, l.lightColor.b);
  gl.Uniform3f(Uniform(program, "u_Ambient"), l.ambientColor.r, l.ambientColor.g, l.ambientColor.b);
  gl.Uniform3f(Uniform(program, "u_CameraPosition"), pass.cameraPosition.x, pass.cameraPosition.y,
               pass.cameraPosition.z);
  gl.Uniform1f(Uniform(program, "u_ShadowStrength"), l.shadowStrength);
  gl.Uniform4f(Uniform(program, "u_Fog"), l.fogStart, l.fogEnd, l.fog ? 1.0f : 0.0f, l.rimStrength);
  gl.Uniform3f(Uniform(program, "u_FogColor"), l.fogColor.r, l.fogColor.g, l.fogColor.b);
}

int GlBackend::MeshMode(const Material* material) {
  const std::string& shader = material->shader();
  if (shader == shaders::kLit) return 0;
  if (shader == shaders::kDiffuse) return 1;
  if (shader == shaders::kUnlit || shader == shaders::kUi) return 2;
  if (shader == shaders::kGrayscale) return 3;
  if (warnedShaders_.insert(shader).second) Log::Warning("GL: unknown shader \"" + shader + "\"; drawing it as Lit");
  return 0;
}

void GlBackend::DrawMeshes(const MeshDraw& draw) {
  if (!draw.mesh || !draw.material || draw.instanceCount == 0 || !draw.mesh->hasTriangles()) return;
  GpuMesh& m = MeshFor(*draw.mesh);
  if (m.indexCount == 0) return;  // released, and its file no longer reads (logged)
  const Material& material = *draw.material;
  GLuint texture = white_;
  if (const RenderTexture* rt = material.GetRenderTexture("_MainTex")) texture = TargetFor(*rt).color;
  else texture = TextureFor(material.mainTexture());
  gl.BindTexture(GL_TEXTURE_2D, texture);
  const int built = programsBuilt_;
  Program& program = MeshProgram(MeshMode(&material), draw.receiveShadows && pass_.lighting.shadows, m.palette);
  if (!program.id) return;  // it did not compile (logged once)
  // A program first met in a draw was not readied by ExpectDraw: say which.
  if (programsBuilt_ != built)
    Log::Info("GL: the program of " + draw.mesh->name() + " / " + material.name() + " was compiled at its first draw (frame " +
              std::to_string(frame_) + ")");
  UsePassUniforms(program);
  const Color tint = material.tint();
  gl.Uniform4f(Uniform(program, "u_Color"), tint.r, tint.g, tint.b, tint.a);
  if (draw.blended) {
    gl.Enable(GL_BLEND);
    gl.DepthMask(GL_FALSE);
  } else {
    gl.Disable(GL_BLEND);
    gl.DepthMask(GL_TRUE);
  }
  const size_t offset = UploadInstances(draw.instances, draw.instanceCount);
  gl.BindVertexArray(m.vao);
  SetInstanceAttributes(true, instanceRing_[ringIndex_].buffer, offset);
  gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                           static_cast<GLsizei>(draw.instanceCount));
}

void GlBackend::ExpectDraw(const Mesh& mesh, const Material& material, bool receiveShadows, bool blended) {
  if (!mesh.hasTriangles()) return;
  const int look = MeshMode(&material);
  const bool palette = MeshFor(mesh).palette;
  const bool lookShadows = receiveShadows && LookSamplesShadows(look);
  // A receiver is drawn with the lookup near casters and without it elsewhere.
  expected_ |= 1u << WarmBit(look, palette, false, blended);
  if (lookShadows) expected_ |= 1u << WarmBit(look, palette, true, blended);
}

void GlBackend::WarmExpected() {
  if (warmBgra_ != worldBgra_) {
    warmed_ = 0;  // the world image changed its texel order: the driver's code for it is new
    warmBgra_ = worldBgra_;
  }
  const uint32_t pending = expected_ & ~warmed_;
  if (pending == 0) return;
  warmed_ |= pending;
  if (!warm_.fbo) {
    // The world image's formats at the smallest size; what is drawn is never shown.
    if (!MakeColorTarget(warm_, 4, 4, 0, true, worldBgra_) || !MakeShadowTarget(warmShadow_, 4, 4)) return;
    for (int palette = 0; palette < 2; ++palette) {
      Mesh& m = warmMeshes_[palette];
      const float index = palette ? 0.0f : -1.0f;
      m.vertices = {{{-1, -1, 0}, {0, 0, -1}, {0, 0}, index},
                    {{1, -1, 0}, {0, 0, -1}, {1, 0}, index},
                    {{0, 1, 0}, {0, 0, -1}, {0.5f, 1}, index}};
      m.indices = {0, 2, 1};
    }
    const InstanceData one;
    gl.GenBuffers(1, &warmInstance_);
    gl.BindBuffer(GL_ARRAY_BUFFER, warmInstance_);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof(one), &one, GL_STATIC_DRAW);
  } else if (warm_.bgra != (worldBgra_ && !gles_)) {
    MakeColorTarget(warm_, 4, 4, 0, true, worldBgra_);
  }
  // The state of a camera pass and of DrawMeshes, so the driver meets the
  // same combination it will meet in play.
  gl.BindFramebuffer(GL_FRAMEBUFFER, warm_.fbo);
  gl.Viewport(0, 0, warm_.width, warm_.height);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_POLYGON_OFFSET_FILL);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, warmShadow_.depth);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, white_);
  for (int bit = 0; bit < 32; ++bit) {
    if (!(pending & (1u << bit))) continue;
    const bool blended = bit & 1, shadows = bit & 2, palette = bit & 4;
    const int look = bit >> 3;
    Program& program = MeshProgram(look, shadows, palette);
    if (!program.id) continue;
    gl.UseProgram(program.id);
    if (blended) {
      gl.Enable(GL_BLEND);
      gl.DepthMask(GL_FALSE);
    } else {
      gl.Disable(GL_BLEND);
      gl.DepthMask(GL_TRUE);
    }
    GpuMesh& m = MeshFor(warmMeshes_[palette ? 1 : 0]);
    gl.BindVertexArray(m.vao);
    SetInstanceAttributes(true, warmInstance_, 0);
    gl.DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, 1);
  }
  gl.BindVertexArray(0);
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);
  current_ = nullptr;
}

void GlBackend::EndCameraPass() {
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_BLEND);
  if (pass_.postProcess && passTarget_) DrawScreenEffect();
  gl.BindVertexArray(0);
  passTarget_ = nullptr;
}

void GlBackend::UploadEffectIndices(int columns, int rows) {
  // Built in the upload band (the grid's indices fit in it), so no scratch is kept for them.
  static_assert((kEffectGridIndices + 6) * sizeof(uint32_t) <= sizeof(uploadBand_));
  uint32_t* indices = reinterpret_cast<uint32_t*>(uploadBand_);
  size_t n = 0;
  const uint32_t stride = static_cast<uint32_t>(columns + 1);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const uint32_t a = static_cast<uint32_t>(row) * stride + static_cast<uint32_t>(column);
      const uint32_t b = a + 1, c = a + stride, d = c + 1;
      for (uint32_t index : {a, c, b, b, c, d}) indices[n++] = index;
    }
  }
  const uint32_t corner = kEffectGridVertices;
  for (uint32_t index : {corner, corner + 2, corner + 1, corner + 1, corner + 2, corner + 3}) indices[n++] = index;
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, effectIbo_);
  gl.BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * sizeof(uint32_t)), indices);
}

void GlBackend::DrawScreenEffect() {
  const Material& material = *pass_.postProcess;
  const std::string& shader = material.shader();
  const bool wave = shader == shaders::kShockWave, gray = shader == shaders::kGrayscale;
  const int vx = static_cast<int>(pass_.viewport.x), vy = static_cast<int>(pass_.viewport.y);
  const int vw = std::max(1, static_cast<int>(pass_.viewport.z)), vh = std::max(1, static_cast<int>(pass_.viewport.w));
  Program* program = &UiProgram(gray ? kUiGrayscale : kUiNormal);
  if (!program->id) program = &UiProgram(kUiNormal);
  if (!program->id) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, passTarget_->fbo);
  gl.Viewport(vx, vy, vw, vh);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_BLEND);
  gl.UseProgram(program->id);
  current_ = program;
  gl.Uniform2f(Uniform(*program, "u_Screen"), static_cast<float>(vw), static_cast<float>(vh));
  gl.Uniform4f(Uniform(*program, "u_Color"), 1, 1, 1, 1);
  gl.BindTexture(GL_TEXTURE_2D, scratch_.color);

  // The ring: where a point of the image is pushed along the line from the
  // centre, by (1 - x^2) x of its strength across the ring's width, fading
  // over its time.
  const float t = pass_.time - material.GetFloat("_StartTime", -1000.0f);
  const float duration = material.GetFloat("_Duration", 1.0f);
  const bool ringShows = wave && t >= 0.0f && t < duration;
  const Color white(1, 1, 1, 1);
  const float w = static_cast<float>(vw), h = static_cast<float>(vh);
  UiVertex* corners = &effectVertices_[kEffectGridVertices];
  corners[0] = {{0, 0}, {0, 1}, white};
  corners[1] = {{w, 0}, {1, 1}, white};
  corners[2] = {{0, h}, {0, 0}, white};
  corners[3] = {{w, h}, {1, 0}, white};
  size_t vertexCount = 4, firstVertex = kEffectGridVertices;
  GLsizei indexCount = 6;
  size_t firstIndex = kEffectGridIndices;
  if (ringShows) {
    const bool wide = vw >= vh;
    const int columns = wide ? kEffectCellsLong : kEffectCellsShort, rows = wide ? kEffectCellsShort : kEffectCellsLong;
    if (wide != effectGridWide_) {
      effectGridWide_ = wide;
      UploadEffectIndices(columns, rows);
    }
    const Vec4 center = material.HasProperty("_CenterUV") ? material.GetVector("_CenterUV") : Vec4(0.5f, 0.5f, 0, 0);
    const float aspect = material.GetFloat("Aspect", w / h);
    const float speed = material.GetFloat("_Speed", 1.2f), width = std::max(1e-4f, material.GetFloat("_Width", 0.08f));
    const float strength = material.GetFloat("_Strength", 0.03f);
    const float radius = t * speed, fade = 1.0f - t / duration;
    size_t v = 0;
    for (int row = 0; row <= rows; ++row) {
      for (int column = 0; column <= columns; ++column) {
        Vec2 uv(static_cast<float>(column) / columns, 1.0f - static_cast<float>(row) / rows);
        const Vec2 position(uv.x * w, (1.0f - uv.y) * h);
        const float dx = (uv.x - center.x) * aspect, dy = uv.y - center.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        const float x = (distance - radius) / width;
        if (std::abs(x) < 1.0f) {
          const float push = (1.0f - x * x) * x * strength * fade;
          const float length = std::sqrt((dx + 1e-6f) * (dx + 1e-6f) + (dy + 1e-6f) * (dy + 1e-6f));
          uv.x -= (dx + 1e-6f) / length * push / aspect;
          uv.y -= (dy + 1e-6f) / length * push;
        }
        effectVertices_[v++] = {position, uv, white};
      }
    }
    vertexCount = kEffectGridVertices + 4;
    firstVertex = 0;
    indexCount = kEffectGridIndices;
    firstIndex = 0;
  }
  gl.BindVertexArray(effectVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, effectVbo_);
  gl.BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstVertex * sizeof(UiVertex)),
                   static_cast<GLsizeiptr>(vertexCount * sizeof(UiVertex)),
                   &effectVertices_[firstVertex]);
  gl.DrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT,
                  reinterpret_cast<void*>(static_cast<uintptr_t>(firstIndex) * sizeof(uint32_t)));
}

void GlBackend::BlitWorld(GLuint fbo) {
  // Drawn, not blitted: llvmpipe blits through a general path that costs a
  // fifth more than this one texture read on a rectangle. A same-size image
  // is read texel for pixel (nearest), so scale 1 changes no pixel.
  const bool stretched = world_.width != drawableWidth_ || world_.height != drawableHeight_;
  gl.BindTexture(GL_TEXTURE_2D, world_.color);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, stretched ? GL_LINEAR : GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, stretched ? GL_LINEAR : GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.Viewport(0, 0, drawableWidth_, drawableHeight_);
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Disable(GL_BLEND);
  gl.UseProgram(stretch_.id);
  current_ = &stretch_;
  gl.BindVertexArray(rectangle_.vao);
  gl.DrawElements(GL_TRIANGLES, rectangle_.indexCount, GL_UNSIGNED_INT, nullptr);
  gl.BindVertexArray(0);
}

void GlBackend::Present() {
  if (presented_) return;
  BlitWorld(0);
  presented_ = true;
}

void GlBackend::DrawUi(const UiDrawList& list, int windowWidth, int windowHeight) {
  Present();
  if (list.batches.empty() || list.indices.empty() || list.vertices.empty()) return;
  uiScreen_ = Vec2(static_cast<float>(std::max(1, windowWidth)), static_cast<float>(std::max(1, windowHeight)));
  gl.BindVertexArray(uiVao_);  // the index buffer binding belongs to the vertex array
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(),
                GL_STREAM_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                list.indices.data(), GL_STREAM_DRAW);
  // Window pixels to framebuffer pixels for clipping (high-DPI screens).
  const float sx = static_cast<float>(drawableWidth_) / uiScreen_.x;
  const float sy = static_cast<float>(drawableHeight_) / uiScreen_.y;
  for (const UiBatch& batch : list.batches) {
    if (batch.indexCount == 0 || batch.firstIndex + batch.indexCount > list.indices.size()) continue;
    UiCommand& command = uiCommands_.emplace_back();
    command.texture = white_;
    if (batch.renderTexture) command.texture = TargetFor(*batch.renderTexture).color;
    else if (batch.texture) command.texture = TextureFor(batch.texture);
    else if (batch.material && batch.material->mainTexture()) command.texture = TextureFor(batch.material->mainTexture());
    command.tint = batch.material ? batch.material->tint() : Color();
    command.mode = batch.material && batch.material->shader() == shaders::kGrayscale ? 3 : 0;
    if (batch.material && batch.material->shader() == shaders::kPattern) {
      command.mode = 4;
      const Color bg = batch.material->GetColor("_BGColor"), front = batch.material->GetColor("_FrontColor");
      command.patternBG = Vec4(bg.r, bg.g, bg.b, bg.a);
      command.patternFront = Vec4(front.r, front.g, front.b, front.a);
      command.patternAspect = batch.material->GetFloat("Aspect", 1.0f);
    }
    command.clip = batch.clip.z > 0;
    command.clipX = static_cast<int>(batch.clip.x * sx);
    command.clipY = static_cast<int>((uiScreen_.y - batch.clip.y - batch.clip.w) * sy);
    command.clipWidth = static_cast<int>(batch.clip.z * sx);
    command.clipHeight = static_cast<int>(batch.clip.w * sy);
    command.firstIndex = batch.firstIndex;
    command.indexCount = batch.indexCount;
  }
  DrawUiCommands(0);
}

void GlBackend::DrawUiCommands(GLuint fbo) {
  if (uiCommands_.empty()) return;
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.Viewport(0, 0, drawableWidth_, drawableHeight_);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.BindVertexArray(uiVao_);
  Program* used = nullptr;
  bool screenSet[kUiLookCount] = {};
  for (const UiCommand& command : uiCommands_) {
    int look = command.mode == 4 ? kUiPattern : command.mode == 3 ? kUiGrayscale : kUiNormal;
    if (!UiProgram(look).id) look = kUiNormal;  // a look that does not build is drawn plain
    Program& program = UiProgram(look);
    if (used != &program) {
      used = &program;
      gl.UseProgram(program.id);
      current_ = &program;
    }
    if (!screenSet[look]) {
      gl.Uniform2f(Uniform(program, "u_Screen"), uiScreen_.x, uiScreen_.y);
      screenSet[look] = true;
    }
    gl.BindTexture(GL_TEXTURE_2D, command.texture);
    if (look == kUiPattern) {
      gl.Uniform4f(Uniform(program, "u_PatternBG"), command.patternBG.x, command.patternBG.y, command.patternBG.z,
                   command.patternBG.w);
      gl.Uniform4f(Uniform(program, "u_PatternFront"), command.patternFront.x, command.patternFront.y,
                   command.patternFront.z, command.patternFront.w);
      gl.Uniform1f(Uniform(program, "u_PatternAspect"), command.patternAspect);
      gl.Uniform1f(Uniform(program, "u_Time"), static_cast<float>(Time::time()));
    } else {
      gl.Uniform4f(Uniform(program, "u_Color"), command.tint.r, command.tint.g, command.tint.b, command.tint.a);
    }
    if (command.clip) {
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(command.clipX, command.clipY, command.clipWidth, command.clipHeight);
    } else {
      gl.Disable(GL_SCISSOR_TEST);
    }
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(command.indexCount), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(static_cast<uintptr_t>(command.firstIndex) * sizeof(uint32_t)));
  }
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
  gl.BindVertexArray(0);
}

void GlBackend::EndFrame() {
  Present();
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  InstanceRing& ring = instanceRing_[ringIndex_];
  if (!ring.fence) ring.fence = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  hasImage_ = true;
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR && warnedShaders_.insert("#frame-error").second)
    Log::Warning("GL: error " + std::to_string(error) + " during a frame (reported once)");
}

void GlBackend::ReadTarget(const Target& target, Image& out) {
  out.Resize(target.width, target.height);
  std::vector<uint8_t> rows(static_cast<size_t>(target.width) * target.height * 4);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, target.width, target.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  std::vector<uint8_t>& pixels = out.MutablePixels();
  const size_t row = static_cast<size_t>(target.width) * 4;
  for (int y = 0; y < target.height; ++y)
    std::memcpy(&pixels[y * row], &rows[(target.height - 1 - y) * row], row);
}

bool GlBackend::ReadScreen(Image& out) {
  if (!hasImage_ || (!noWorld_ && !world_.fbo)) return false;
  // The window's back buffer is undefined after the swap: compose the same
  // image again, with the same stretch and the same UI draws.
  // Like the window it has no depth, and it lives only for the read: a share
  // picture taken once in a run should not keep a window-sized image.
  MakeColorTarget(screen_, drawableWidth_, drawableHeight_, 0, false, worldBgra_);  // cleared to black
  if (!noWorld_) BlitWorld(screen_.fbo);
  DrawUiCommands(screen_.fbo);
  ReadTarget(screen_, out);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  DeleteTarget(screen_);
  return true;
}

bool GlBackend::ReadTexture(const RenderTexture& texture, Image& out) {
  ReadTarget(TargetFor(texture), out);
  return true;
}

}  // namespace

std::unique_ptr<RenderBackend> CreateGlBackend(bool gles) {
  auto backend = std::make_unique<GlBackend>(gles);
  if (!backend->Start()) {
    Log::Error("Renderer: the GL backend could not start; use the headless renderer");
    return nullptr;
  }
  return backend;
}

}  // namespace engine
