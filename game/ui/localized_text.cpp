/*
 * Keeps one label in step with the chosen language: enabling fills it and subscribes to language
 * changes, disabling ends the subscription.
 */
#include "game/ui/localized_text.h"

#include "engine/scene/game_object.h"

#include "engine/core/object.h"
#include "engine/l10n/localization.h"
#include "engine/ui/text.h"

namespace dapple {

void LocalizedText::OnEnable() {
  Refresh();
  // The listener holds a Ref, so a call after this component is gone does nothing.
  const engine::Ref<LocalizedText> self(this);
  listener_ = engine::Localization::Main().AddLanguageChangedListener([self](const std::string&) {
    if (LocalizedText* t = self.Get()) t->Refresh();
  });
}

void LocalizedText::OnDisable() {
  if (listener_ >= 0) engine::Localization::Main().RemoveLanguageChangedListener(listener_);
  listener_ = -1;
}

void LocalizedText::Refresh() {
  if (term.empty()) return;
  if (auto* label = GetComponent<engine::Text>()) label->SetText(engine::Localization::Main().Get(term));
}

}  // namespace dapple
