// ConfigUI: the settings screen, opened from the end of a run. It cycles the
// interface language, switches sound, music and the steering buttons, and
// restores earlier purchases. Every change goes to the profile at once;
// leaving starts the loading of a new run so every screen is rebuilt in the
// chosen language.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class ConfigUI : public StackableView {
 public:
  struct Language {
    int code;          // the platform's system-language number, as the profile stores it
    const char* name;  // the term table's name
  };
  static constexpr int kLanguageCount = 9;
  static constexpr std::array<Language, kLanguageCount> langList = {{{10, "English"},
                                                                     {40, "ChineseSimplified"},
                                                                     {41, "ChineseTraditional"},
                                                                     {22, "Japanese"},
                                                                     {23, "Korean"},
                                                                     {15, "German"},
                                                                     {14, "French"},
                                                                     {30, "Russian"},
                                                                     {9, "Dutch"}}};
  // Position of `code` in langList, or -1.
  static int IndexOfCode(int code);

  engine::Ref<engine::Text> langText, soundText, musicText, showControlText;
  engine::Ref<engine::Text> langTitle, soundTitle, musicTitle, showControlTitle, restoreTitle;
  engine::Ref<engine::GameObject> restorePurchase;
  int langIndex = 0;

  void OnStackPush() override;
  void OnAndroidBackButton() override { OnClickBack(); }
  bool HandleClick(std::string_view handler, int argument) override;

  void Refresh();
  void OnClickLanguage();
  void OnClickSound();
  void OnClickMusic();
  void OnClickShowControl();
  void OnClickRestorePurchase();
  void OnClickGoogleSignOut() {}
  void OnClickBack();

  // What restoring does with each product key the store reports.
  static void RestoreProductKey(const std::string& productKey);

 private:
  void ApplyLanguage();
};

}  // namespace dapple
