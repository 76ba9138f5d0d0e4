// RectTransform layout: anchors, pivot and size resolved against the parent.
#include "engine/ui/rect_transform.h"

#include <cmath>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

// Finds where a UI element sits by applying its anchors, pivot, offset, rotation and scale to its
// parent's placement. PlacementOf climbs to the nearest canvas, or to the screen when there is
// none, and PlaceChild adds one level at a time on the way back. The size, corner and conversion
// queries start from that result; nothing is cached here, so a changed field shows in the next
// call. SetSize and SetWorldCenter work backwards, from a wanted result to sizeDelta or
// anchoredPosition.
void RectTransform::SetAnchorPoint(Vec2 point) {
  anchorMin = anchorMax = pivot = point;
}

void RectTransform::SetStretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {0, 0};
  // With a centred pivot, an inset of 10 in a parent 200 wide gives a width of 180 with 10 free on
  // each side.
  sizeDelta = {-2 * inset, -2 * inset};
}

float RectTransform::ZRotationDegrees(const Quat& rotation) {
  // Project the rotated x axis on the screen plane: robust for any quaternion.
  const Vec3 axis = rotation * Vec3(1, 0, 0);
  if (std::fabs(axis.x) < 1e-7f && std::fabs(axis.y) < 1e-7f) return 0;
  return std::atan2(axis.y, axis.x) * math::kRad2Deg;
}

UiPlacement RectTransform::PlaceChild(const UiPlacement& parent, const RectTransform* rt) {
  UiPlacement p = parent;
  if (!rt) return p;  // no rectangle of its own: it fills its parent
  const UiRect& pr = parent.rect;
  const Vec2 anchorLow = pr.PointAt(rt->anchorMin);
  const Vec2 anchorHigh = pr.PointAt(rt->anchorMax);
  const Vec2 size = anchorHigh - anchorLow + rt->sizeDelta;
  const Vec2 pivotPosition = anchorLow + (anchorHigh - anchorLow) * rt->pivot + rt->anchoredPosition;
  // The pivot is the local origin. Anchors 0 and 1 in a parent 200 wide with sizeDelta -20 give a
  // width of 180, and pivot 0.5 puts the edges at -90 and 90.
  p.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};

  const Transform& t = rt->gameObject()->transform();
  // Scale applies first, then rotation, then this move, so the element turns and scales about its
  // pivot.
  Affine2D local = Affine2D::Translate(pivotPosition);
  const Quat& q = t.localRotation();
  if (q.x != 0 || q.y != 0 || q.z != 0) {
    const float degrees = ZRotationDegrees(q);
    if (degrees != 0) local = local * Affine2D::Rotate(degrees);
  }
  const Vec3& scale = t.localScale();
  if (scale.x != 1 || scale.y != 1) local = local * Affine2D::Scale({scale.x, scale.y});
  p.toWindow = parent.toWindow * local;
  return p;
}

UiPlacement RectTransform::PlacementOf(const GameObject& object) {
  // Resolved from the canvas (or the screen) down to the object; recursion
  // over the short parent chain instead of a list built on every call.
  if (const Canvas* c = object.GetComponent<Canvas>()) return c->rootPlacement();
  const GameObject* parent = object.parent();
  const UiPlacement above = parent ? PlacementOf(*parent) : Canvas::ScreenPlacement();
  return PlaceChild(above, object.GetComponent<RectTransform>());
}

UiPlacement RectTransform::placement() const { return PlacementOf(*gameObject()); }

Vec2 RectTransform::sizeInPixels() const {
  // Measures the mapped edges, so turning the element does not change its size.
  const UiPlacement p = placement();
  const float w = glm::length(p.toWindow.ApplyVector({p.rect.width, 0}));
  const float h = glm::length(p.toWindow.ApplyVector({0, p.rect.height}));
  return {w, h};
}

void RectTransform::SetSize(Vec2 size) {
  // The size spanned by the anchors is what sizeDelta adds to.
  const UiPlacement parent = gameObject()->parent() ? PlacementOf(*gameObject()->parent()) : Canvas::ScreenPlacement();
  const Vec2 spanned = (anchorMax - anchorMin) * parent.rect.size();
  // For a width of 150, anchors spanning a parent 200 wide store -50, while pinned anchors span
  // nothing and store 150.
  sizeDelta = size - spanned;
}

void RectTransform::SetWidth(float width) { SetSize({width, height()}); }
void RectTransform::SetHeight(float height) { SetSize({width(), height}); }

void RectTransform::GetWorldCorners(Vec2 (&corners)[4]) const {
  const UiPlacement p = placement();
  const UiRect& r = p.rect;
  corners[0] = p.toWindow.Apply({r.x, r.y});
  corners[1] = p.toWindow.Apply({r.x, r.y + r.height});
  corners[2] = p.toWindow.Apply({r.x + r.width, r.y + r.height});
  corners[3] = p.toWindow.Apply({r.x + r.width, r.y});
}

void RectTransform::GetCanvasCorners(Vec2 (&corners)[4]) const {
  GetWorldCorners(corners);
  const Canvas* c = canvas();
  for (Vec2& corner : corners) {
    corner = c ? c->WindowToCanvas(corner) : corner;
  }
}

Vec2 RectTransform::worldCenter() const {
  const UiPlacement p = placement();
  return p.toWindow.Apply(p.rect.center());
}

Vec2 RectTransform::worldPivot() const { return placement().toWindow.Apply({0, 0}); }

void RectTransform::SetWorldCenter(Vec2 windowPixels) {
  const GameObject* parentObject = gameObject()->parent();
  const UiPlacement parent = parentObject ? PlacementOf(*parentObject) : Canvas::ScreenPlacement();
  const Vec2 delta = windowPixels - worldCenter();
  // The delta is a distance, so the translation must stay out of it. anchoredPosition lives in the
  // parent's space, hence the parent's map and not the element's own.
  anchoredPosition += parent.toWindow.Inverse().ApplyVector(delta);
}

Vec2 RectTransform::WindowToLocal(Vec2 windowPixels) const {
  return placement().toWindow.Inverse().Apply(windowPixels);
}

Vec2 RectTransform::LocalToWindow(Vec2 local) const { return placement().toWindow.Apply(local); }

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(); }

}  // namespace engine
