// Utils: the random directions, layers, sequences and the screen test.
#include "game/presentation/utils.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"

namespace dapple {

using engine::Random;
using engine::Vec3;

float Utils::RandomSign() { return Random::Global().Value() >= 0.5f ? 1.0f : -1.0f; }

int Utils::RandomSignInt() { return Random::Global().Value() >= 0.5f ? 1 : -1; }

// Sine and cosine of one angle already form a unit vector, so nothing is normalised here.
Vec3 Utils::RandomPlanarDir() {
  const float a = Random::Global().Range(0.0f, kFullTurn);
  return Vec3(std::cos(a), 0.0f, std::sin(a));
}

Vec3 Utils::RandomPlanarDir(float minAngle, float maxAngle) {
  const float a = Random::Global().Range(minAngle, maxAngle) * engine::math::kDeg2Rad;
  return glm::normalize(Vec3(std::cos(a), 0.0f, std::sin(a)));
}

Vec3 Utils::RandomPlanarDir(const Vec3& forward, float min, float max) {
  const float angle = Random::Global().Range(min, max);
  // A turn around the vertical axis leaves y as it was, so a sloping forward gives a sloping
  // result, not a horizontal one.
  const Vec3 turned = engine::math::AngleAxis(angle, engine::math::kUp) * forward;
  const float length = glm::length(turned);
  // A zero forward comes back as zero, because dividing by its length would yield NaN.
  return length > 0.0f ? turned / length : turned;
}

// Two independent draws, one for the axis and one for the sign, give each of the four directions a
// chance of one quarter.
Vec3 Utils::RandomFacing() {
  const bool alongX = Random::Global().Value() < 0.5f;
  const float sign = Random::Global().Value() >= 0.5f ? 1.0f : -1.0f;
  return alongX ? Vec3(sign, 0, 0) : Vec3(0, 0, sign);
}

void Utils::SetY(engine::Transform& v, float val) {
  Vec3 p = v.position();
  p.y = val;
  v.SetPosition(p);
}

void Utils::SetLayersRecursively(engine::Transform& trans, std::string_view name) {
  const int layer = engine::Layers::NameToLayer(name);
  // A negative index means the name is unknown; returning here keeps it from being set on the
  // objects.
  if (layer < 0) {
    engine::Log::Warning("Utils.SetLayersRecursively: no layer named '" + std::string(name) + "'");
    return;
  }
  trans.gameObject()->SetLayerRecursively(layer);
}

// With no tweens, seq comes back with nothing added.
engine::SequenceHandle Utils::Make(engine::SequenceHandle seq, std::span<const engine::TweenHandle> tweens) {
  for (const engine::TweenHandle& tween : tweens) seq.Append(tween);
  return seq;
}

bool Utils::IsInsideScreen(const Vec3& position) {
  const engine::Camera* camera = engine::Renderer::Main().MainCamera();
  if (!camera) return false;
  const Vec3 p = camera->WorldToViewportPoint(position);
  // Strict comparisons put a point exactly on the border, such as x = 0, outside.
  return p.x > 0.0f && p.x < 1.0f && p.y > 0.0f && p.y < 1.0f;
}

}  // namespace dapple
