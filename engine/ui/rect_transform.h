// RectTransform: the rectangle of a UI element inside its parent's rectangle,
// set by anchors (fractions of the parent), a pivot, an anchored position and
// a size delta; the object's Transform adds local scale and z rotation. It
// answers where the element is, in canvas units and in window pixels.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/ui/ui_geometry.h"

namespace engine {

class Canvas;
class GameObject;

// Where an element sits: its local rectangle (canvas units, relative to its
// pivot, before its own scale and rotation) and the map from there to window pixels.
struct UiPlacement {
  Affine2D toWindow;
  UiRect rect;
  const Canvas* canvas = nullptr;  // null when the element has no canvas above it
  float canvasScale = 1;           // window pixels per canvas unit
};

class RectTransform : public Component {
 public:
  // Fractions of the parent's rectangle; equal min and max pin a point, different ones stretch.
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  // The element's own point that sits at the anchors (0,0 bottom-left, 1,1 top-right).
  Vec2 pivot{0.5f, 0.5f};
  // Offset of the pivot from the anchor reference point, parent canvas units.
  Vec2 anchoredPosition{0, 0};
  // Size minus the size spanned by the anchors, canvas units.
  Vec2 sizeDelta{100, 100};

  // Convenience: anchors and the pivot at one normalised point, or stretched over the whole parent.
  void SetAnchorPoint(Vec2 point);
  void SetStretch(float inset = 0);

  // Computed through the parents every call (cheap; the draw pass computes top-down instead).
  UiPlacement placement() const;
  UiRect rect() const { return placement().rect; }
  Vec2 size() const { return rect().size(); }
  float width() const { return size().x; }
  float height() const { return size().y; }
  // Size on screen, window pixels, including scale.
  Vec2 sizeInPixels() const;
  // Sets sizeDelta so that the size is `size` with the current anchors.
  void SetSize(Vec2 size);
  void SetWidth(float width);
  void SetHeight(float height);

  // Corners in window pixels: bottom-left, top-left, top-right, bottom-right (as seen on screen).
  void GetWorldCorners(Vec2 (&corners)[4]) const;
  // The same corners in canvas units (y up).
  void GetCanvasCorners(Vec2 (&corners)[4]) const;
  // The element's centre in window pixels: "the world position" of any element.
  Vec2 worldCenter() const;
  Vec2 worldPivot() const;
  // Moves the element (through anchoredPosition) so its centre lands at a window pixel.
  void SetWorldCenter(Vec2 windowPixels);
  // Window pixels <-> this element's local (pivot-relative) canvas units.
  Vec2 WindowToLocal(Vec2 windowPixels) const;
  Vec2 LocalToWindow(Vec2 local) const;

  Canvas* canvas() const;

  // Placement of `object` given its parent's placement; `rectTransform` may be null
  // (an object without one fills its parent).
  static UiPlacement PlaceChild(const UiPlacement& parent, const RectTransform* rectTransform);
  // Placement of any object under a canvas.
  static UiPlacement PlacementOf(const GameObject& object);
  // Z rotation, degrees counter-clockwise, read from a Transform rotation.
  static float ZRotationDegrees(const Quat& rotation);
};

}  // namespace engine
