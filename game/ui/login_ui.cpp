#include "game/ui/login_ui.h"

#include "game/ui/loading_ui.h"
#include "game/ui/ui_manager.h"

namespace dapple {

void LoginUI::OnStackPush() { StartGame(); }

void LoginUI::StartGame() {
  // Once only: after the first hand-over the top of the stack is not this view.
  if (popped()) return;
  UIManager* manager = UIManager::Inst();
  manager->PopView();
  manager->PushView<LoadingUI>(UIPushFlags::NONE);
}

bool LoginUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "LoginGameCenter") LoginGameCenter();
  else if (handler == "LoginVisitor") LoginVisitor();
  else if (handler == "StartGame") StartGame();
  else return false;
  return true;
}

}  // namespace dapple
