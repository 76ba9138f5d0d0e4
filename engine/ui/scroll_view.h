// ScrollView: a horizontal strip of content moved inside a clipped viewport
// by dragging, with inertia after release and an elastic pull back at the
// ends. The normalised position runs from 0 (left end shown) to 1 (right end).
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ScrollView : public Component {
 public:
  // Content and viewport; a null viewport means this object's own rectangle.
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool scrollingEnabled = true;
  // Elastic: the content may be pulled past the ends and springs back; otherwise it stops hard.
  bool elastic = true;
  float elasticity = 0.1f;          // seconds the spring takes to pull back, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the velocity left after one second
  bool clipViewport = true;         // adds a RectMask to the viewport
  // Normalised position (x; y is always 0) after every change.
  UiEvent<Vec2> onValueChanged;

  // 0 at the left end, 1 at the right end; beyond while pulled past an end.
  float normalizedPosition() const;
  // Clamped to 0..1; stops any movement.
  void SetNormalizedPosition(float value);
  // Width of the content, canvas units of the content's parent.
  float contentWidth() const;
  void SetContentWidth(float width);
  float velocity() const { return velocity_; }
  void StopMovement() { velocity_ = 0; }
  bool isDragging() const { return dragging_; }
  bool CanScroll() const;
  // Moves the content the least that shows all of `item` (a descendant of
  // the content) inside the viewport, within the ends; stops any movement.
  void ScrollIntoView(const GameObject& item);

  // Driven by the UI system.
  void BeginDrag(Vec2 windowPixels);
  void Drag(Vec2 windowPixels);
  void EndDrag();
  void Tick(float deltaSeconds);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Bounds {
    float contentMin, contentMax, viewMin, viewMax;
  };
  RectTransform* viewportRect() const;
  void EnsureMask();
  // Horizontal extents in the content's parent space; false without content.
  bool GetBounds(Bounds& out) const;
  // How far the content must move to sit within the viewport again.
  float OverflowOffset() const;
  float PointerToParentX(Vec2 windowPixels) const;
  void SetContentX(float x);
  // Remembers where the content is, so later moves can be reported.
  void Track();
  void NotifyIfMoved();

  bool dragging_ = false;
  float dragStartPointer_ = 0;
  float dragStartContent_ = 0;
  float velocity_ = 0;
  float previousX_ = 0;
  Ref<RectTransform> tracked_;
  float lastNotifiedX_ = 0;
};

}  // namespace engine
