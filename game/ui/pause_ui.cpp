/*
 * Runs the pause dialog: the opener stores a time scale through Init, the push fills three labels,
 * and both buttons give that scale back before popping the view. Leaving then also ends the
 * session through ViewServices.
 */
#include "game/ui/pause_ui.h"

#include <string>

#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/ui/text.h"
#include "game/data/player_data.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {

namespace {
void SetBarLabel(engine::GameObject* bar, const char* term) {
  if (!bar) return;
  if (auto* label = bar->GetComponentInChildren<engine::Text>(true)) {
    StackableView::SetLabel(label, engine::Localization::Main().Get(term));
  }
}
}  // namespace

void PauseUI::Init(float timeScale) { oldTimeScale = timeScale; }

engine::Routine PauseUI::OnStackPushAnimated() {
  SetBarLabel(titleBar.Get(), "title_continue");
  SetBarLabel(yesBar.Get(), "confirm_continue");
  SetBarLabel(noBar.Get(), "confirm_leave");
  co_await engine::NextFrame();
}

void PauseUI::OnClickContinue() {
  engine::Time::SetTimeScale(oldTimeScale);
  UIManager::Inst()->PopView();
}

void PauseUI::OnClickExit() {
  engine::Time::SetTimeScale(oldTimeScale);
  UIManager::Inst()->PopView();
  ViewServices& services = ViewServices::Main();
  // The session ends after the dialog has left the stack, so whatever that pushes is not what
  // PopView removes. With no endGameSession set, leaving just closes the dialog.
  if (services.endGameSession) services.endGameSession(PlayerData::Inst()->activeCubeResId.val(), IntVec2{0, 0}, true);
}

bool PauseUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "OnClickContinue") OnClickContinue();
  else if (handler == "OnClickExit") OnClickExit();
  else return false;
  return true;
}

}  // namespace dapple
