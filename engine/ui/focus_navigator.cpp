/*
 * Keeps keyboard or d-pad focus on one control inside the scope set by SetScope. The focus is
 * checked lazily: Move, Press and AppendHighlight all start from focused(), which drops a control
 * that became unusable and picks another from the tree. Changes to the tree therefore need no
 * notification and take effect at the next query. The raw pointers in controls_ are refilled
 * before each use and must not be relied on between calls, while the scope, preferred object and
 * focus are held as Refs.
 */
#include "engine/ui/focus_navigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_mesh_builder.h"

namespace engine {
namespace {

bool CanFocus(const Selectable* s) { return s && !s->destroyRequested() && s->IsInteractable(); }

// Depth-first, parent before children, which defines the tree order. An inactive or dying object
// prunes its whole subtree.
void Collect(const GameObject& o, std::vector<Selectable*>& out) {
  if (!o.activeInHierarchy() || o.destroyRequested()) return;
  for (const auto& c : o.components()) {
    auto* s = dynamic_cast<Selectable*>(c.get());
    if (CanFocus(s)) {
      out.push_back(s);
      break;  // one control per object, as the pointer sees it
    }
  }
  for (const GameObject* child : o.children()) Collect(*child, out);
}

// Window pixels make centres comparable across differently scaled trees and match the y-down
// direction given to Move.
Vec2 CenterOf(const Selectable& s) {
  const UiPlacement p = RectTransform::PlacementOf(*s.gameObject());
  return p.toWindow.Apply(p.rect.center());
}

// A control inside a scroll view is scrolled into sight when it takes the focus.
void Reveal(const Selectable& s) {
  // Starts at the parent, so a control never scrolls itself, and stops at the nearest scroll view;
  // outer ones are left where they are.
  for (const GameObject* o = s.gameObject()->parent(); o; o = o->parent()) {
    if (ScrollView* scroll = o->GetComponent<ScrollView>()) {
      scroll->ScrollIntoView(*s.gameObject());
      return;
    }
  }
}

// The scope object itself counts as inside. A null control or null scope gives false.
bool InScope(const Selectable* s, const GameObject* scope) {
  for (const GameObject* o = s ? s->gameObject() : nullptr; o; o = o->parent())
    if (o == scope) return true;
  return false;
}

}  // namespace

FocusNavigator& FocusNavigator::Main() {
  static FocusNavigator navigator;
  return navigator;
}

std::vector<Selectable*> FocusNavigator::Focusables(const GameObject& scope) {
  std::vector<Selectable*> out;
  Collect(scope, out);
  return out;
}

void FocusNavigator::SetScope(GameObject* scope, GameObject* preferred) {
  if (scope == scope_.Get() && preferred == preferred_.Get()) return;
  const bool newScope = scope != scope_.Get();
  scope_ = scope;
  preferred_ = preferred;
  // Only clears the focus; the new control is picked at the next focused() call. A changed
  // preferred object in the same scope leaves the current focus alone.
  if (newScope) focused_.Reset();
}

void FocusNavigator::ClearScope() {
  scope_.Reset();
  preferred_.Reset();
  focused_.Reset();
}

void FocusNavigator::Reset() { ClearScope(); }

void FocusNavigator::Focus(Selectable* control) {
  if (!CanFocus(control) || !InScope(control, scope_.Get())) return;
  focused_ = control;
  Reveal(*control);
}

// Not a plain getter: when the held focus is unusable it chooses a replacement, stores it and may
// scroll a view to reveal it.
Selectable* FocusNavigator::focused() {
  GameObject* scope = scope_.Get();
  if (!scope) return nullptr;
  Selectable* current = focused_.Get();
  if (CanFocus(current) && InScope(current, scope)) return current;
  focused_.Reset();
  controls_.clear();
  Collect(*scope, controls_);
  if (controls_.empty()) return nullptr;
  // The first control stands unless the preferred object is itself among the collected ones.
  Selectable* pick = controls_.front();
  if (GameObject* preferred = preferred_.Get()) {
    for (Selectable* s : controls_) {
      if (s->gameObject() == preferred) pick = s;
    }
  }
  focused_ = pick;
  Reveal(*pick);
  return pick;
}

bool FocusNavigator::Move(Vec2 direction) {
  Selectable* from = focused();
  // A zero direction has no heading and cannot be normalised.
  if (!from || glm::length(direction) <= 0) return false;
  const Vec2 dir = glm::normalize(direction);
  const Vec2 origin = CenterOf(*from);
  Selectable* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  controls_.clear();
  Collect(*scope_.Get(), controls_);
  for (Selectable* s : controls_) {
    if (s == from) continue;
    const Vec2 d = CenterOf(*s) - origin;
    const float along = glm::dot(d, dir);
    // Distance along the direction must exceed one pixel, so controls level with the current one
    // are not candidates.
    if (along <= 1.0f) continue;  // not that way
    // The 2D cross product with a unit vector gives the sideways distance. Moving right, a control
    // at offset (100, 60) scores 100 + 120 = 220 and loses to one at (200, 0), which scores 200.
    const float across = std::abs(d.x * dir.y - d.y * dir.x);
    // Straight ahead beats near but off to the side.
    const float score = along + 2.0f * across;
    // Strictly less, so on a tie the earlier control in tree order wins.
    if (score < bestScore) {
      bestScore = score;
      best = s;
    }
  }
  if (!best) return false;
  focused_ = best;
  Reveal(*best);
  return true;
}

bool FocusNavigator::PressControl(Selectable* control) {
  if (!CanFocus(control)) return false;
  // Keep the control alive through its own handlers: a click may pop its view.
  const Ref<Selectable> ref(control);
  // Each handler may destroy or disable the control, so the Ref is read again before each later
  // step. Release still follows when the press made it non-interactable, but the click is then
  // withheld; the result is true either way.
  control->OnPointerPress();
  if (Selectable* s = ref.Get()) s->OnPointerRelease();
  if (Selectable* s = ref.Get(); s && s->IsInteractable()) s->OnPointerClick();
  return true;
}

bool FocusNavigator::Press() { return PressControl(focused()); }

void FocusNavigator::AppendHighlight(UiDrawList& list) {
  Selectable* s = focused();
  if (!s) return;
  const UiPlacement p = RectTransform::PlacementOf(*s->gameObject());
  const Vec2 corners[4] = {p.toWindow.Apply(p.rect.PointAt({0, 0})), p.toWindow.Apply(p.rect.PointAt({0, 1})),
                           p.toWindow.Apply(p.rect.PointAt({1, 1})), p.toWindow.Apply(p.rect.PointAt({1, 0}))};
  // Window pixels: y grows downwards.
  float left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  // Taking the extremes copes with the y flip and with rotated controls, whose frame becomes the
  // upright box around them.
  for (const Vec2& c : corners) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    top = std::min(top, c.y);
    bottom = std::max(bottom, c.y);
  }
  const float pad = kFramePaddingPixels, w = kFrameWidthPixels, edge = kOutlinePixels;
  UiMeshBuilder builder(list);
  // A zero width turns clipping off, so a scroll view's clip cannot cut the frame.
  builder.SetClip(Vec4(0, 0, 0, 0));
  builder.SetMaterial(nullptr, nullptr, nullptr);
  auto quad = [&](float x0, float y0, float x1, float y1, const Color& color) {
    const uint32_t first = builder.AddVertex({x0, y1}, {0, 0}, color);
    builder.AddVertex({x0, y0}, {0, 1}, color);
    builder.AddVertex({x1, y0}, {1, 1}, color);
    builder.AddVertex({x1, y1}, {1, 0}, color);
    builder.AddQuad(first);
  };
  // A ring `width` thick whose outer edge is the rectangle given.
  auto ring = [&](float l, float t, float r, float b, float width, const Color& color) {
    quad(l, t, r, t + width, color);
    quad(l, b - width, r, b, color);
    // The side strips stop short of the top and bottom ones, so translucent colours do not blend
    // twice at the corners.
    quad(l, t + width, l + width, b - width, color);
    quad(r - width, t + width, r, b - width, color);
  };
  // A dark rim around the bright frame keeps it visible on light and dark buttons alike.
  const float outer = pad + w + edge;
  // Drawn first so the bright ring lands on top. With padding 4, width 6 and edge 2, the dark ring
  // spans 2 to 12 pixels outside the control and the bright one 4 to 10, leaving 2 dark pixels on
  // each side.
  ring(left - outer, top - outer, right + outer, bottom + outer, w + 2 * edge, outlineColor);
  ring(left - pad - w, top - pad - w, right + pad + w, bottom + pad + w, w, highlightColor);
}

}  // namespace engine
