// PauseUI: the pause dialog over the HUD. Continue gives the game back its
// time scale; exit ends the run at once, without the continue offer.
#pragma once

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class PauseUI : public StackableView {
 public:
  engine::Ref<engine::GameObject> titleBar;
  engine::Ref<engine::GameObject> yesBar;
  engine::Ref<engine::GameObject> noBar;
  float oldTimeScale = 1.0f;

  // The time scale to give back when the dialog closes.
  void Init(float timeScale);
  engine::Routine OnStackPushAnimated() override;
  void OnAndroidBackButton() override { OnClickContinue(); }
  bool HandleClick(std::string_view handler, int argument) override;

  void OnClickContinue();
  void OnClickExit();
};

}  // namespace dapple
