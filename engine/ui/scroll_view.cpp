// ScrollView: drag, inertia, elastic ends and the normalised position.
#include "engine/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {

// How far content pulled `overStretch` past an end shows: less and less the further it goes.
float RubberDelta(float overStretch, float viewSize) {
  // Also keeps the division below away from zero.
  if (viewSize <= 0) return 0;
  // Approaches viewSize but never reaches it: in a view of 200, a pull of 100 shows as about 43.
  // The sign follows overStretch.
  return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize *
         (overStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring toward `target`.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  // A cheap approximation of exp(-x), which keeps the spring stable on long frames.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * decay;
  float result = target + (change + temp) * decay;
  if ((target - current > 0) == (result > target)) {  // never overshoot
    result = target;
    velocity = 0;
  }
  return result;
}

constexpr float kSettleDistance = 0.01f;  // canvas units: closer than this to the end snaps onto it
constexpr float kStopSpeed = 1.0f;        // canvas units per second

}  // namespace

RectTransform* ScrollView::viewportRect() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

bool ScrollView::GetBounds(Bounds& out) const {
  RectTransform* c = content.Get();
  RectTransform* v = viewportRect();
  if (!c || !v || !c->gameObject()->parent()) return false;
  const Affine2D toParent = RectTransform::PlacementOf(*c->gameObject()->parent()).toWindow.Inverse();
  auto extents = [&](const RectTransform& rt, float& lo, float& hi) {
    Vec2 corners[4];
    rt.GetWorldCorners(corners);
    lo = 1e30f;
    hi = -1e30f;
    for (const Vec2& corner : corners) {
      const float x = toParent.Apply(corner).x;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  };
  extents(*c, out.contentMin, out.contentMax);
  extents(*v, out.viewMin, out.viewMax);
  return true;
}

// The shift that would bring the content back into range, 0 if it is there already. With a view of
// 0 to 200, content at 30 to 530 gives -30 and content at -350 to 150 gives 50.
float ScrollView::OverflowOffset() const {
  Bounds b;
  if (!GetBounds(b)) return 0;
  // Content narrower than the viewport stays at the left end.
  if (b.contentMax - b.contentMin <= b.viewMax - b.viewMin) return b.viewMin - b.contentMin;
  if (b.contentMin > b.viewMin) return b.viewMin - b.contentMin;
  if (b.contentMax < b.viewMax) return b.viewMax - b.contentMax;
  return 0;
}

float ScrollView::normalizedPosition() const {
  Bounds b;
  if (!GetBounds(b)) return 0;
  const float hidden = (b.contentMax - b.contentMin) - (b.viewMax - b.viewMin);
  if (hidden <= 0) return 0;
  // Not clamped, so it leaves 0 to 1 while the content is pulled past an end. Content 500 wide in
  // a view of 200 hides 300; with its left edge 150 before the view's, the result is 0.5.
  return (b.viewMin - b.contentMin) / hidden;
}

void ScrollView::SetNormalizedPosition(float value) {
  Bounds b;
  RectTransform* c = content.Get();
  if (!c || !GetBounds(b)) return;
  // Must come before the move: for newly assigned content it records the old position, without
  // which NotifyIfMoved would take the new one as its baseline and stay silent.
  Track();
  const float hidden = std::max(0.0f, (b.contentMax - b.contentMin) - (b.viewMax - b.viewMin));
  const float targetMin = b.viewMin - std::clamp(value, 0.0f, 1.0f) * hidden;
  c->anchoredPosition.x += targetMin - b.contentMin;
  velocity_ = 0;
  previousX_ = c->anchoredPosition.x;
  NotifyIfMoved();
}

float ScrollView::contentWidth() const {
  RectTransform* c = content.Get();
  return c ? c->width() : 0;
}

void ScrollView::SetContentWidth(float width) {
  if (RectTransform* c = content.Get()) c->SetWidth(width);
}

bool ScrollView::CanScroll() const {
  return scrollingEnabled && isActiveAndEnabled() && content.Get() && Selectable::GroupsAllowInteraction(*gameObject());
}

// Uses the parent's space because it stays put while the content slides; the content's own space
// would move under the pointer during a drag.
float ScrollView::PointerToParentX(Vec2 windowPixels) const {
  RectTransform* c = content.Get();
  if (!c || !c->gameObject()->parent()) return 0;
  return RectTransform::PlacementOf(*c->gameObject()->parent()).toWindow.Inverse().Apply(windowPixels).x;
}

void ScrollView::ScrollIntoView(const GameObject& item) {
  RectTransform* c = content.Get();
  Bounds b;
  if (!c || !GetBounds(b)) return;
  const UiPlacement p = RectTransform::PlacementOf(item);
  const float x0 = PointerToParentX(p.toWindow.Apply(p.rect.PointAt({0, 0.5f})));
  const float x1 = PointerToParentX(p.toWindow.Apply(p.rect.PointAt({1, 0.5f})));
  const float lo = std::min(x0, x1), hi = std::max(x0, x1);
  float shift = 0;
  // With a view of 0 to 200, an item at 250 to 300 gives a shift of -100 in the branch below.
  if (hi - lo >= b.viewMax - b.viewMin || lo < b.viewMin) shift = b.viewMin - lo;  // too wide: its left edge shows
  else if (hi > b.viewMax) shift = b.viewMax - hi;
  Track();
  velocity_ = 0;
  if (shift != 0) {
    c->anchoredPosition.x += shift;
    // Read after the shift, since OverflowOffset measures the content where it now stands; this
    // keeps the item's shift from pulling the content past an end.
    c->anchoredPosition.x += OverflowOffset();
  }
  previousX_ = c->anchoredPosition.x;
  NotifyIfMoved();
}

void ScrollView::SetContentX(float x) {
  if (RectTransform* c = content.Get()) c->anchoredPosition.x = x;
}

void ScrollView::BeginDrag(Vec2 windowPixels) {
  RectTransform* c = content.Get();
  if (!c) return;
  Track();
  dragging_ = true;
  velocity_ = 0;
  dragStartPointer_ = PointerToParentX(windowPixels);
  dragStartContent_ = c->anchoredPosition.x;
  previousX_ = dragStartContent_;
}

void ScrollView::Drag(Vec2 windowPixels) {
  RectTransform* c = content.Get();
  if (!dragging_ || !c) return;
  // Computed from the start of the drag rather than from the last event, so neither rounding nor
  // the rubber band's correction builds up.
  float x = dragStartContent_ + (PointerToParentX(windowPixels) - dragStartPointer_);
  SetContentX(x);
  const float offset = OverflowOffset();
  if (offset != 0) {
    Bounds b;
    GetBounds(b);
    x += offset;
    // x is now exactly at the end, and offset points back towards it, so subtracting puts back a
    // reduced part of the pull.
    if (elastic) x -= RubberDelta(offset, b.viewMax - b.viewMin);
    SetContentX(x);
  }
}

// Keeps velocity_, which the next Tick uses for inertia or the spring back.
void ScrollView::EndDrag() { dragging_ = false; }

void ScrollView::Tick(float dt) {
  RectTransform* c = content.Get();
  if (!c || dt <= 0) return;
  EnsureMask();  // the viewport may have been assigned after enabling
  Track();
  float x = c->anchoredPosition.x;
  if (dragging_) {
    // Smoothed drag speed, handed to inertia at release.
    const float speed = (x - previousX_) / dt;
    // Blends in a sixth or so of the new speed at 60 frames a second, and all of it once dt
    // reaches 0.1.
    velocity_ += (speed - velocity_) * std::min(1.0f, dt * 10.0f);
  } else {
    const float offset = OverflowOffset();
    if (offset != 0) {
      if (elastic && std::fabs(offset) > kSettleDistance) {
        // The spring takes over velocity_, so content flung past an end slows down and returns
        // without a jump in speed.
        x = SmoothDamp(x, x + offset, velocity_, elasticity, dt);
      } else {
        x += offset;
        velocity_ = 0;
      }
    } else if (inertia && velocity_ != 0) {
      // Raising the rate to dt makes the slowdown independent of frame length: a rate of 0.1
      // leaves a tenth of the speed after one second.
      velocity_ *= std::pow(decelerationRate, dt);
      if (std::fabs(velocity_) < kStopSpeed) velocity_ = 0;
      x += velocity_ * dt;
      // Elastic content may run past the end here; the overflow branch pulls it back from the next
      // Tick on.
      if (!elastic) {  // clamped: stop at the end
        SetContentX(x);
        const float clampOffset = OverflowOffset();
        if (clampOffset != 0) {
          x += clampOffset;
          velocity_ = 0;
        }
      }
    } else {
      velocity_ = 0;
    }
    SetContentX(x);
  }
  previousX_ = x;
  // Drag does not notify by itself, so several pointer moves between two ticks give one event.
  NotifyIfMoved();
}

// Newly assigned content starts with its current position as the baseline, so the swap alone does
// not count as a scroll.
void ScrollView::Track() {
  RectTransform* c = content.Get();
  if (tracked_.Get() == c) return;
  tracked_ = c;
  if (c) lastNotifiedX_ = c->anchoredPosition.x;
}

void ScrollView::NotifyIfMoved() {
  RectTransform* c = content.Get();
  if (!c || tracked_.Get() != c) {
    Track();
    return;
  }
  if (c->anchoredPosition.x == lastNotifiedX_) return;
  // Stored before the listeners run, so one that sets the position again is compared with this
  // value, and setting the same place does not loop.
  lastNotifiedX_ = c->anchoredPosition.x;
  onValueChanged.Invoke({normalizedPosition(), 0});
}

void ScrollView::EnsureMask() {
  RectTransform* v = viewportRect();
  if (clipViewport && v && !v->GetComponent<RectMask>()) v->gameObject()->AddComponent<RectMask>();
}

void ScrollView::Awake() { EnsureMask(); }

void ScrollView::OnEnable() {
  EnsureMask();
  UiSystem::Main().AddScrollView(this);
}

void ScrollView::OnDisable() {
  // A drag cut off by disabling must not go on, nor its speed carry over, when the view is enabled
  // again.
  dragging_ = false;
  velocity_ = 0;
  UiSystem::Main().RemoveScrollView(this);
}

}  // namespace engine
