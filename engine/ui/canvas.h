// Canvas: the root of a UI tree. It picks the scale between the authored
// reference resolution and the window (scale with screen size, matching width,
// height or a mix), covers the whole window, and registers itself with the
// UI system while enabled so no per-frame search is needed.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Canvas : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  // Authored size, canvas units (portrait phone by default).
  Vec2 referenceResolution{1080, 1920};
  // 0 matches the width, 1 the height, values between mix them logarithmically.
  float matchWidthOrHeight = 0;
  // Used by ConstantPixelSize: window pixels per canvas unit.
  float scaleFactor = 1;
  // Canvases draw in ascending order; equal orders keep the order they were enabled in.
  int sortOrder = 0;

  // Window pixels per canvas unit for the current screen size.
  float currentScale() const;
  float ScaleFor(Vec2 screenPixels) const;
  // Size of the canvas in canvas units (the window divided by the scale).
  Vec2 size() const;
  Vec2 WindowToCanvas(Vec2 windowPixels) const;
  Vec2 CanvasToWindow(Vec2 canvasUnits) const;
  // Placement of the canvas object itself: its rectangle is the whole window.
  UiPlacement rootPlacement() const;
  // A canvas-less root (scale 1 over the window) for objects outside any canvas.
  static UiPlacement ScreenPlacement();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
