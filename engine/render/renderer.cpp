// The frame: lists kept by components, instanced grouping with culling,
// shadow fitting, camera order, UI, present, and read-backs.
#include "engine/render/renderer.h"

#include <algorithm>
#include <tuple>
#include <cmath>
#include <functional>
#include <limits>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/models.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/textures.h"
#include "engine/render/window_sdl.h"
#include "engine/scene/game_object.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/ui/draw_list.h"

namespace engine {

namespace {

// Room a camera's group list and a new group's instance list start with.
constexpr size_t kGroupRoom = 96;
constexpr size_t kRoomyInstanceRoom = 512;
constexpr size_t kBurstInstanceRoom = 1024;
constexpr size_t kRendererRoom = 4096;
constexpr size_t kGroupInstanceRoom = 32;
constexpr size_t kSmallGroupInstanceRoom = 8;

// Six planes (a, b, c, d) with inside where a*x + b*y + c*z + d >= 0.
struct Frustum {
  Vec4 planes[6];
  explicit Frustum(const Mat4& m) {
    const Vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const Vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const Vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const Vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    planes[0] = row3 + row0;
    planes[1] = row3 - row0;
    planes[2] = row3 + row1;
    planes[3] = row3 - row1;
    planes[4] = row3 + row2;
    planes[5] = row3 - row2;
    for (Vec4& p : planes) p /= glm::length(Vec3(p));
  }
  bool SphereVisible(const Vec3& center, float radius) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), center) + p.w < -radius) return false;
    return true;
  }
  // The sphere moved up to `length` along `direction` (a unit vector) touches the inside.
  bool SweptSphereVisible(const Vec3& center, float radius, const Vec3& direction, float length) const {
    for (const Vec4& p : planes) {
      const float reach = std::max(0.0f, glm::dot(Vec3(p), direction)) * length;
      if (glm::dot(Vec3(p), center) + p.w + reach < -radius) return false;
    }
    return true;
  }
};

// World bounding sphere of a mesh placed by `model`.
void WorldSphere(const Mesh& mesh, const Mat4& model, Vec3& center, float& radius) {
  const Bounds& b = mesh.bounds();
  center = Vec3(model * Vec4(b.center(), 1.0f));
  const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  radius = glm::length(b.extents()) * scale;
}

bool InScene(const Component* c, const Scene* scene) {
  // An object being destroyed vanishes at once, not at the end of the frame.
  return c->isActiveAndEnabled() && !c->gameObject()->destroyRequested() &&
         (!scene || c->gameObject()->scene() == scene);
}

template <class T>
void AddUnique(std::vector<T*>& list, T* item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

// The camera/light convention: look along local +z, flip z for GL.
Mat4 ViewFrom(const Vec3& position, const Quat& rotation) {
  const Mat4 world = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

// The light-space (x, y of `lightView`) bounds of what `camera` sees between
// two world heights: the camera's frustum cut by that slab is a convex body
// whose corners are the frustum's own corners inside the slab and the points
// where its edges cross the slab's planes. False when the camera sees nothing
// of the slab.
bool SeenBetweenHeights(const Camera& camera, const Mat4& lightView, float bottom, float top, Vec2& low,
                        Vec2& high) {
  if (!(bottom < top)) return false;
  const Mat4 toWorld = glm::inverse(camera.ViewProjectionMatrix());
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    const Vec4 p = toWorld * Vec4(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f, 1.0f);
    if (!(std::abs(p.w) > 1e-12f)) return false;
    corners[i] = Vec3(p) / p.w;
  }
  low = Vec2(std::numeric_limits<float>::max());
  high = Vec2(std::numeric_limits<float>::lowest());
  bool any = false;
  auto add = [&](const Vec3& p) {
    const Vec2 q(lightView * Vec4(p, 1.0f));
    low = glm::min(low, q);
    high = glm::max(high, q);
    any = true;
  };
  for (const Vec3& c : corners)
    if (c.y >= bottom && c.y <= top) add(c);
  // Corners differing in one bit of their index share an edge.
  for (int a = 0; a < 8; ++a)
    for (int bit = 1; bit < 8; bit <<= 1) {
      const int b = a | bit;
      if (b == a) continue;
      for (const float level : {bottom, top}) {
        const float da = corners[a].y - level, db = corners[b].y - level;
        if ((da < 0) != (db < 0) && da != db) add(glm::mix(corners[a], corners[b], da / (da - db)));
      }
    }
  return any && std::isfinite(low.x) && std::isfinite(low.y) && std::isfinite(high.x) && std::isfinite(high.y);
}

// Texels of a fitted map along one side: whole steps of 32 up to the square's
// own size, kept as they are while they still hold what is needed without
// wasting more than a step, so the map is not made again every frame.
int FittedMapExtent(int needed, int current, int square) {
  constexpr int kStep = 32;
  needed = std::max(needed, 4);
  int rounded = (needed + kStep - 1) / kStep * kStep;
  if (rounded > square) rounded = std::max(needed, square);
  if (current >= needed && current <= std::min(rounded + kStep, square)) return current;
  return rounded;
}

}  // namespace

Renderer& Renderer::Main() {
  static Renderer renderer;
  return renderer;
}

bool Renderer::Init(Window* window) {
  if (!window || !window->isOpen()) {
    Log::Error("Renderer: no open window to draw into");
    return false;
  }
  std::unique_ptr<RenderBackend> backend = CreateGlBackend(window->isGles());
  if (!backend) return false;
  backend_ = std::move(backend);
  window_ = window;
  hasFrame_ = false;
  staticBuild_ = 0;
  hasShadowCenter_ = false;
  shadowMapWidth_ = shadowMapHeight_ = 0;
  warnedRenderScale_ = false;
  RefreshScreenSize();
  Models::ForEachLoaded([this](Mesh& mesh) { KeepOnGpu(mesh); });
  Log::Info(std::string("Renderer: ") + backend_->name() + " backend, " + std::to_string(drawableWidth_) + "x" +
            std::to_string(drawableHeight_));
  return true;
}

bool Renderer::InitNull(int width, int height) {
  backend_ = CreateNullRenderBackend();
  window_ = nullptr;
  hasFrame_ = false;
  staticBuild_ = 0;
  hasShadowCenter_ = false;
  shadowMapWidth_ = shadowMapHeight_ = 0;
  warnedRenderScale_ = false;
  SetScreenSize(width, height);
  return true;
}

void Renderer::Shutdown() {
  backend_.reset();
  window_ = nullptr;
  hasFrame_ = false;
  staticBuild_ = 0;
  hasShadowCenter_ = false;
  shadowMapWidth_ = shadowMapHeight_ = 0;
  staticScene_ = nullptr;
  warnedUninitialised_ = false;
  warnedRenderScale_ = false;
  stats_ = {};
}

void Renderer::SetScreenSize(int width, int height) {
  screenWidth_ = drawableWidth_ = std::max(1, width);
  screenHeight_ = drawableHeight_ = std::max(1, height);
}

void Renderer::RefreshScreenSize() {
  if (!window_) return;
  screenWidth_ = std::max(1, window_->width());
  screenHeight_ = std::max(1, window_->height());
  drawableWidth_ = std::max(1, window_->drawableWidth());
  drawableHeight_ = std::max(1, window_->drawableHeight());
}

void Renderer::WorldSize(int& width, int& height) {
  float scale = settings_.renderScale;
  if (!(scale >= RenderSettings::kMinRenderScale && scale <= 1.0f)) {
    const float fallback = std::isnan(scale) ? 1.0f : std::clamp(scale, RenderSettings::kMinRenderScale, 1.0f);
    if (!warnedRenderScale_)
      Log::Warning("Renderer: render scale " + std::to_string(scale) + " is outside [" +
                   std::to_string(RenderSettings::kMinRenderScale) + ", 1]; using " + std::to_string(fallback));
    warnedRenderScale_ = true;
    scale = fallback;
  }
  const double pixels = static_cast<double>(drawableWidth_) * drawableHeight_ * scale * scale;
  if (settings_.maxWorldPixels > 0 && pixels > settings_.maxWorldPixels)
    scale *= static_cast<float>(std::sqrt(settings_.maxWorldPixels / pixels));
  width = std::clamp(static_cast<int>(std::lround(static_cast<float>(drawableWidth_) * scale)), 1, drawableWidth_);
  height = std::clamp(static_cast<int>(std::lround(static_cast<float>(drawableHeight_) * scale)), 1, drawableHeight_);
}

void Renderer::ExpectMaterial(MeshRenderer& renderer, const Material& material) {
  if (!backend_ || !backend_->ReadiesDraws()) return;
  if (const Mesh* mesh = renderer.mesh())
    backend_->ExpectDraw(*mesh, material, renderer.receiveShadows && material.receiveShadows,
                         material.IsBlended() || renderer.color.a < 0.999f);
}

void Renderer::KeepOnGpu(Mesh& mesh) {
  if (!backend_ || !mesh.hasTriangles()) return;
  // A mesh released for an earlier backend is read again from its file.
  if (backend_->KeepOnGpu(mesh)) mesh.ReleaseCpuCopy();
}

void Renderer::Add(MeshRenderer* renderer) {
  // Room for every renderer a bounded world shows at once (its objects stay
  // under 3,000), so one more coming into play late in a run finds it.
  if (renderers_.capacity() == 0) renderers_.reserve(kRendererRoom);
  AddUnique(renderers_, renderer);
  // Told now, while pools fill at loading, the backend gets ready for such a
  // draw before play meets it.
  if (!backend_ || !backend_->ReadiesDraws()) return;
  if (const Material* material = renderer->material()) ExpectMaterial(*renderer, *material);
}
void Renderer::Remove(MeshRenderer* renderer) { RemoveItem(renderers_, renderer); }
void Renderer::Add(Camera* camera) { AddUnique(cameras_, camera); }
void Renderer::Remove(Camera* camera) { RemoveItem(cameras_, camera); }
void Renderer::Add(Light* light) { AddUnique(lights_, light); }
void Renderer::Remove(Light* light) { RemoveItem(lights_, light); }
const Mesh& Renderer::ParticleMesh(const Material& material) {
  // Untextured (the usual case) the colour cube looks the same for less.
  if (!material.mainTexture() && !material.GetRenderTexture("_MainTex")) return Mesh::UnitColorCube();
  return Mesh::UnitCube();
}

void Renderer::Add(ParticleSystem* system) {
  AddUnique(particleSystems_, system);
  // Bursts come in play (a death, a splash); their draw is readied now.
  if (!backend_ || !backend_->ReadiesDraws()) return;
  Material* material = Materials::Get(system->materialName);
  if (!material) material = Materials::Get("particles");
  if (!material) return;
  const bool blended = material->IsBlended() || system->startColor.a < 0.999f || system->endColor.a < 0.999f;
  backend_->ExpectDraw(ParticleMesh(*material), *material, false, blended);
}
void Renderer::Remove(ParticleSystem* system) { RemoveItem(particleSystems_, system); }

Camera* Renderer::MainCamera() const {
  Camera* best = nullptr;
  for (Camera* c : cameras_) {
    if (!c->isActiveAndEnabled() || c->targetTexture()) continue;
    if (!best || c->depth < best->depth) best = c;
  }
  return best;
}

void Renderer::PrepareSpareGroups() {
  spareKeys_.reserve(kSpareGroups);
  spareInstances_.reserve(kSpareLists);
  // Floors come in kinds that share the window: as stages change, two or three
  // kinds each hold hundreds of tiles at once, more than the lists grown at
  // load. These roomy lists sit at the bottom of the spares, so new groups
  // take the small ones first; a list that fills trades for one (TradeForRoomier).
  for (size_t i = 0; i < kRoomySpares; ++i) spareInstances_.emplace_back().reserve(kRoomyInstanceRoom);
  // Particles share one group: a scream that kills every creature in view
  // bursts into about 800 at once (long seeded runs), past any roomy list.
  spareInstances_.emplace_back().reserve(kBurstInstanceRoom);
  // A batch's receivers with no caster near: at most a whole floor kind, which
  // the window holds under twice a roomy list of.
  unshadowed_.reserve(2 * kRoomyInstanceRoom);
  // New kinds of draw keep coming in play (objects with a material of their
  // own) before any idle group is dropped: some are made ready at the first
  // frame. An index node is only made by an insertion, so one is inserted and
  // taken out again each time. The index's buckets are made now too, for
  // all the keys it can hold at once.
  groupIndex_.reserve(kSpareGroups + kMaxIdleGroups);
  for (size_t i = 0; i < kSpareGroupsReady; ++i) {
    auto [it, inserted] = groupIndex_.emplace(GroupKey{nullptr, nullptr, false, false}, 0);
    if (inserted) spareKeys_.push_back(groupIndex_.extract(it));
    spareInstances_.emplace_back().reserve(i < kSpareGroupsRoomy ? kGroupInstanceRoom : kSmallGroupInstanceRoom);
  }
}

void Renderer::TradeForRoomier(std::vector<InstanceData>& full, std::vector<DrawGroup>& groups) {
  // The roomiest list nobody draws from at this point of the frame: a spare,
  // or an idle group's (one empty so far; if it fills later it trades in turn).
  // Failing that, the roomiest list of a group that holds few instances (a
  // kind that once needed the room and shrank since): its instances move into
  // the full list's room and the full list's into its room, both in order.
  std::vector<InstanceData>* roomiest = nullptr;
  auto consider = [&](std::vector<InstanceData>& list, bool wantEmpty) {
    if (&list == &full || list.capacity() <= full.capacity()) return;
    if (wantEmpty ? !list.empty() : (list.capacity() < 2 * full.capacity() || list.size() > full.capacity())) return;
    if (!roomiest || list.capacity() > roomiest->capacity()) roomiest = &list;
  };
  for (std::vector<InstanceData>& spare : spareInstances_) consider(spare, true);
  for (DrawGroup& g : groups) consider(g.instances, true);
  if (!roomiest) {
    for (DrawGroup& g : groups) consider(g.instances, false);
  }
  if (!roomiest) return;  // the list grows as usual: more is drawn than ever before
  // Both fit without growing: the roomy list holds twice the full one, and
  // what the roomy one held fits in the full one's room.
  const auto held = static_cast<std::ptrdiff_t>(roomiest->size());
  roomiest->insert(roomiest->end(), full.begin(), full.end());
  full.assign(roomiest->begin(), roomiest->begin() + held);
  roomiest->erase(roomiest->begin(), roomiest->begin() + held);
  full.swap(*roomiest);
}

void Renderer::CollectGroups(const Camera& camera, const Scene* scene, std::vector<DrawGroup>& out) {
  // The groups and their instance lists are kept from frame to frame (emptied,
  // not freed), so a steady frame allocates nothing.
  if (spareKeys_.capacity() == 0) PrepareSpareGroups();
  for (DrawGroup& g : out) {
    g.instances.clear();
    g.nearest = 1e30f;
  }
  const Frustum frustum(camera.ViewProjectionMatrix());
  const Vec3 eye = camera.transform().position();
  auto groupFor = [&](const GroupKey& key) -> DrawGroup& {
    auto it = groupIndex_.find(key);
    if (it != groupIndex_.end() && it->second < out.size() && KeyOf(out[it->second]) == key) return out[it->second];
    if (out.capacity() == 0) out.reserve(kGroupRoom);
    DrawGroup& g = out.emplace_back();
    if (!spareInstances_.empty()) {
      g.instances = std::move(spareInstances_.back());
      spareInstances_.pop_back();
    } else {
      // A group first met mid-run would otherwise grow its list step by step
      // over the frames in which more of its kind come into view.
      g.instances.reserve(kGroupInstanceRoom);
    }
    g.mesh = key.mesh;
    g.material = key.material;
    g.receiveShadows = key.receive;
    g.blended = key.blended;
    g.nearest = 1e30f;
    if (it != groupIndex_.end()) {
      it->second = out.size() - 1;
    } else if (!spareKeys_.empty()) {
      auto node = std::move(spareKeys_.back());
      spareKeys_.pop_back();
      node.key() = key;
      node.mapped() = out.size() - 1;
      groupIndex_.insert(std::move(node));
    } else {
      groupIndex_[key] = out.size() - 1;
    }
    return g;
  };

  for (MeshRenderer* r : renderers_) {
    if (!InScene(r, scene) || !(camera.cullingMask & Layers::Mask(r->gameObject()->layer()))) continue;
    const Mesh* mesh = r->mesh();
    const Material* material = r->material();
    if (!mesh || !material) continue;
    const Mat4 model = r->transform().localToWorldMatrix();
    Vec3 center;
    float radius;
    WorldSphere(*mesh, model, center, radius);
    if (!frustum.SphereVisible(center, radius)) continue;
    const bool blended = material->IsBlended() || r->color.a < 0.999f;
    DrawGroup& g = groupFor({mesh, material, r->receiveShadows && material->receiveShadows, blended});
    if (g.instances.size() == g.instances.capacity()) TradeForRoomier(g.instances, out);
    g.instances.push_back({model, Vec4(r->color.r, r->color.g, r->color.b, r->color.a)});
    g.nearest = std::min(g.nearest, glm::length(center - eye));
  }

  for (ParticleSystem* p : particleSystems_) {
    if (!InScene(p, scene) || p->particles().empty()) continue;
    if (!(camera.cullingMask & Layers::Mask(p->gameObject()->layer()))) continue;
    Material* material = Materials::Get(p->materialName);
    if (!material) material = Materials::Get("particles");
    if (!material) continue;
    const bool blended = material->IsBlended() || p->startColor.a < 0.999f || p->endColor.a < 0.999f;
    DrawGroup& g = groupFor({&ParticleMesh(*material), material, false, blended});
    for (const ParticleSystem::Particle& particle : p->particles()) {
      const float size = p->SizeOf(particle);
      if (size <= 0 || !frustum.SphereVisible(particle.position, size)) continue;
      const Color c = p->ColorOf(particle);
      Mat4 model = glm::translate(Mat4(1.0f), particle.position);
      model = glm::scale(model, Vec3(size));
      if (g.instances.size() == g.instances.capacity()) TradeForRoomier(g.instances, out);
      g.instances.push_back({model, Vec4(c.r, c.g, c.b, c.a)});
      g.nearest = std::min(g.nearest, glm::length(particle.position - eye));
    }
  }

  // Empty groups last (kept for later frames). Opaque first, tall models (props)
  // before flat ones (floors), each near to far, so the depth test rejects hidden
  // floor pixels before they are shaded. Blended groups last, far to near.
  // A total order, so the plain sort (which needs no buffer) is deterministic.
  std::sort(out.begin(), out.end(), [](const DrawGroup& a, const DrawGroup& b) {
    if (a.instances.empty() || b.instances.empty()) {
      // An empty group's mesh may be gone (models reloaded): never look into it.
      if (a.instances.empty() != b.instances.empty()) return b.instances.empty();
      return std::tie(a.mesh, a.material, a.receiveShadows, a.blended) <
             std::tie(b.mesh, b.material, b.receiveShadows, b.blended);
    }
    if (a.blended != b.blended) return !a.blended;
    if (a.blended && a.nearest != b.nearest) return a.nearest > b.nearest;
    const float ha = a.mesh->bounds().max.y, hb = b.mesh->bounds().max.y;
    if (ha != hb) return ha > hb;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    return a.receiveShadows < b.receiveShadows;
  });
  for (size_t i = 0; i < out.size(); ++i) groupIndex_[KeyOf(out[i])] = i;
  // A group dropped takes its key out of the index: materials of one object
  // each (tints, fades) would otherwise leave a key behind for every object
  // that ever came into view.
  while (!out.empty() && out.back().instances.empty() && out.size() > kMaxIdleGroups) {
    auto node = groupIndex_.extract(KeyOf(out.back()));
    if (!node.empty() && spareKeys_.size() < kSpareGroups) spareKeys_.push_back(std::move(node));
    if (spareInstances_.size() < kSpareLists) spareInstances_.push_back(std::move(out.back().instances));
    out.pop_back();
  }
  for (DrawGroup& g : out) {
    if (g.blended || g.instances.size() < 2) continue;
    std::sort(g.instances.begin(), g.instances.end(), [&eye](const InstanceData& a, const InstanceData& b) {
      return glm::length(Vec3(a.model[3]) - eye) < glm::length(Vec3(b.model[3]) - eye);
    });
  }
}

SceneLighting Renderer::Lighting(const Scene* scene, const Camera* shadowCamera, bool& castShadows,
                                 Mat4& lightViewProj) {
  SceneLighting lighting;
  lighting.ambientColor = settings_.ambientColor;
  lighting.fog = settings_.fog;
  lighting.fogColor = settings_.fogColor;
  lighting.fogStart = settings_.fogStart;
  lighting.fogEnd = settings_.fogEnd;
  lighting.rimStrength = settings_.rimStrength;
  lighting.lightColor = Color(0, 0, 0, 1);
  castShadows = false;
  const Light* light = nullptr;
  for (const Light* l : lights_)
    if (InScene(l, scene)) {
      light = l;
      break;
    }
  if (!light) return lighting;
  lighting.lightDirection = glm::normalize(light->direction());
  lighting.lightColor = Color(light->color.r * light->intensity, light->color.g * light->intensity,
                              light->color.b * light->intensity, 1);
  lighting.ambientColor = light->ambientColor;
  lighting.shadowStrength = light->shadowStrength;
  if (!settings_.shadows || !light->shadows || !shadowCamera) return lighting;

  // Fit a square around where the camera looks at the ground, so the map's
  // texels go where the player looks.
  const Vec3 eye = shadowCamera->transform().position();
  const Vec3 forward = shadowCamera->transform().forward();
  const float radius = std::max(1.0f, settings_.shadowDistance);
  Vec3 focus = eye + forward * radius;
  if (forward.y < -1e-3f) {
    const float t = -eye.y / forward.y;
    if (t > 0 && t < shadowCamera->farClipPlane) focus = eye + forward * t;
  }
  const Vec3 dir = lighting.lightDirection;
  const Vec3 up = std::abs(dir.y) > 0.99f ? math::kForward : math::kUp;
  const Quat rotation = math::LookRotation(dir, up);
  const int baseSize = std::max(16, settings_.shadowMapSize);
  Vec3 center = focus;
  float halfSide = radius;
  int squareSize = baseSize;
  const float step = settings_.shadowWindowStep;
  const bool stepped = step > 0 && std::isfinite(step);
  if (stepped) {
    // The window's centre sits on a grid of `step` in light space and moves
    // only once the focus is three quarters of a step away from it, so a
    // camera swaying over a grid line does not move it back and forth.
    const Vec3 local = glm::inverse(rotation) * focus;
    const Vec3 previous = shadowCenter_;
    const bool keep = hasShadowCenter_ && shadowLightDir_ == dir &&
                      std::abs(local.x - previous.x) <= 0.75f * step &&
                      std::abs(local.y - previous.y) <= 0.75f * step &&
                      std::abs(local.z - previous.z) <= 0.75f * step;
    if (!keep) {
      shadowCenter_ = glm::round(local / step) * step;
      shadowLightDir_ = dir;
      hasShadowCenter_ = true;
    }
    center = rotation * shadowCenter_;
    // The focus may be up to 0.75 step off the centre: widen the square by
    // that, and the map by as many texels, so the texels keep their size.
    halfSide = radius + 0.75f * step;
    squareSize = static_cast<int>(std::lround(static_cast<float>(baseSize) * halfSide / radius));
  }
  const float back = halfSide * 3.0f + 20.0f;
  const float nearPlane = 0.1f, farPlane = back + halfSide * 3.0f;
  const Mat4 view = ViewFrom(center - dir * back, rotation);
  Vec2 seenLow, seenHigh;
  if (settings_.shadowFitToView && !(stepped && settings_.staticShadowCache) &&
      SeenBetweenHeights(*shadowCamera, view, settings_.shadowReceiverBottom, settings_.shadowReceiverTop, seenLow,
                         seenHigh)) {
    // Texels as large as the square's, on a grid fixed to the world (so
    // shadows do not shimmer as the camera glides), over what the camera sees
    // of the square and a few texels more: the filter reads one beyond, and
    // the map's outermost texels stay empty.
    const float texel = 2.0f * halfSide / static_cast<float>(squareSize);
    const Vec2 anchor(view * Vec4(0, 0, 0, 1));
    const Vec2 low = glm::max(seenLow - 3.0f * texel, Vec2(-halfSide));
    const Vec2 high = glm::min(seenHigh + 3.0f * texel, Vec2(halfSide));
    if (low.x < high.x && low.y < high.y) {
      const Vec2 first = glm::floor((low - anchor) / texel);
      const Vec2 last = glm::ceil((high - anchor) / texel);
      // The grid may add a texel over the square's own size: not worth a larger map.
      const int needWidth = std::min(static_cast<int>(last.x - first.x), squareSize);
      const int needHeight = std::min(static_cast<int>(last.y - first.y), squareSize);
      shadowMapWidth_ = FittedMapExtent(needWidth, shadowMapWidth_, squareSize);
      shadowMapHeight_ = FittedMapExtent(needHeight, shadowMapHeight_, squareSize);
      // A map larger than needed spreads its spare texels on both sides.
      const Vec2 start = anchor + (first - glm::floor(Vec2(static_cast<float>(shadowMapWidth_ - needWidth),
                                                          static_cast<float>(shadowMapHeight_ - needHeight)) *
                                                     0.5f)) *
                                      texel;
      const Vec2 end = start + Vec2(static_cast<float>(shadowMapWidth_), static_cast<float>(shadowMapHeight_)) * texel;
      lightViewProj = glm::ortho(start.x, end.x, start.y, end.y, nearPlane, farPlane) * view;
      lighting.shadows = true;
      lighting.shadowViewProjection = lightViewProj;
      castShadows = true;
      return lighting;
    }
  }
  shadowMapWidth_ = shadowMapHeight_ = squareSize;
  Mat4 projection = glm::ortho(-halfSide, halfSide, -halfSide, halfSide, nearPlane, farPlane);
  // Snap to whole texels so shadows do not shimmer while the camera glides.
  const float half = static_cast<float>(squareSize) * 0.5f;
  const Vec4 origin = projection * view * Vec4(0, 0, 0, 1) * half;
  const Vec2 offset = (glm::round(Vec2(origin)) - Vec2(origin)) / half;
  projection[3][0] += offset.x;
  projection[3][1] += offset.y;
  lightViewProj = projection * view;
  lighting.shadows = true;
  lighting.shadowViewProjection = lightViewProj;
  castShadows = true;
  return lighting;
}

void Renderer::RenderShadows(const Scene* scene, const Camera& focus, const Mat4& lightViewProj,
                             const Vec3& lightDirection) {
  const Frustum frustum(lightViewProj);
  // A caster matters only when its shadow can land where the camera looks:
  // sweep it along the light down to the ground plane (y = 0, where the map is
  // fitted) and test that against the camera's frustum.
  const Frustum view(focus.ViewProjectionMatrix());
  const float maxReach = 2.0f * std::max(1.0f, settings_.shadowDistance);
  const float descent = -lightDirection.y;
  auto shadowInView = [&](const Vec3& center, float radius) {
    const float reach = descent > 1e-3f ? std::min(maxReach, std::max(0.0f, center.y + radius) / descent) : maxReach;
    return view.SweptSphereVisible(center, radius, lightDirection, reach);
  };
  auto reaches = [&](const Mesh& mesh, const Mat4& model, bool checkView) {
    Vec3 center;
    float radius;
    WorldSphere(mesh, model, center, radius);
    if (!frustum.SphereVisible(center, radius)) return false;
    return !checkView || shadowInView(center, radius);
  };
  // A caster of the cached map that moved or went away leaves its old shadow
  // there: a ghost, harmless until the camera can see where it falls.
  auto addGhost = [&](uint32_t slot) {
    StaticMember& member = staticMembers_[slot];
    if (!member.live) return;
    member.live = false;
    ghosts_.push_back(member);
    --staticCount_;
  };
  ++shadowFrame_;
  stats_.shadowMapWidth = shadowMapWidth_;
  stats_.shadowMapHeight = shadowMapHeight_;

  // Every renderer that casts this frame, with whether it stood still long
  // enough to belong in the cached map and whether that map holds it.
  const bool cache = settings_.staticShadowCache;
  const uint32_t stillFrames = static_cast<uint32_t>(std::max(1, settings_.shadowStillFrames));
  bool stale = staticBuild_ == 0 || lightViewProj != staticViewProj_ || shadowMapWidth_ != staticMapWidth_ ||
               shadowMapHeight_ != staticMapHeight_ ||
               focus.cullingMask != staticMask_ || scene != staticScene_;
  size_t mapped = 0, pending = 0;
  // Room for every renderer up front, so a busier frame later in a run does not allocate.
  if (const size_t room = std::max<size_t>(renderers_.size(), 1024); casterEntries_.capacity() < room) {
    casterEntries_.reserve(room * 2);
    casterOrder_.reserve(room * 2);
    casterScratch_.reserve(room * 2);
    staticMembers_.reserve(room * 2);
    memberSeen_.reserve(room * 2);
    ghosts_.reserve(room * 2);
  }
  casterEntries_.clear();
  for (MeshRenderer* r : renderers_) {
    if (!r->castShadows || !InScene(r, scene)) continue;
    if (!(focus.cullingMask & Layers::Mask(r->gameObject()->layer()))) continue;
    const Mesh* mesh = r->mesh();
    const Material* material = r->material();
    if (!mesh || !material || !material->castShadows || material->IsBlended() || r->color.a < 0.999f) continue;
    const Mat4& model = r->transform().localToWorldMatrix();
    if (r->shadowMesh_ != mesh || r->shadowModel_ != model) {
      r->shadowMesh_ = mesh;
      r->shadowModel_ = model;
      r->stillFrames_ = 0;
    } else if (r->stillFrames_ < stillFrames) {
      ++r->stillFrames_;
    }
    const bool still = cache && r->stillFrames_ >= stillFrames;
    bool inMap = cache && staticBuild_ != 0 && r->staticShadowBuild_ == staticBuild_ &&
                 r->staticShadowSlot_ < staticMembers_.size();
    if (inMap && !still) {
      addGhost(r->staticShadowSlot_);  // it moved: from now on a moving caster
      r->staticShadowBuild_ = 0;
      inMap = false;
    }
    if (inMap) {
      memberSeen_[r->staticShadowSlot_] = shadowFrame_;
      ++mapped;
    } else if (still && reaches(*mesh, model, false)) {
      ++pending;
    }
    casterEntries_.push_back({r, mesh, model, still, inMap, false});
  }
  // Members not seen this frame went away (destroyed, disabled, no longer casting).
  if (cache && mapped != staticCount_)
    for (uint32_t slot = 0; slot < staticMembers_.size(); ++slot)
      if (memberSeen_[slot] != shadowFrame_) addGhost(slot);

  if (!cache) {
    for (CasterEntry& e : casterEntries_) e.draw = reaches(*e.mesh, e.model, true);
    backend_->BeginShadowPass(shadowMapWidth_, shadowMapHeight_, RenderBackend::ShadowPass::Full);
    DrawMarkedCasters(lightViewProj, true);
    backend_->EndShadowPass();
    staticBuild_ = 0;
    if (settings_.skipUncoveredLookups) BuildShadowCover(lightViewProj);
    return;
  }

  // Casters that have come to rest are drawn as moving ones until they make
  // up an eighth of the map; a ghost is drawn out as soon as the camera could
  // see its shadow.
  if (pending > staticCount_ / 8) stale = true;
  for (size_t i = 0; i < ghosts_.size() && !stale; ++i)
    if (shadowInView(ghosts_[i].center, ghosts_[i].radius)) stale = true;
  if (stale) {
    static uint64_t builds = 0;  // shared by every renderer, so a caster never matches another's build
    staticBuild_ = ++builds;
    staticViewProj_ = lightViewProj;
    staticMapWidth_ = shadowMapWidth_;
    staticMapHeight_ = shadowMapHeight_;
    staticMask_ = focus.cullingMask;
    staticScene_ = scene;
    staticCount_ = 0;
    staticMembers_.clear();
    ghosts_.clear();
    for (CasterEntry& e : casterEntries_) {
      e.mapped = e.draw = false;
      if (!e.still) continue;
      StaticMember member;
      WorldSphere(*e.mesh, e.model, member.center, member.radius);
      if (!frustum.SphereVisible(member.center, member.radius)) continue;
      e.mapped = e.draw = true;
      e.renderer->staticShadowBuild_ = staticBuild_;
      e.renderer->staticShadowSlot_ = static_cast<uint32_t>(staticMembers_.size());
      staticMembers_.push_back(member);
      ++staticCount_;
    }
    memberSeen_.assign(staticMembers_.size(), shadowFrame_);
    if (staticCount_ > 0) {
      backend_->BeginShadowPass(shadowMapWidth_, shadowMapHeight_, RenderBackend::ShadowPass::Static);
      DrawMarkedCasters(lightViewProj, false);
      backend_->EndShadowPass();
    }
    stats_.staticShadowRebuilt = true;
  }
  stats_.staticShadowCasters = static_cast<int>(staticCount_);

  bool dynamic = false;
  for (CasterEntry& e : casterEntries_) {
    e.draw = !e.mapped && reaches(*e.mesh, e.model, true);
    dynamic = dynamic || e.draw;
  }
  if (!dynamic && staticCount_ > 0) {
    backend_->UseStaticShadowMap();
    return;
  }
  backend_->BeginShadowPass(shadowMapWidth_, shadowMapHeight_,
                            staticCount_ > 0 ? RenderBackend::ShadowPass::Dynamic : RenderBackend::ShadowPass::Full);
  DrawMarkedCasters(lightViewProj, true);
  backend_->EndShadowPass();
}

void Renderer::DrawMarkedCasters(const Mat4& lightViewProj, bool moving) {
  // One instanced draw per mesh: the marked casters sorted by mesh into one
  // list kept between frames, so a mesh seen for the first time costs no
  // allocation either.
  casterOrder_.clear();
  for (uint32_t i = 0; i < casterEntries_.size(); ++i)
    if (casterEntries_[i].draw) casterOrder_.push_back(i);
  std::sort(casterOrder_.begin(), casterOrder_.end(), [this](uint32_t a, uint32_t b) {
    const Mesh* ma = casterEntries_[a].mesh;
    const Mesh* mb = casterEntries_[b].mesh;
    return ma != mb ? std::less<const Mesh*>()(ma, mb) : a < b;
  });
  casterScratch_.clear();
  for (uint32_t i : casterOrder_) casterScratch_.push_back({casterEntries_[i].model, Vec4(1)});
  for (size_t first = 0; first < casterOrder_.size();) {
    const Mesh* mesh = casterEntries_[casterOrder_[first]].mesh;
    size_t last = first + 1;
    while (last < casterOrder_.size() && casterEntries_[casterOrder_[last]].mesh == mesh) ++last;
    const size_t count = last - first;
    backend_->DrawShadowCasters(*mesh, casterScratch_.data() + first, count, lightViewProj);
    ++stats_.shadowDrawCalls;
    if (moving) stats_.dynamicShadowCasters += static_cast<int>(count);
    stats_.triangles += static_cast<int64_t>(mesh->triangleCount() * count);
    first = last;
  }
}

namespace {

// The rectangle a world sphere covers in the map's clip space (orthographic,
// so a sphere's rectangle is its centre plus the radius along each axis).
void LightRect(const Mat4& lightViewProj, const Vec3& center, float radius, Vec2& low, Vec2& high) {
  const Vec2 c(lightViewProj * Vec4(center, 1.0f));
  const Vec2 half(radius * glm::length(Vec3(lightViewProj[0][0], lightViewProj[1][0], lightViewProj[2][0])),
                  radius * glm::length(Vec3(lightViewProj[0][1], lightViewProj[1][1], lightViewProj[2][1])));
  low = c - half;
  high = c + half;
}

// Clip space [-1, 1] to cover cells, clamped: a fragment off the map reads its
// edge texel, so the edge cells stand for everything beyond them.
int CoverCell(float clip, int cells) {
  const float cell = std::floor((clip + 1.0f) * 0.5f * static_cast<float>(cells));
  return static_cast<int>(std::clamp(cell, 0.0f, static_cast<float>(cells - 1)));
}

uint64_t CellBits(int first, int last) {
  const uint64_t upTo = last >= 63 ? ~uint64_t{0} : (uint64_t{1} << (last + 1)) - 1;
  return upTo & ~((uint64_t{1} << first) - 1);
}

// The cover rows and the columns of each a light-space rectangle touches.
struct CoverSpan {
  int firstRow, lastRow;
  uint64_t columns;
};

CoverSpan SpanOf(const Vec2& low, const Vec2& high, int cells) {
  return {CoverCell(low.y, cells), CoverCell(high.y, cells), CellBits(CoverCell(low.x, cells), CoverCell(high.x, cells))};
}

}  // namespace

void Renderer::BuildShadowCover(const Mat4& lightViewProj) {
  static_assert(kCoverCells == 64, "a cover row is one 64-bit word");
  std::fill(std::begin(shadowCover_), std::end(shadowCover_), 0);
  coverViewProj_ = lightViewProj;
  // Widened by two texels: the filter reads a texel beyond the sample, and
  // rasterising rounds to texel centres.
  const Vec2 margin(4.0f / static_cast<float>(std::max(1, shadowMapWidth_)),
                    4.0f / static_cast<float>(std::max(1, shadowMapHeight_)));
  for (const CasterEntry& e : casterEntries_) {
    if (!e.draw) continue;
    Vec3 center;
    float radius;
    WorldSphere(*e.mesh, e.model, center, radius);
    Vec2 low, high;
    LightRect(lightViewProj, center, radius, low, high);
    low -= margin;
    high += margin;
    if (!std::isfinite(low.x) || !std::isfinite(low.y) || !std::isfinite(high.x) || !std::isfinite(high.y)) {
      return;  // a broken placement: keep every lookup rather than guess
    }
    const CoverSpan span = SpanOf(low, high, kCoverCells);
    for (int row = span.firstRow; row <= span.lastRow; ++row) shadowCover_[row] |= span.columns;
  }
  coverValid_ = true;
}

bool Renderer::Covered(const Mesh& mesh, const Mat4& model) const {
  Vec3 center;
  float radius;
  WorldSphere(mesh, model, center, radius);
  Vec2 low, high;
  LightRect(coverViewProj_, center, radius, low, high);
  if (!(low.x <= high.x && low.y <= high.y)) return true;  // not finite: look up
  const CoverSpan span = SpanOf(low, high, kCoverCells);
  for (int row = span.firstRow; row <= span.lastRow; ++row)
    if (shadowCover_[row] & span.columns) return true;
  return false;
}

void Renderer::RenderCamera(Camera& camera, const Scene* scene, const SceneLighting& lighting) {
  CameraPass pass;
  pass.target = camera.targetTexture();
  // Screen cameras draw into the world image (render scale); textures keep their own size.
  const float fullWidth = pass.target ? static_cast<float>(pass.target->width()) : static_cast<float>(worldWidth_);
  const float fullHeight = pass.target ? static_cast<float>(pass.target->height()) : static_cast<float>(worldHeight_);
  pass.viewport = Vec4(camera.rect.x * fullWidth, camera.rect.y * fullHeight, camera.rect.z * fullWidth,
                       camera.rect.w * fullHeight);
  pass.clear = camera.clearFlags;
  pass.clearColor = camera.backgroundColor;
  pass.view = camera.ViewMatrix();
  pass.projection = camera.ProjectionMatrix();
  pass.cameraPosition = camera.transform().position();
  pass.lighting = camera.LightingFor(lighting);
  pass.postProcess = camera.postProcess();
  pass.time = static_cast<float>(Time::time());

  CollectGroups(camera, scene, groups_);
  // Room for any batch's part out of shadow, taken in the frame a batch grows
  // (which allocates anyway), not in a later one where its split first changes.
  for (const DrawGroup& g : groups_)
    if (g.instances.capacity() > unshadowed_.capacity()) unshadowed_.reserve(g.instances.capacity());
  backend_->BeginCameraPass(pass);
  for (DrawGroup& g : groups_) {
    if (g.instances.empty()) break;  // the empty ones are sorted last
    MeshDraw draw;
    draw.mesh = g.mesh;
    draw.material = g.material;
    draw.instances = g.instances.data();
    draw.instanceCount = g.instances.size();
    draw.receiveShadows = g.receiveShadows && pass.lighting.shadows;
    draw.blended = g.blended;
    // Receivers no caster is near go in a second draw without the lookup;
    // blended ones keep their order and their one draw.
    if (draw.receiveShadows && coverValid_ && !g.blended &&
        pass.lighting.shadowViewProjection == coverViewProj_) {
      unshadowed_.clear();
      size_t kept = 0;
      for (const InstanceData& instance : g.instances) {
        if (Covered(*g.mesh, instance.model))
          g.instances[kept++] = instance;
        else
          unshadowed_.push_back(instance);
      }
      if (!unshadowed_.empty()) {
        if (kept > 0) {
          draw.instanceCount = kept;
          backend_->DrawMeshes(draw);
          ++stats_.meshDrawCalls;
        }
        draw.instances = unshadowed_.data();
        draw.instanceCount = unshadowed_.size();
        draw.receiveShadows = false;
        stats_.unshadowedInstances += static_cast<int>(unshadowed_.size());
        // Put the batch back together for anyone reading the groups after the frame.
        g.instances.resize(kept);
        g.instances.insert(g.instances.end(), unshadowed_.begin(), unshadowed_.end());
      }
    }
    backend_->DrawMeshes(draw);
    ++stats_.meshDrawCalls;
    stats_.instances += static_cast<int>(g.instances.size());
    stats_.triangles += static_cast<int64_t>(g.mesh->triangleCount() * g.instances.size());
  }
  backend_->EndCameraPass();
  if (pass.postProcess) {
    ++stats_.postDrawCalls;
    ++stats_.triangles;
  }
  ++stats_.cameras;
}

void Renderer::RenderFrame(Scene& scene, const UiDrawList& ui) {
  if (!backend_) {
    if (!warnedUninitialised_) Log::Warning("Renderer: RenderFrame before Init or InitNull; nothing drawn");
    warnedUninitialised_ = true;
    return;
  }
  RefreshScreenSize();
  stats_ = {};
  std::vector<Camera*>& order = cameraOrder_;
  order.clear();
  for (Camera* c : cameras_)
    if (InScene(c, &scene)) order.push_back(c);
  // Cameras drawing into textures first, so the screen cameras and UI can show them.
  // An insertion sort: stable like std::stable_sort, without its scratch buffer.
  auto before = [](const Camera* a, const Camera* b) {
    const bool aTexture = a->targetTexture() != nullptr, bTexture = b->targetTexture() != nullptr;
    if (aTexture != bTexture) return aTexture;
    return a->depth < b->depth;
  };
  for (size_t i = 1; i < order.size(); ++i) {
    Camera* c = order[i];
    size_t j = i;
    for (; j > 0 && before(c, order[j - 1]); --j) order[j] = order[j - 1];
    order[j] = c;
  }
  const Camera* shadowCamera = nullptr;
  for (const Camera* c : order)
    if (!c->targetTexture()) {
      shadowCamera = c;
      break;
    }
  if (!shadowCamera && !order.empty()) shadowCamera = order.front();
  // The screen needs no clear of its own when its first camera clears all of it.
  const bool cameraClears = shadowCamera && !shadowCamera->targetTexture() &&
                            shadowCamera->clearFlags == ClearFlags::SolidColor && !shadowCamera->postProcess() &&
                            shadowCamera->rect == Vec4(0, 0, 1, 1);
  WorldSize(worldWidth_, worldHeight_);
  stats_.worldWidth = worldWidth_;
  stats_.worldHeight = worldHeight_;
  backend_->SetWorldImageBgra(settings_.worldImageBgra);
  backend_->SetScreenCameras(shadowCamera && !shadowCamera->targetTexture());
  backend_->BeginFrame(drawableWidth_, drawableHeight_, worldWidth_, worldHeight_, !cameraClears);

  bool castShadows = false;
  coverValid_ = false;
  Mat4 lightViewProj(1.0f);
  const SceneLighting lighting = Lighting(&scene, shadowCamera, castShadows, lightViewProj);
  if (castShadows) RenderShadows(&scene, *shadowCamera, lightViewProj, lighting.lightDirection);
  for (Camera* camera : order) RenderCamera(*camera, &scene, lighting);

  backend_->DrawUi(ui, screenWidth_, screenHeight_);
  for (const UiBatch& batch : ui.batches) {
    if (batch.indexCount == 0) continue;
    ++stats_.uiDrawCalls;
    stats_.triangles += batch.indexCount / 3;
  }
  backend_->EndFrame();
  if (window_) window_->SwapBuffers();
  hasFrame_ = true;
  stats_.drawCalls = stats_.shadowDrawCalls + stats_.meshDrawCalls + stats_.uiDrawCalls + stats_.postDrawCalls;
}

bool Renderer::ReadScreen(Image& out) {
  if (!backend_ || !hasFrame_) {
    Log::Error("Renderer: no frame has been drawn yet");
    return false;
  }
  return backend_->ReadScreen(out);
}

bool Renderer::ReadPixels(const RenderTexture& texture, Image& out) {
  if (!backend_) {
    Log::Error("Renderer: cannot read a render texture before Init or InitNull");
    return false;
  }
  return backend_->ReadTexture(texture, out);
}

bool Renderer::CaptureScreenshot(const std::string& path) {
  Image image;
  if (!ReadScreen(image)) {
    Log::Error("Renderer: screenshot \"" + path + "\" not written: no frame");
    return false;
  }
  // The screen is opaque even where blended UI left alpha below one.
  std::vector<uint8_t>& pixels = image.MutablePixels();
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  if (!Textures::SavePng(image, path)) return false;
  Log::Info("Renderer: screenshot written to " + path);
  return true;
}

void Renderer::Finish() {
  if (backend_) backend_->Finish();
}

}  // namespace engine
