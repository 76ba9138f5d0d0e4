// KeyFocus: keyboard and gamepad use of a view's buttons. Left and Up (and
// the shoulder buttons, through the same logical keys) step back through the
// listed controls, Right steps forward, Confirm (Enter, gamepad A) presses
// the one in focus. Only the top view listens, and the focus is shown (the
// control grows a little) from the first key press on, so pointer players
// never see it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace dapple {

class KeyFocus : public engine::Component {
 public:
  static constexpr float kFocusScale = 1.08f;

  std::vector<std::string> items;  // paths below this object, in focus order
  int focus = 0;

  void Update() override;
  // The control in focus among the active ones, or none.
  engine::GameObject* Focused();

 private:
  std::vector<engine::GameObject*> ActiveItems() const;
  void Highlight(engine::GameObject* item);
  engine::Ref<engine::GameObject> highlighted_;
  bool shown_ = false;
};

}  // namespace dapple
