// Toggle: value, notification and the check-mark graphic.
#include "engine/ui/toggle.h"

#include "engine/ui/ui_graphic.h"

namespace engine {

// The early return also ends recursion when a listener sets the same value again. Listeners run
// last, so they see the new state and may destroy the toggle.
void Toggle::SetIsOn(bool value) {
  if (value == isOn_) return;
  SetIsOnWithoutNotify(value);
  onValueChanged.Invoke(value);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
  isOn_ = value;
  Refresh();
}

void Toggle::SetGraphic(UiGraphic* graphic) {
  graphic_ = graphic;
  Refresh();
}

void Toggle::OnEnable() {
  Selectable::OnEnable();
  Refresh();
}

void Toggle::Refresh() {
  if (UiGraphic* g = graphic_.Get()) g->SetEnabled(isOn_);
}

}  // namespace engine
