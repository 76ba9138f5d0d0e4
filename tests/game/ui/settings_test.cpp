// The settings screen and the restore hint, driven through their buttons on
// the real templates: the language cycle, the switches and their odd stored
// values, restoring purchases, leaving for the loading view, and the hint
// giving back the time scale it was opened with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ui/views.h"
#include "ui_test_scene.h"

namespace ui_test {

// Runs the settings screen on the templates with the stored profile behind it. A test writes
// profile values first, opens the screen, presses rows by name and then compares three things: the
// label, the stored value and what reached the outside, such as the volume hooks or the current
// language. Those hooks, the time scale and the language are shared by the whole process, so
// TearDown resets them.
class SettingsTest : public UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    Localization::Main().SetCurrentLanguage("English");
    profileData = PlayerData::Inst();
    // No game runs behind the screen in these tests, so the clean-up does nothing.
    ViewServices::Main().cleanUpGameState = [] {};
    manager = BuildRoot("views/UIRoot");
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    // The switch test installs hooks that capture its local variables by reference; they must not
    // outlive the test body.
    PlayerData::onSoundVolume = nullptr;
    PlayerData::onMusicVolume = nullptr;
    Time::SetTimeScale(1);
    Localization::Main().SetCurrentLanguage("English");
    UiSceneTest::TearDown();
  }
  // One frame is run so that the labels can be read right after opening.
  ConfigUI* Open() {
    ConfigUI* view = manager->PushView<ConfigUI>(UIPushFlags::NONE);
    Frames(1);
    return view;
  }
  std::string Label(const std::string& path) {
    GameObject* o = scene.Find(path);
    Text* text = o ? o->GetComponent<Text>() : nullptr;
    return text ? text->text : "<no label at " + path + ">";
  }
  // Takes the row's name only, while Label wants the full path from UIRoot.
  bool Click(const std::string& row) { return UiSystem::Main().ClickButton("UIRoot/ConfigUI/rows/" + row); }

  PlayerData* profileData = nullptr;
  UIManager* manager = nullptr;
};

// The list has nine entries with English at index 0. Press 1 moves to entry 1, and press 9 gives 9
// % 9 = 0, English again. Each press has to change the stored code, the label and the active
// localisation together.
TEST_F(SettingsTest, NinePressesOfTheLanguageButtonVisitEveryLanguageAndComeBackToEnglish) {
  const std::vector<std::pair<int, std::string>> expected = {
      {40, "简体中文"}, {41, "繁體中文"}, {22, "日本語"}, {23, "한국어"}, {15, "Deutsch"},
      {14, "Français"}, {30, "Русский"}, {9, "Nederlands"}, {10, "English"}};
  profileData->setLang(10);
  Open();
  EXPECT_EQ(Label("UIRoot/ConfigUI/rows/language/value"), "English");
  EXPECT_EQ(Label("UIRoot/ConfigUI/rows/language/title"), "Language");
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(Click("language"));
    EXPECT_EQ(profileData->lang(), expected[i].first) << "press " << i + 1;
    EXPECT_EQ(Label("UIRoot/ConfigUI/rows/language/value"), expected[i].second) << "press " << i + 1;
    EXPECT_EQ(Localization::Main().CurrentLanguage(), ConfigUI::langList[(i + 1) % 9].name);
  }
  // The captions follow the language they were refreshed in.
  for (int i = 0; i < 5; ++i) Click("language");
  // Nine presses ended on English, and five more reach German, the fifth entry of the expected
  // list.
  EXPECT_EQ(Label("UIRoot/ConfigUI/rows/language/title"), "Sprache");
  EXPECT_EQ(Label("UIRoot/ConfigUI/rows/sound/value"), "An");
}

// The stored code is repaired, not just ignored: the profile holds 10 afterwards.
TEST_F(SettingsTest, AStoredLanguageThatIsNotOfferedBecomesEnglishOnOpening) {
  for (const int code : {34, -1, 0, 99999}) {
    profileData->setLang(code);
    // Set to a language other than English, so that the later check proves the opening switched it
    // back.
    Localization::Main().SetCurrentLanguage("Korean");
    ConfigUI* view = Open();
    EXPECT_EQ(view->langIndex, 0) << code;
    EXPECT_EQ(profileData->lang(), 10) << code;
    EXPECT_EQ(Localization::Main().CurrentLanguage(), "English") << code;
    EXPECT_EQ(Label("UIRoot/ConfigUI/rows/language/value"), "English") << code;
    manager->PopView();
    Frames(2);
  }
}

TEST_F(SettingsTest, AnOfferedLanguageOpensAtItsPlace) {
  profileData->setLang(30);
  ConfigUI* view = Open();
  // Russian comes up on the seventh press from English, so its index is 7.
  EXPECT_EQ(view->langIndex, 7);
  EXPECT_EQ(Localization::Main().CurrentLanguage(), "Russian");
  EXPECT_EQ(Label("UIRoot/ConfigUI/rows/language/value"), "Русский");
}

// Only a stored 1 counts as on. Any other value shows Off and a press turns it into 1: a stored 7
// becomes 1, neither 0 nor a negated 7. From 1 a press stores 0.
TEST_F(SettingsTest, SwitchesShowTheirValueStoreTheOppositeAndSetTheVolume) {
  struct Case {
    const char* row;
    int stored;       // what the profile holds when the screen opens
    // The label after the press; the one at opening is worked out from stored.
    const char* shown;
    int afterPress;
  };
  const Case cases[] = {
      {"sound", 1, "Off", 0}, {"sound", 0, "On", 1}, {"sound", 7, "On", 1}, {"sound", -1, "On", 1},
      {"music", 1, "Off", 0}, {"music", 0, "On", 1}, {"music", 2, "On", 1},
      {"showControl", 1, "Off", 0}, {"showControl", 0, "On", 1}, {"showControl", 5, "On", 1},
  };
  for (const Case& c : cases) {
    const std::string row = c.row;
    // A reference, so the code below writes and reads the profile's own value.
    PrefIntValue& value = row == "sound" ? profileData->soundConfig
                          : row == "music" ? profileData->musicConfig
                                           : profileData->showControl;
    value.set(c.stored);
    // No switch sends -1, so it remains only if the row's own hook was never called.
    float volume = -1;
    // Each hook records for its own row alone; a press that reached the wrong hook would leave
    // volume at -1.
    PlayerData::onSoundVolume = [&](float v) { if (row == "sound") volume = v; };
    PlayerData::onMusicVolume = [&](float v) { if (row == "music") volume = v; };
    Open();
    const std::string valuePath = "UIRoot/ConfigUI/rows/" + row + "/value";
    EXPECT_EQ(Label(valuePath), c.stored == 1 ? "On" : "Off") << row << " " << c.stored;
    ASSERT_TRUE(Click(row));
    EXPECT_EQ(value.val(), c.afterPress) << row << " " << c.stored;
    EXPECT_EQ(Label(valuePath), c.shown) << row << " " << c.stored;
    // The switch's colour says the same as its label: on and off never look alike.
    GameObject* back = scene.Find("UIRoot/ConfigUI/rows/" + row + "/valueBack");
    ASSERT_NE(back, nullptr);
    const Color shownColour = back->GetComponent<UiImage>()->color;
    // On must be clearly greener than red, by more than 0.3, and off must not be.
    EXPECT_EQ(shownColour.g > shownColour.r + 0.3f, c.afterPress == 1) << row << " " << c.stored;
    // showControl has no volume behind it, so there is nothing to compare.
    if (row != "showControl") {
      EXPECT_EQ(volume, static_cast<float>(c.afterPress)) << row;
    }
    manager->PopView();
    Frames(2);
  }
}

// The store may report keys that are not cubes. The cat becomes owned, coin_pack_3 is only logged,
// and the empty key is passed over without an error.
TEST_F(SettingsTest, RestoringMarksOnlyCatalogCubesOwned) {
  // The restore row is hidden on this screen; the handler still does its work when called.
  ViewServices::Main().restorePurchaseKeys = [](std::function<void(const std::string&)> onKey) {
    onKey("cat");
    onKey("coin_pack_3");
    onKey("");
  };
  ConfigUI* view = Open();
  EXPECT_EQ(scene.Find("UIRoot/ConfigUI/rows/restore"), nullptr) << "the restore row starts hidden";
  // Counted relative to the start, because a fresh profile already owns something.
  const int ownedBefore = profileData->ownedCount();
  LogCapture log;
  view->OnClickRestorePurchase();
  EXPECT_TRUE(profileData->HasCube("cat"));
  EXPECT_EQ(profileData->ownedCount(), ownedBefore + 1);
  EXPECT_TRUE(log.Contains("restore product key: coin_pack_3"));
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

// Both ways out must replace the settings by the loading view, leaving it alone on the stack.
TEST_F(SettingsTest, BackButtonAndBackKeyLeaveForTheLoadingView) {
  for (const bool useKey : {false, true}) {
    // Removes the loading view that the previous round ended on.
    manager->PopAllViews();
    Frames(2);
    Open();
    if (useKey) {
      Frames(3, HoldBack);
      // The key was held down by the line before; it is let go so that it does not carry over.
      ReleaseBack();
    } else {
      ASSERT_TRUE(UiSystem::Main().ClickButton("UIRoot/ConfigUI/backButton"));
    }
    ASSERT_EQ(manager->stack->count(), 1u) << useKey;
    EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr) << useKey;
  }
}

// The scale handed to Init is what closing sets. Without Init it is 1, even though the game stood
// at 0 when the hint opened.
TEST_F(SettingsTest, ClosingTheHintRestoresTheTimeScaleItWasOpenedWith) {
  struct Case {
    bool init;
    float handedIn;
    float expected;
  };
  for (const Case c : {Case{false, 0, 1}, Case{true, 0, 0}, Case{true, 0.5f, 0.5f}, Case{true, 1, 1}}) {
    manager->PopAllViews();
    Frames(2);
    Open();
    // Stopped before the hint opens, so an expected 1 or 0.5 can only come from the closing.
    Time::SetTimeScale(0);
    ModalHintUI* hint = manager->PushView<ModalHintUI>(UIPushFlags::KEEP_TOP);
    if (c.init) hint->Init(c.handedIn);
    hint->SetLocalizedText(Localization::Main().Get("restore_purchase"));
    Frames(1);
    EXPECT_EQ(Label("UIRoot/ModalHintUI/panel/titleBar/Text"), "Your purchases have been restored.");
    EXPECT_NE(scene.Find("UIRoot/ConfigUI"), nullptr) << "the screen below stays visible";
    ASSERT_TRUE(UiSystem::Main().ClickButton("UIRoot/ModalHintUI/panel/continueButton"));
    EXPECT_EQ(Time::timeScale(), c.expected);
    // Closing removes the hint alone; the settings are on top again.
    EXPECT_NE(dynamic_cast<ConfigUI*>(manager->stack->topView()), nullptr);
    EXPECT_NE(scene.Find("UIRoot/ConfigUI"), nullptr);
  }
}

}  // namespace ui_test

namespace ui_test {

// Unlike the test above, Show takes the current scale by itself and looks up the text from the
// key. A hint opened at 0 must bring back 0 when it closes, although the scale was 1 in between.
TEST_F(SettingsTest, TheRestoreHintKeepsAPausedGamePaused) {
  for (const float scale : {0.0f, 1.0f, 0.25f}) {
    manager->PopAllViews();
    Frames(2);
    Open();
    Time::SetTimeScale(scale);
    ASSERT_NE(ModalHintUI::Show("restore_purchase"), nullptr);
    EXPECT_EQ(manager->stack->count(), 2u);
    Frames(1);
    EXPECT_EQ(Label("UIRoot/ModalHintUI/panel/titleBar/Text"), "Your purchases have been restored.");
    Time::SetTimeScale(1);  // whatever happens meanwhile, closing puts back the scale of the opening
    ASSERT_TRUE(UiSystem::Main().ClickButton("UIRoot/ModalHintUI/panel/continueButton"));
    EXPECT_EQ(Time::timeScale(), scale);
  }
}

}  // namespace ui_test

namespace ui_test {

// The focus starts on language, followed by sound, music, showControl and the back button. Down
// and up between the two confirms must end on sound again, which is why it returns to 1 while
// music keeps its 1.
TEST_F(SettingsTest, KeysMoveTheFocusThroughTheRowsAndConfirmPressesIt) {
  // Both start on, so a press on the wrong row would show up as a 0.
  profileData->soundConfig.set(1);
  profileData->musicConfig.set(1);
  Open();
  auto press = [this](Key key) {
    Frames(1, [key] { Input::ReportKey(key, true); });
    Frames(1, [key] { Input::ReportKey(key, false); });
  };
  press(Key::Down);  // from the first row
  press(Key::Confirm);
  EXPECT_EQ(profileData->soundConfig.val(), 0) << "the second row is sound";
  press(Key::Down);
  press(Key::Up);  // up goes back
  press(Key::Confirm);
  EXPECT_EQ(profileData->soundConfig.val(), 1);
  EXPECT_EQ(profileData->musicConfig.val(), 1);
  press(Key::Down);
  press(Key::Down);
  press(Key::Down);  // past the hidden restore row to the back button
  press(Key::Down);  // and no further
  press(Key::Confirm);
  EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr);
}

// The settings' focus starts on the language row, so a press that leaked through would move the
// stored code from 10 to 40.
TEST_F(SettingsTest, OnlyTheHintOnTopHearsConfirm) {
  profileData->setLang(10);
  Open();
  ModalHintUI::Show("restore_purchase");
  Frames(1, [] { Input::ReportKey(Key::Confirm, true); });
  Frames(1, [] { Input::ReportKey(Key::Confirm, false); });
  EXPECT_NE(dynamic_cast<ConfigUI*>(manager->stack->topView()), nullptr);
  EXPECT_EQ(profileData->lang(), 10) << "the settings below did not take the press";
}

}  // namespace ui_test
