// UiSystem: hierarchy walk (draw order), hit testing, pointer routing, draw list.
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_mesh_builder.h"

namespace engine {
namespace {

// What an element inherits from the elements above it.
struct NodeState {
  // Walk takes this state by value, so what one element changes reaches its own subtree but not
  // its siblings.
  UiPlacement placement;
  UiRect clip;            // window pixels
  bool clipped = false;   // whether `clip` applies
  float alpha = 1;
  bool blocksRaycasts = true;
};

// Looks at the component alone. Whether its object is active is checked by Walk before it
// descends.
bool Usable(const Component* c) { return c && c->enabled() && !c->destroyRequested(); }

// Depth first in draw order: parents before children, children by sibling index.
// `visit` returns false to skip the element's children. Nested enabled canvases
// are skipped: they draw as roots of their own.
template <class Visit>
void Walk(GameObject& object, NodeState state, bool isRoot, Visit& visit) {
  // The components are read in full before anything is placed, so a mask or group counts wherever
  // it stands in the component order.
  const RectTransform* rt = nullptr;
  bool mask = false;
  for (const auto& c : object.components()) {
    Component* comp = c.get();
    if (comp->destroyRequested()) continue;
    // A root keeps the placement its canvas gave it, so its RectTransform is ignored here.
    // Elsewhere the first RectTransform is used.
    if (!isRoot && !rt) {
      if (auto* r = dynamic_cast<const RectTransform*>(comp)) {
        rt = r;
        continue;
      }
    }
    // Leaves before the visit, so the whole nested subtree is skipped. A disabled nested canvas is
    // walked like any other element.
    if (!isRoot && dynamic_cast<const Canvas*>(comp) && comp->enabled()) return;  // drawn as a root of its own
    if (auto* group = dynamic_cast<const CanvasGroup*>(comp); group && group->enabled()) {
      // Groups multiply: 0.5 inside 0.5 gives 0.25. Blocking works the other way, as one group
      // that turns it off does so for everything below.
      state.alpha *= group->alpha;
      state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    } else if (dynamic_cast<const RectMask*>(comp) && comp->enabled()) {
      mask = true;
    }
  }
  // Must come before the mask step, which needs this element's own rectangle and not its parent's.
  if (!isRoot) state.placement = RectTransform::PlaceChild(state.placement, rt);
  if (mask) {
    const UiRect& r = state.placement.rect;
    const Vec2 corners[4] = {state.placement.toWindow.Apply({r.x, r.y}),
                             state.placement.toWindow.Apply({r.x, r.y + r.height}),
                             state.placement.toWindow.Apply({r.x + r.width, r.y + r.height}),
                             state.placement.toWindow.Apply({r.x + r.width, r.y})};
    // The clip is an upright rectangle, so a rotated mask clips to its bounding box: a 100x100
    // mask turned by 45 degrees clips to about 141x141.
    const UiRect bounds = BoundsOf(corners);
    // Nested masks can only shrink the visible area.
    state.clip = state.clipped ? Intersect(state.clip, bounds) : bounds;
    state.clipped = true;
    if (state.clip.width <= 0 || state.clip.height <= 0) return;  // nothing of it can be seen or hit
  }
  if (!visit(object, state)) return;
  const GameObject::ChildList& children = object.children();
  // Indexes the list and reads its size again on each pass, so no iterator is held across the
  // recursive call.
  for (size_t i = 0; i < children.size(); ++i) {
    GameObject* child = children[i];
    if (!child->activeInHierarchy() || child->destroyRequested()) continue;
    Walk(*child, state, false, visit);
  }
}

bool CanvasUsable(const Canvas* c) {
  return c && c->isActiveAndEnabled();
}

template <class Visit>
void WalkCanvas(const Canvas& canvas, Visit& visit) {
  // Each canvas starts with full alpha, no clip and raycasts on. A nested canvas therefore doesn't
  // inherit groups or masks from the elements above it.
  NodeState root;
  root.placement = canvas.rootPlacement();
  Walk(*canvas.gameObject(), root, true, visit);
}

template <class T>
T* FirstUsable(const GameObject& o) {
  for (const auto& c : o.components()) {
    auto* t = dynamic_cast<T*>(c.get());
    if (t && t->isActiveAndEnabled()) return t;
  }
  return nullptr;
}

}  // namespace

UiSystem& UiSystem::Main() {
  static UiSystem system;
  return system;
}

void UiSystem::SetScreenSize(int width, int height) {
  // A refused size leaves the previous one in place.
  if (width <= 0 || height <= 0) {
    Log::Warning("UI: ignoring screen size " + std::to_string(width) + "x" + std::to_string(height));
    return;
  }
  screen_ = {static_cast<float>(width), static_cast<float>(height)};
}

void UiSystem::Reset() {
  // Presses in progress are forgotten without a release callback. Registered canvases and scroll
  // views stay.
  pointers_.clear();
  screen_ = {1080, 1920};
  lastClicked_ = nullptr;
  FocusNavigator::Main().Reset();
}

std::vector<Canvas*> UiSystem::canvases() const {
  std::vector<Canvas*> out;
  OrderCanvases(out);
  return out;
}

void UiSystem::OrderCanvases(std::vector<Canvas*>& out) const {
  out.clear();
  for (const Ref<Canvas>& c : canvases_) {
    if (Canvas* canvas = c.Get(); CanvasUsable(canvas)) out.push_back(canvas);
  }
  // Insertion sort: stable, in place (no scratch buffer), and a handful of canvases.
  for (size_t i = 1; i < out.size(); ++i) {
    Canvas* moving = out[i];
    size_t j = i;
    // The strict comparison leaves equal sort orders in registration order, so of two canvases
    // with the same order the one added later draws on top.
    for (; j > 0 && moving->sortOrder < out[j - 1]->sortOrder; --j) out[j] = out[j - 1];
    out[j] = moving;
  }
}

void UiSystem::AddCanvas(Canvas* canvas) {
  // Removing first prevents duplicates and moves a canvas added again to the end, above others of
  // equal sort order.
  RemoveCanvas(canvas);
  canvases_.push_back(canvas);
}

void UiSystem::RemoveCanvas(Canvas* canvas) {
  // Also sweeps out references whose canvas no longer exists.
  std::erase_if(canvases_, [canvas](const Ref<Canvas>& r) { return !r || r.Get() == canvas; });
}

void UiSystem::AddScrollView(ScrollView* scrollView) {
  // A duplicate entry would make the view tick twice per update.
  RemoveScrollView(scrollView);
  scrollViews_.push_back(scrollView);
}

void UiSystem::RemoveScrollView(ScrollView* scrollView) {
  std::erase_if(scrollViews_, [scrollView](const Ref<ScrollView>& r) { return !r || r.Get() == scrollView; });
}

const Image* UiSystem::LoadSprite(const std::string& path) const {
  if (!spriteLoader_) {
    Log::Warning("UI: no sprite loader set; sprite '" + path + "' stays empty");
    return nullptr;
  }
  const Image* image = spriteLoader_(path);
  if (!image) Log::Warning("UI: sprite '" + path + "' not found");
  // May be null; UiImage then draws plain colour.
  return image;
}

// ---- hit testing ----------------------------------------------------------------

UiSystem::Hit UiSystem::HitTest(Vec2 point) const {
  GameObject* top = nullptr;
  OrderCanvases(hitOrder_);
  // Goes from the topmost canvas down and stops after the first one that yields a hit. Within a
  // canvas the walk runs in draw order, so the last match wins.
  for (auto it = hitOrder_.rbegin(); it != hitOrder_.rend() && !top; ++it) {
    auto visit = [&](GameObject& object, const NodeState& state) {
      if (!state.blocksRaycasts) return true;
      // The visit still returns true on a miss, because children may lie outside their parent's
      // rectangle and have to be tested themselves.
      if (state.clipped && !state.clip.Contains(point)) return true;
      bool candidate = false, hasGraphic = false, hasControl = false;
      for (const auto& c : object.components()) {
        Component* comp = c.get();
        if (!Usable(comp)) continue;
        if (auto* g = dynamic_cast<const UiGraphic*>(comp)) {
          hasGraphic = true;
          candidate = candidate || g->raycastTarget;
        } else if (dynamic_cast<const Selectable*>(comp) || dynamic_cast<const ScrollView*>(comp)) {
          hasControl = true;
        }
      }
      // A control with nothing drawn is hit by its rectangle.
      if (!candidate && !(hasControl && !hasGraphic)) return true;
      // The point is brought into the element's own space, so rotated and scaled elements are hit
      // by their real shape. The inverse is computed only for elements that can be hit.
      const Vec2 local = state.placement.toWindow.Inverse().Apply(point);
      if (state.placement.rect.Contains(local)) top = &object;  // later in draw order is on top
      return true;
    };
    WalkCanvas(**it, visit);
  }
  Hit hit;
  hit.object = top;
  if (!top) return hit;
  // The press goes to the nearest control up the tree; a disabled one swallows it.
  for (GameObject* o = top; o; o = o->parent()) {
    // A press on a label inside a button finds the button this way. The search ends at the first
    // enabled control even if it isn't interactable, so an outer control isn't pressed through it.
    if (Selectable* s = FirstUsable<Selectable>(*o)) {
      if (s->IsInteractable()) hit.selectable = s;
      break;
    }
  }
  for (GameObject* o = top; o; o = o->parent()) {
    // Searched separately, so a press on a button inside a list yields both. An inner view that
    // can't scroll also ends the search, and an outer one doesn't take over.
    if (ScrollView* s = FirstUsable<ScrollView>(*o)) {
      if (s->CanScroll()) hit.scrollView = s;
      break;
    }
  }
  return hit;
}

// ---- pointer routing ------------------------------------------------------------

void UiSystem::ProcessInput() { ProcessInput(Time::unscaledDeltaTime()); }

void UiSystem::ProcessInput(float dt) {
  // Copy: listeners may feed the input again (tests) while we walk the events.
  const std::vector<PointerEvent> events = Input::pointerEvents();
  // Events go first, so the scroll views tick with this update's drags already applied.
  for (const PointerEvent& e : events) HandlePointer(e);
  TickScrollViews(dt);
}

// Each pointer id has one state from press to release. A move or release without a recorded press
// is ignored.
void UiSystem::HandlePointer(const PointerEvent& e) {
  switch (e.type) {
    case PointerEvent::Type::Press: {
      const Hit hit = HitTest(e.position);
      PointerState state;
      state.pressPosition = e.position;
      state.pressed = hit.selectable;
      state.scrollView = hit.scrollView;
      // Stored before the press callback runs, and replaces whatever an earlier press with the
      // same id left behind.
      pointers_[e.pointerId] = state;
      if (Selectable* s = hit.selectable) {
        s->pressed_ = true;
        s->OnPointerPress();
      }
      return;
    }
    case PointerEvent::Type::Move: {
      auto it = pointers_.find(e.pointerId);
      if (it == pointers_.end()) return;
      PointerState& state = it->second;
      ScrollView* scroll = state.scrollView.Get();
      if (!scroll) return;
      if (!state.dragging && glm::distance(e.position, state.pressPosition) > kDragThresholdPixels &&
          scroll->CanScroll()) {
        // A drag takes the pointer over: the pressed control lets go without a click.
        state.dragging = true;
        if (Selectable* s = state.pressed.Get()) {
          // Cleared before the callback, so the later release finds no pressed control and makes
          // no click.
          state.pressed.Reset();
          s->pressed_ = false;
          s->OnPointerRelease();
        }
        // From the press point, so the content stays under the finger.
        if ((scroll = state.scrollView.Get())) scroll->BeginDrag(state.pressPosition);
      }
      // The reference is read again because the callbacks above may have destroyed the scroll
      // view.
      if (state.dragging && (scroll = state.scrollView.Get())) scroll->Drag(e.position);
      return;
    }
    case PointerEvent::Type::Release: {
      auto it = pointers_.find(e.pointerId);
      if (it == pointers_.end()) return;
      // Copied and erased before any callback, so a listener that feeds more input can't
      // invalidate it or release the same press twice.
      const PointerState state = it->second;
      pointers_.erase(it);
      if (state.dragging) {
        if (ScrollView* scroll = state.scrollView.Get()) {
          // The final position is applied before the drag ends, since the release may lie beyond
          // the last move.
          scroll->Drag(e.position);
          scroll->EndDrag();
        }
      }
      Selectable* s = state.pressed.Get();
      // Ends here after a drag, which has already let go of the control.
      if (!s) return;
      s->pressed_ = false;
      s->OnPointerRelease();
      // Released over the same control (still there and usable): a click.
      if (!state.pressed.Get()) return;
      // Tested afresh, because the control may have moved or been covered since the press. Sliding
      // off and back on before release still counts as a click.
      const Hit hit = HitTest(e.position);
      if (hit.selectable == s && s->IsInteractable()) {
        // Recorded before the callback, which may destroy the control; ClickButton reads it
        // afterwards.
        lastClicked_ = s;
        s->OnPointerClick();
      }
      return;
    }
  }
}

void UiSystem::TickScrollViews(float dt) {
  // A copy: a view may open or close (and its scroll views come or go) during a tick.
  ticking_.assign(scrollViews_.begin(), scrollViews_.end());
  for (const Ref<ScrollView>& r : ticking_) {
    // Views destroyed or disabled by an earlier tick in this loop are skipped.
    if (ScrollView* s = r.Get(); s && s->isActiveAndEnabled()) s->Tick(dt);
  }
  ticking_.clear();
}

// Sends a real press and release through HandlePointer, so a covered or disabled control fails
// just as it would for a user.
bool UiSystem::ClickButton(std::string_view path) {
  Scene* scene = Scene::Active();
  GameObject* object = scene ? scene->Find(path) : nullptr;
  if (!object) {
    Log::Warning("UI: ClickButton: no active object at '" + std::string(path) + "'");
    return false;
  }
  Selectable* target = FirstUsable<Selectable>(*object);
  if (!target) {
    Log::Warning("UI: ClickButton: '" + std::string(path) + "' has no enabled button or toggle");
    return false;
  }
  const UiPlacement placement = RectTransform::PlacementOf(*object);
  const Vec2 center = placement.toWindow.Apply(placement.rect.center());
  const Hit hit = HitTest(center);
  // A target that isn't interactable also fails here, as HitTest then returns no selectable. The
  // reason is chosen in that order: not interactable, covered, then nothing hit.
  if (hit.selectable != target) {
    const std::string reason = !target->IsInteractable() ? "it is not interactable"
                               : hit.object                ? "'" + hit.object->Path() + "' is on top of it"
                                                           : "nothing there takes pointer hits";
    Log::Warning("UI: ClickButton: cannot click '" + std::string(path) + "': " + reason);
    return false;
  }
  // Clears an earlier click, so that a previous click on the same control can't be mistaken for
  // this one.
  lastClicked_ = nullptr;
  HandlePointer({PointerEvent::Type::Press, center, kSimulatedPointerId});
  HandlePointer({PointerEvent::Type::Release, center, kSimulatedPointerId});
  const bool clicked = lastClicked_ == target;
  lastClicked_ = nullptr;
  return clicked;
}

// ---- drawing --------------------------------------------------------------------

void UiSystem::BuildDrawList(UiDrawList& out) {
  out.Clear();
  UiMeshBuilder builder(out);
  // Drawing adds no canvases, so the member list can be walked without a copy.
  OrderCanvases(drawOrder_);
  for (Canvas* canvas : drawOrder_) {
    auto visit = [&](GameObject& object, const NodeState& state) {
      // Alpha is multiplied down the tree, so no descendant in this walk could become visible
      // again.
      if (state.alpha <= 0) return false;  // a faded-out subtree draws nothing
      // All zeros means no clipping. A real clip can't look like that, since Walk drops elements
      // whose clip has no area.
      builder.SetClip(state.clipped ? Vec4(state.clip.x, state.clip.y, state.clip.width, state.clip.height)
                                    : Vec4(0, 0, 0, 0));
      for (const auto& c : object.components()) {
        auto* g = dynamic_cast<UiGraphic*>(c.get());
        if (!g || !Usable(g)) continue;
        Color tint{1, 1, 1, state.alpha};
        // The control's tint applies only while the control is active and enabled; otherwise the
        // graphic gets just the group alpha.
        if (const Selectable* source = g->tintSource(); source && source->isActiveAndEnabled()) {
          const Color t = source->CurrentTint();
          // A state alpha of 0.5 under a group alpha of 0.5 gives 0.25, which the graphic then
          // combines with its own colour.
          tint = {t.r, t.g, t.b, t.a * state.alpha};
        }
        g->Populate(builder, state.placement, tint);
      }
      return true;
    };
    WalkCanvas(*canvas, visit);
  }
  // Keyboard and gamepad players see which control a confirm would press.
  FocusNavigator::Main().AppendHighlight(out);
}

}  // namespace engine
