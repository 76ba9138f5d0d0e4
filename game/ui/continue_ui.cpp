#include "game/ui/continue_ui.h"

#include "game/core/game_event_manager.h"
#include "game/data/player_data.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {

void ContinueUI::Init(const std::string& resId) {
  cubeResId = resId;
  SetLabel(coinText.Get(), std::to_string(PlayerData::Inst()->coinCount.val()));
}

void ContinueUI::OnClickCoin() {
  if (PlayerData::Inst()->coinCount.val() < kContinuePrice) return;
  // The in-game view, below on the stack, takes the coins from the profile.
  GameEventManager::Inst()->Dispatch(GE::ChangeCoin, EventArgs{{"deltaCount", -kContinuePrice}});
  const std::string resId = cubeResId;  // this view may be gone before the manager returns
  UIManager::Inst()->PopView();
  ViewServices& services = ViewServices::Main();
  if (services.continueSession) services.continueSession(resId);
}

void ContinueUI::OnSkipCountdown() {
  const std::string resId = cubeResId;
  UIManager::Inst()->PopView();
  ViewServices& services = ViewServices::Main();
  if (services.endGameSession) services.endGameSession(resId, IntVec2{0, 0}, false);
}

bool ContinueUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "OnClickCoin") OnClickCoin();
  else if (handler == "OnSkipCountdown") OnSkipCountdown();
  else return false;
  return true;
}

}  // namespace dapple
