// Toggle: an on/off switch. A click flips it and tells its listeners; the
// optional graphic (a check mark) shows only while it is on.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Toggle : public Selectable {
 public:
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Notifies the listeners when the value changes.
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);

  // Shown while on (enabled/disabled), e.g. a check mark.
  void SetGraphic(class UiGraphic* graphic);
  UiGraphic* graphic() const { return graphic_.Get(); }

  void OnEnable() override;

 protected:
  void OnPointerClick() override { SetIsOn(!isOn_); }

 private:
  void Refresh();
  bool isOn_ = false;
  Ref<UiGraphic> graphic_;
};

}  // namespace engine
