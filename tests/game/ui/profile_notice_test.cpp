// The on-screen notice that progress cannot be kept: shown once when saving
// fails, with the reason, and gone after a while or on Back or Confirm.
#include "game/ui/profile_notice.h"

#include <gtest/gtest.h>

#include "ui_test_scene.h"

namespace ui_test {
namespace {

class ProfileNoticeTest : public UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    Localization::Main().SetCurrentLanguage("English");
    notice = ProfileNotice::Install(scene);
    ASSERT_NE(notice, nullptr);
  }
  // Makes the next saves fail: the profile folder is gone.
  void BreakSaving() {
    std::filesystem::remove_all(profile.Path());
    LogCapture quiet;
    PreferenceStore::Main().SetInt("coinCount", 5);
    EXPECT_FALSE(PreferenceStore::Main().Save());
  }
  ProfileNotice* notice = nullptr;
};

TEST_F(ProfileNoticeTest, StaysHiddenWhileSavesWork) {
  PreferenceStore::Main().SetInt("coinCount", 5);
  ASSERT_TRUE(PreferenceStore::Main().Save());
  Frames(10);
  EXPECT_FALSE(notice->visible());
}

TEST_F(ProfileNoticeTest, ShowsTheReasonOnceAndGoesOnAKeyOrAfterAWhile) {
  const std::string folder = profile.Path().string();
  BreakSaving();
  Frames(1);
  ASSERT_TRUE(notice->visible());
  EXPECT_NE(notice->text().find("Progress cannot be kept"), std::string::npos) << notice->text();
  EXPECT_NE(notice->text().find(folder), std::string::npos) << notice->text();

  Frames(1, [] { Input::ReportKey(Key::Confirm, true); });
  Frames(1, [] { Input::ReportKey(Key::Confirm, false); });
  EXPECT_FALSE(notice->visible());

  // Once per session: the next failure does not bring it back.
  std::filesystem::create_directories(profile.Path());
  ASSERT_TRUE(PreferenceStore::Main().Save());
  BreakSaving();
  Frames(5);
  EXPECT_FALSE(notice->visible());
}

TEST_F(ProfileNoticeTest, HidesByItselfAfterItsTime) {
  BreakSaving();
  Frames(1);
  ASSERT_TRUE(notice->visible());
  Seconds(ProfileNotice::kShowSeconds - 1);
  EXPECT_TRUE(notice->visible());
  Seconds(2);
  EXPECT_FALSE(notice->visible());
}

TEST_F(ProfileNoticeTest, BackDismissesItInPortraitAndLandscape) {
  for (Vec2 screen : {Vec2{720, 1280}, Vec2{1280, 720}}) {
    SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
    scene.Clear();
    UiSystem::Main().SetScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    std::filesystem::create_directories(profile.Path());
    PreferenceStore::Main().Open(profile.Path());
    notice = ProfileNotice::Install(scene);
    BreakSaving();
    Frames(1);
    ASSERT_TRUE(notice->visible());
    Frames(1, HoldBack);
    Frames(1, ReleaseBack);
    EXPECT_FALSE(notice->visible());
  }
}

}  // namespace
}  // namespace ui_test
