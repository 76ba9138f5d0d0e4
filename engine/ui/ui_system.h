// UiSystem: the UI's per-frame driver. It keeps the enabled canvases and
// scroll views (they register themselves), turns the frame's pointer events
// into presses, clicks and drags through one hit test (top-most element under
// the pointer wins), and fills the draw list for the renderer.
//
// Frame use: SetScreenSize when the window changes, ProcessInput after the
// input is gathered and before game updates, BuildDrawList before rendering.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/draw_list.h"

namespace engine {

class Canvas;
class GameObject;
class Image;
class ScrollView;
class Selectable;

class UiSystem {
 public:
  // Moves shorter than this (window pixels) are still a press, not a drag.
  static constexpr float kDragThresholdPixels = 10.0f;
  // Pointer id used by ClickButton, apart from real pointers.
  static constexpr int kSimulatedPointerId = -100;

  static UiSystem& Main();

  void SetScreenSize(int width, int height);
  Vec2 screenSize() const { return screen_; }

  // This frame's engine::Input pointer events, then scroll movement over the frame's unscaled time.
  void ProcessInput();
  void ProcessInput(float unscaledDeltaSeconds);
  // One pointer event through hit testing (ProcessInput calls it for each event).
  void HandlePointer(const PointerEvent& event);
  // Advances scroll inertia and springs.
  void TickScrollViews(float unscaledDeltaSeconds);

  // Clears `out` and fills it with every enabled canvas, back to front.
  void BuildDrawList(UiDrawList& out);

  struct Hit {
    GameObject* object = nullptr;       // top-most element under the point
    Selectable* selectable = nullptr;   // the control that takes the press (null if none or not interactable)
    ScrollView* scrollView = nullptr;   // the scroll view that takes a drag
  };
  Hit HitTest(Vec2 windowPixels) const;

  // Test helper: presses and releases the pointer at the centre of the control at
  // `path` ("UI/Root/Gallery/Button") through the usual hit test. False (and a
  // warning) when there is no such active control or something else takes the press.
  bool ClickButton(std::string_view path);

  // Sprites named in templates ("UI/coin") are resolved through this hook.
  using SpriteLoader = std::function<const Image*(const std::string& path)>;
  void SetSpriteLoader(SpriteLoader loader) { spriteLoader_ = std::move(loader); }
  const Image* LoadSprite(const std::string& path) const;

  // Canvases, back to front.
  std::vector<Canvas*> canvases() const;
  // The same into `out`, reusing its storage.
  void OrderCanvases(std::vector<Canvas*>& out) const;
  void AddCanvas(Canvas* canvas);
  void RemoveCanvas(Canvas* canvas);
  void AddScrollView(ScrollView* scrollView);
  void RemoveScrollView(ScrollView* scrollView);

  // Forgets pointer state and restores the default screen size (tests).
  void Reset();

 private:
  UiSystem() = default;
  struct PointerState {
    Ref<Selectable> pressed;
    Ref<ScrollView> scrollView;
    bool dragging = false;
    Vec2 pressPosition{0, 0};
  };

  Vec2 screen_{1080, 1920};
  std::vector<Ref<Canvas>> canvases_;
  std::vector<Canvas*> drawOrder_;  // BuildDrawList's canvases, kept to reuse its storage
  mutable std::vector<Canvas*> hitOrder_;  // HitTest's, likewise
  std::vector<Ref<ScrollView>> scrollViews_;
  std::vector<Ref<ScrollView>> ticking_;  // TickScrollViews' copy of the list, its storage reused
  std::map<int, PointerState> pointers_;
  SpriteLoader spriteLoader_;
  const Selectable* lastClicked_ = nullptr;
};

}  // namespace engine
