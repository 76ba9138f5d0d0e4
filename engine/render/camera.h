// Camera: looks along its transform's forward (+z local) and draws the layers
// of its culling mask to the screen or into a RenderTexture, optionally through
// a post-process material. Also converts between world, viewport and screen.
//
// Viewport points: x, y in 0..1 from the bottom-left of the camera's rect, z the
// distance in front of the camera. Screen points: window pixels with the origin
// top-left (the same space as Input and the UI), z as above.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/ray.h"
#include "engine/render/render_backend.h"
#include "engine/render/render_texture.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

namespace engine {


class Camera : public Component {
 public:
  bool orthographic = false;
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float orthographicSize = 5.0f;  // half the view height, world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  ClearFlags clearFlags = ClearFlags::SolidColor;
  float depth = 0;  // lower draws first
  uint32_t cullingMask = Layers::kEverything;
  Vec4 rect{0, 0, 1, 1};  // normalised x, y, width, height of the target

  // A camera showing models inside the UI lights them itself, and the world's
  // fog and shadows do not reach them. Unset: the scene's light, fog and shadows.
  struct OwnLighting {
    Vec3 direction{0, -1, 0};  // the way the light travels, world space
    Color lightColor{1, 1, 1, 1};
    Color ambientColor{0.5f, 0.5f, 0.5f, 1};
  };
  std::optional<OwnLighting> ownLighting;
  // The lighting of this camera's pass, given the scene's.
  SceneLighting LightingFor(const SceneLighting& scene) const;

  void SetTargetTexture(RenderTexture* texture) { target_ = texture; }
  RenderTexture* targetTexture() const { return target_.Get(); }
  // The material the image is blitted through; null draws directly.
  void SetPostProcess(Material* material) { postProcess_ = material; }
  Material* postProcess() const { return postProcess_.Get(); }

  // Target size in pixels (window pixels for the screen) times the rect.
  float pixelWidth() const;
  float pixelHeight() const;
  float aspect() const;

  // World to the camera's GL view space: not mirrored (+x of a camera looking
  // north is on the right of the image).
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  Ray ViewportPointToRay(const Vec2& viewport) const;
  Ray ScreenPointToRay(const Vec2& screen) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  Ref<RenderTexture> target_;
  Ref<Material> postProcess_;
};

}  // namespace engine
