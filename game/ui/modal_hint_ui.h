// ModalHintUI: a one-button message pushed over whatever is showing (the
// screen below stays visible). Closing it puts back the time scale its opener
// handed in, so a paused game stays paused.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class ModalHintUI : public StackableView {
 public:
  engine::Ref<engine::GameObject> titleBar;  // a panel with a text label among its children
  float oldTimeScale = 1;

  // Pushes the hint over whatever shows, with the time scale of this moment
  // to come back to, and the text of term `termKey`.
  static ModalHintUI* Show(const std::string& termKey);

  void Init(float timeScaleToRestore) { oldTimeScale = timeScaleToRestore; }
  void SetLocalizedText(const std::string& text);
  void OnClickContinue();
  bool HandleClick(std::string_view handler, int argument) override;
};

}  // namespace dapple
