// Canvas scaling and registration.
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ui_system.h"

namespace engine {
namespace {

Affine2D CanvasToWindowMap(float scale, float screenHeight) {
  // y flips: canvas units grow upwards, window pixels downwards.
  return {scale, 0, 0, -scale, 0, screenHeight};
}

}  // namespace

float Canvas::ScaleFor(Vec2 screen) const {
  // A zero or negative factor falls back to 1, because size() and WindowToCanvas divide by the
  // result.
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
  // An empty window or reference size would give log2 a zero or negative argument or divide by
  // zero, so the scale stays 1 until both are positive.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  // Mixing in log space keeps a 2x wider and 2x shorter screen at scale 1 for match 0.5.
  const float logWidth = std::log2(screen.x / referenceResolution.x);
  const float logHeight = std::log2(screen.y / referenceResolution.y);
  const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // A 2160x1920 window against 1080x1920 has logs 1 and 0, so match 0.5 gives 2^0.5, about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float Canvas::currentScale() const { return ScaleFor(UiSystem::Main().screenSize()); }

Vec2 Canvas::size() const { return UiSystem::Main().screenSize() / currentScale(); }

Vec2 Canvas::WindowToCanvas(Vec2 p) const {
  const float s = currentScale();
  // Canvas units start at the bottom left: with a 1920 pixel high window at scale 2, window y 0
  // becomes 960.
  return {p.x / s, (UiSystem::Main().screenSize().y - p.y) / s};
}

Vec2 Canvas::CanvasToWindow(Vec2 p) const {
  const float s = currentScale();
  return {p.x * s, UiSystem::Main().screenSize().y - p.y * s};
}

UiPlacement Canvas::rootPlacement() const {
  const Vec2 screen = UiSystem::Main().screenSize();
  const float s = ScaleFor(screen);
  const Vec2 canvasSize = screen / s;
  UiPlacement p;
  // The rectangle is centred on the origin, so the translation applies first and moves its bottom
  // left corner to canvas (0,0); scaling and flipping then put it at the window's bottom left.
  p.toWindow = CanvasToWindowMap(s, screen.y) * Affine2D::Translate(canvasSize * 0.5f);
  p.rect = {-canvasSize.x * 0.5f, -canvasSize.y * 0.5f, canvasSize.x, canvasSize.y};
  p.canvas = this;
  p.canvasScale = s;
  return p;
}

UiPlacement Canvas::ScreenPlacement() {
  const Vec2 screen = UiSystem::Main().screenSize();
  UiPlacement p;
  // At scale 1 the units are window pixels, but y still grows upwards.
  p.toWindow = CanvasToWindowMap(1.0f, screen.y) * Affine2D::Translate(screen * 0.5f);
  p.rect = {-screen.x * 0.5f, -screen.y * 0.5f, screen.x, screen.y};
  return p;
}

void Canvas::OnEnable() { UiSystem::Main().AddCanvas(this); }
void Canvas::OnDisable() { UiSystem::Main().RemoveCanvas(this); }

}  // namespace engine
