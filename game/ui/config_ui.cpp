/*
 * Shows the settings rows and writes each change straight to the PlayerData profile, which is the
 * shared state behind them. Clicks arrive in HandleClick as handler names and go to one method per
 * row; that method changes the profile and then redraws what it affects. A language change also
 * goes through ApplyLanguage into the global Localization, so Refresh has to run after it to fetch
 * the captions again.
 */
#include "game/ui/config_ui.h"

#include "engine/core/log.h"
#include "engine/l10n/localization.h"
#include "engine/ui/ui_image.h"
#include "game/cubes/cube_spec.h"
#include "game/data/player_data.h"
#include "game/ui/loading_ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {
namespace {

std::string Term(const char* key) { return engine::Localization::Main().Get(key); }
std::string OnOff(bool on) { return Term(on ? "on" : "off"); }

// A switch reads at a glance: green when on, grey when off.
constexpr engine::Color kSwitchOn{0.235f, 0.769f, 0.486f};
constexpr engine::Color kSwitchOff{0.541f, 0.580f, 0.639f};

// Writes the on or off term and tints the "valueBack" image, which is looked up from the label's
// parent. A missing label, parent, "valueBack" object or image skips the tint.
void ShowSwitch(engine::Text* label, bool on) {
  StackableView::SetLabel(label, OnOff(on));
  engine::GameObject* row = label ? label->gameObject()->parent() : nullptr;
  engine::GameObject* back = row ? row->Find("valueBack") : nullptr;
  if (engine::UiImage* image = back ? back->GetComponent<engine::UiImage>() : nullptr) {
    image->color = on ? kSwitchOn : kSwitchOff;
  }
}

}  // namespace

int ConfigUI::IndexOfCode(int code) {
  for (int i = 0; i < kLanguageCount; ++i) {
    if (langList[i].code == code) return i;
  }
  return -1;
}

void ConfigUI::OnStackPush() {
  if (engine::GameObject* row = restorePurchase.Get()) row->SetActive(false);
  Refresh();
  PlayerData* profile = PlayerData::Inst();
  const int found = IndexOfCode(profile->lang());
  // A stored code that is not in langList falls back to index 0, English. ApplyLanguage then
  // writes code 10 to the profile, so the unlisted code does not survive opening this screen.
  if (found < 0) engine::Log::Info("[ConfigUI] language code " + std::to_string(profile->lang()) + " not offered; English");
  langIndex = found < 0 ? 0 : found;
  ApplyLanguage();
  // The captions above were written before the language was settled.
  Refresh();
}

void ConfigUI::ApplyLanguage() {
  // The term "lang" must be fetched after SetCurrentLanguage, or the label would still name the
  // previous language. langIndex must already lie in 0 to kLanguageCount - 1, because it indexes
  // langList unchecked.
  PlayerData::Inst()->setLang(langList[langIndex].code);
  engine::Localization::Main().SetCurrentLanguage(langList[langIndex].name);
  SetLabel(langText.Get(), Term("lang"));
}

void ConfigUI::Refresh() {
  SetLabel(langTitle.Get(), Term("title_language"));
  SetLabel(soundTitle.Get(), Term("title_sound"));
  SetLabel(musicTitle.Get(), Term("title_music"));
  SetLabel(showControlTitle.Get(), Term("title_show_control"));
  SetLabel(restoreTitle.Get(), Term("title_restore_purchase"));
  PlayerData* profile = PlayerData::Inst();
  ShowSwitch(soundText.Get(), profile->sound());
  ShowSwitch(musicText.Get(), profile->music());
  ShowSwitch(showControlText.Get(), profile->showControl.val() == 1);
}

void ConfigUI::OnClickLanguage() {
  // Wraps round after the last entry: from Dutch at index 8, (8 + 1) % 9 gives 0, English.
  langIndex = (langIndex + 1) % kLanguageCount;
  ApplyLanguage();
  Refresh();
}

void ConfigUI::OnClickSound() {
  PlayerData* profile = PlayerData::Inst();
  profile->setSound(!profile->sound());
  ShowSwitch(soundText.Get(), profile->sound());
}

void ConfigUI::OnClickMusic() {
  PlayerData* profile = PlayerData::Inst();
  profile->setMusic(!profile->music());
  ShowSwitch(musicText.Get(), profile->music());
}

void ConfigUI::OnClickShowControl() {
  PlayerData* profile = PlayerData::Inst();
  // Only the value 1 counts as on. A click turns 1 into 0 and anything else into 1, which matches
  // the test Refresh uses.
  profile->showControl.set(profile->showControl.val() == 1 ? 0 : 1);
  ShowSwitch(showControlText.Get(), profile->showControl.val() == 1);
}

// Static, so the store's callback needs no live ConfigUI. A key that CubeSpec does not know is
// logged and otherwise ignored.
void ConfigUI::RestoreProductKey(const std::string& productKey) {
  engine::Log::Info("restore product key: " + productKey);
  if (CubeSpec::Find(productKey)) PlayerData::Inst()->MarkCubeOwned(productKey);
}

void ConfigUI::OnClickRestorePurchase() {
  ViewServices& services = ViewServices::Main();
  if (services.restorePurchaseKeys) services.restorePurchaseKeys(&ConfigUI::RestoreProductKey);
}

void ConfigUI::OnClickBack() {
  UIManager* ui = UIManager::Inst();
  // The settings view is popped first, so LoadingUI does not end up stacked on top of it.
  ui->PopView();
  ui->PushView<LoadingUI>(UIPushFlags::NONE);
}

// Returns false for a name it does not know, which tells the caller that the click was not handled
// here.
bool ConfigUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "OnClickLanguage") OnClickLanguage();
  else if (handler == "OnClickSound") OnClickSound();
  else if (handler == "OnClickMusic") OnClickMusic();
  else if (handler == "OnClickShowControl") OnClickShowControl();
  else if (handler == "OnClickRestorePurchase") OnClickRestorePurchase();
  else if (handler == "OnClickGoogleSignOut") OnClickGoogleSignOut();
  else if (handler == "OnClickBack") OnClickBack();
  else return false;
  return true;
}

}  // namespace dapple
