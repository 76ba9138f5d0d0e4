/*
 * Pushes a message view that remembers the time scale it was opened with; its continue click
 * restores that scale and pops the view.
 */
#include "game/ui/modal_hint_ui.h"

#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/ui/text.h"
#include "game/ui/ui_manager.h"

namespace dapple {

ModalHintUI* ModalHintUI::Show(const std::string& termKey) {
  // Read before the push, so a view that changes the time scale as it opens cannot alter the value
  // to restore.
  const float now = engine::Time::timeScale();
  ModalHintUI* hint = UIManager::Inst()->PushView<ModalHintUI>(UIPushFlags::KEEP_TOP);
  if (!hint) return nullptr;
  hint->Init(now);
  hint->SetLocalizedText(engine::Localization::Main().Get(termKey));
  return hint;
}

void ModalHintUI::SetLocalizedText(const std::string& text) {
  engine::GameObject* bar = titleBar.Get();
  SetLabel(bar ? bar->GetComponentInChildren<engine::Text>() : nullptr, text);
}

void ModalHintUI::OnClickContinue() {
  engine::Time::SetTimeScale(oldTimeScale);
  UIManager::Inst()->PopView();
}

bool ModalHintUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler != "OnClickContinue") return false;
  OnClickContinue();
  return true;
}

}  // namespace dapple
