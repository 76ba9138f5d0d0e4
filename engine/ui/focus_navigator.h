// FocusNavigator: menus without a pointer. One control at a time has the
// focus inside a scope (a screen's tree); arrow keys or a d-pad move it to
// the nearest control that way, a confirm key presses it as a click would,
// and a frame drawn over the UI shows where it is. The scope's owner (the
// view stack) says which tree and which control comes first.
//
// FocusScope: optional template settings of a screen's root: the control
// focused first, the control the back key presses, and whether the screen
// takes menu keys at all (a play screen whose arrows steer does not).
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/ui/draw_list.h"

namespace engine {

class GameObject;
class Selectable;

class FocusScope : public Component {
 public:
  Ref<GameObject> defaultButton;  // focused first; the first control in tree order without it
  Ref<GameObject> backButton;     // pressed by the back key; none: the screen's own back handler
  bool navigable = true;          // false: no focus, menu keys do nothing here
};

class FocusNavigator {
 public:
  static constexpr float kFrameWidthPixels = 6.0f;  // the highlight's line width
  static constexpr float kFramePaddingPixels = 4.0f;  // gap between the control and the frame
  static constexpr float kOutlinePixels = 2.0f;       // dark rim on each side of the frame
  Color highlightColor{1.0f, 0.84f, 0.18f, 1.0f};
  Color outlineColor{0.1f, 0.08f, 0.05f, 0.8f};

  static FocusNavigator& Main();

  // Controls under `scope` that can take the focus: active, interactable
  // buttons and toggles, in tree order.
  static std::vector<Selectable*> Focusables(const GameObject& scope);

  // The tree the focus moves in. A new scope focuses `preferred` when it can
  // take the focus, else its first control; the same scope keeps its focus.
  void SetScope(GameObject* scope, GameObject* preferred);
  void ClearScope();
  GameObject* scope() const { return scope_.Get(); }

  // The focused control; one that went away or turned unusable hands the
  // focus back to the preferred or first control. Null without a scope or controls.
  Selectable* focused();
  void Focus(Selectable* control);

  // Moves to the nearest control in `direction` (window pixels, y down).
  // False, and the focus stays, when no control lies that way.
  bool Move(Vec2 direction);
  // Presses and releases the focused control like a pointer click. False without one.
  bool Press();
  // Presses `control` like a click when it can take the focus.
  static bool PressControl(Selectable* control);

  // The frame around the focused control, over everything else.
  void AppendHighlight(UiDrawList& list);

  void Reset();

 private:
  FocusNavigator() = default;
  Ref<GameObject> scope_;
  Ref<GameObject> preferred_;
  Ref<Selectable> focused_;
  std::vector<Selectable*> controls_;  // the scope's controls, kept to reuse the storage every frame
};

}  // namespace engine
