// Selectable: the base of controls the pointer presses (Button, Toggle). It
// knows whether it may be used (its own flag and every CanvasGroup above
// it) and tints its target graphic by state: normal, pressed, disabled.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace engine {

class GameObject;
class UiGraphic;

class Selectable : public Component {
 public:
  bool interactable = true;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  // The graphic tinted by state; by default the graphic on this object.
  void SetTargetGraphic(UiGraphic* graphic);
  UiGraphic* targetGraphic() const { return targetGraphic_.Get(); }

  void SetInteractable(bool value) { interactable = value; }
  // Enabled, active, its own flag, and no CanvasGroup above it says otherwise.
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }
  Color CurrentTint() const;

  // Whether every CanvasGroup from `object` up to the root lets controls work.
  static bool GroupsAllowInteraction(const GameObject& object);

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Called by the UI system: the pointer went down on this control, came up
  // (anywhere) after that, and came up over it (a click).
  virtual void OnPointerPress() {}
  virtual void OnPointerRelease() {}
  virtual void OnPointerClick() {}

 private:
  friend class UiSystem;
  friend class FocusNavigator;  // presses the focused control like a click
  Ref<UiGraphic> targetGraphic_;
  bool explicitTarget_ = false;
  bool pressed_ = false;
};

}  // namespace engine
