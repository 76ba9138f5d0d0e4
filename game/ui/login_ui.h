// LoginUI: the first screen of the game scene. It hands over to the loading
// screen at once; its two login buttons do the same.
#pragma once

#include "game/ui/stackable_view.h"

namespace dapple {

class LoginUI : public StackableView {
 public:
  void OnStackPush() override;
  void OnStackPop() override {}
  bool HandleClick(std::string_view handler, int argument) override;

  // Pops this view and pushes LoadingUI.
  void StartGame();
  void LoginGameCenter() { StartGame(); }
  void LoginVisitor() { StartGame(); }
};

}  // namespace dapple
