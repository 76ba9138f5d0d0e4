// Camera matrices and point conversions.
#include "engine/render/camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"

namespace engine {

// Without a target texture the width comes from the main renderer's screen. The rect's share is
// then taken, so a 1280 pixel target with rect.z 0.5 gives 640.
float Camera::pixelWidth() const {
  const float full = target_ ? static_cast<float>(target_->width()) : static_cast<float>(Renderer::Main().screenWidth());
  return full * rect.z;
}

float Camera::pixelHeight() const {
  const float full = target_ ? static_cast<float>(target_->height()) : static_cast<float>(Renderer::Main().screenHeight());
  return full * rect.w;
}

float Camera::aspect() const {
  const float h = pixelHeight();
  // A rect or target of zero height yields 1, which keeps the division out of both projection
  // branches.
  return h > 0 ? pixelWidth() / h : 1.0f;
}

SceneLighting Camera::LightingFor(const SceneLighting& scene) const {
  if (!ownLighting) return scene;
  // Starting from a copy keeps the scene's values for the fields not overwritten below, such as
  // rimStrength.
  SceneLighting own = scene;
  // Normalizing a zero vector would divide by zero, so a direction this short becomes straight
  // down.
  own.lightDirection = glm::length(ownLighting->direction) > 1e-6f ? glm::normalize(ownLighting->direction)
                                                                   : Vec3(0, -1, 0);
  own.lightColor = ownLighting->lightColor;
  own.ambientColor = ownLighting->ambientColor;
  own.shadows = false;
  own.fog = false;
  return own;
}

Mat4 Camera::ViewMatrix() const {
  // Rigid part of the camera's placement only: a scaled camera must not scale the world.
  const Transform& t = transform();
  const Mat4 world = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // Our local +z is forward; GL looks down -z. Flipping z keeps x right and y up,
  // so the image is not mirrored.
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
  if (orthographic) {
    const float h = orthographicSize;
    // Both are half extents: size 5 with aspect 1.6 spans -8..8 across and -5..5 up.
    const float w = h * aspect();
    return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspective(fieldOfView * math::kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const Vec4 clip = ViewProjectionMatrix() * Vec4(world, 1.0f);
  // Only a w close to zero is replaced. A negative w passes through, so a point behind a
  // perspective camera still gets x and y, and only its negative z tells it apart.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  const Vec2 ndc(clip.x / w, clip.y / w);
  const float distance = glm::dot(world - transform().position(), transform().forward());
  return Vec3(ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, distance);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& viewport) const {
  // pixelWidth() already includes the rect, so dividing by rect.z recovers the full target width;
  // a zero rect.z divides by 1 instead.
  const float fullWidth = pixelWidth() / (rect.z > 0 ? rect.z : 1.0f);
  const float fullHeight = pixelHeight() / (rect.w > 0 ? rect.w : 1.0f);
  const float x = (rect.x + viewport.x * rect.z) * fullWidth;
  const float yUp = (rect.y + viewport.y * rect.w) * fullHeight;
  // Flips to a top-left origin. On a 1280x720 target with rect (0.5, 0, 0.5, 1), viewport (0.5,
  // 0.25) gives x 960 and yUp 180, hence y 540.
  return Vec3(x, fullHeight - yUp, viewport.z);
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& screen) const {
  const float fullWidth = pixelWidth() / (rect.z > 0 ? rect.z : 1.0f);
  const float fullHeight = pixelHeight() / (rect.w > 0 ? rect.w : 1.0f);
  const float u = fullWidth > 0 ? screen.x / fullWidth : 0;
  // Undoes the flip before the rect is removed: y 540 of 720 gives v 0.25.
  const float v = fullHeight > 0 ? (fullHeight - screen.y) / fullHeight : 0;
  return Vec3((u - rect.x) / (rect.z > 0 ? rect.z : 1.0f), (v - rect.y) / (rect.w > 0 ? rect.w : 1.0f), screen.z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(const Vec3& viewport) const {
  const Ray ray = ViewportPointToRay(Vec2(viewport.x, viewport.y));
  // z is the distance along the camera's forward, not along the ray.
  const float along = glm::dot(ray.direction, transform().forward());
  const Vec3 start = ray.origin;
  const float startDepth = glm::dot(start - transform().position(), transform().forward());
  // The ray starts at startDepth, not at the camera, so only the remaining depth is covered: z 10,
  // startDepth 0.3 and along 0.97 give t = 10. A ray nearly perpendicular to forward stays at its
  // start.
  const float t = along > 1e-6f ? (viewport.z - startDepth) / along : 0.0f;
  return start + ray.direction * t;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const Vec2& viewport) const {
  const Mat4 inverse = glm::inverse(ViewProjectionMatrix());
  const Vec2 ndc = viewport * 2.0f - 1.0f;
  Vec4 nearPoint = inverse * Vec4(ndc, -1.0f, 1.0f);
  Vec4 farPoint = inverse * Vec4(ndc, 1.0f, 1.0f);
  // The inverse yields homogeneous points; both need this divide before their difference is a
  // world direction.
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  Ray ray;
  ray.origin = Vec3(nearPoint);
  ray.direction = glm::normalize(Vec3(farPoint) - Vec3(nearPoint));
  return ray;
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  // The depth of 0 is a filler, as only x and y go on to the ray.
  const Vec3 viewport = ScreenToViewportPoint(Vec3(screen, 0));
  return ViewportPointToRay(Vec2(viewport.x, viewport.y));
}

void Camera::OnEnable() { Renderer::Main().Add(this); }
void Camera::OnDisable() { Renderer::Main().Remove(this); }

}  // namespace engine
