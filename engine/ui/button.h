// Button: a Selectable that reports presses, releases and clicks.
#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Selectable {
 public:
  UiEvent<> onClick;    // released over the button it was pressed on
  UiEvent<> onPress;    // pointer went down on it
  UiEvent<> onRelease;  // that pointer came up again, wherever (or a drag took it over)

 protected:
  void OnPointerPress() override { onPress.Invoke(); }
  void OnPointerRelease() override { onRelease.Invoke(); }
  void OnPointerClick() override { onClick.Invoke(); }
};

}  // namespace engine
