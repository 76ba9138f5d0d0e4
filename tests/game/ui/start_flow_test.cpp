// The start flow: the splash scene's panels and hand-over, the preview's trial
// offer with its video and bookkeeping, its cube shop button and back key.
#include <stdexcept>

#include "engine/core/log.h"
#include "game/cubes/cube_spec.h"
#include "game/ui/ui_splash.h"
#include "views_fixture.h"

namespace ui_test {

// Drives the preview and the splash scene against a test store and profile, then reads back the
// recorded calls, the profile and the scene. A typical test sets the store and profile first,
// pushes the preview, starts a trial by click or by calling OnTrialStart, and lets FinishVideo
// decide the outcome. That order matters because the offer depends on the store and the owned
// cubes at the time of the push. SplashTest adds a scene loader that records what would be loaded
// and when.
class StartFlowTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    InstallStore();
  }
  // Pushes the preview until the trial banner shows (the offer is a coin toss); null if it never does.
  PreviewUI* PreviewWithTrial(int tries = 30) {
    // A returned view stays on the stack. A rejected one is popped and given two frames to go
    // before the next try, since both copies answer to the same scene path.
    for (int i = 0; i < tries; ++i) {
      PreviewUI* view = manager->PushView<PreviewUI>(UIPushFlags::NONE);
      if (Active("UIRoot/PreviewUI/trialCubeBanner")) return view;
      manager->PopView();
      Frames(2);
    }
    return nullptr;
  }
};

// The cases share one profile, so the one that marks every cube owned must stay last; its cubes
// would otherwise leave nothing to try in the cases after it.
TEST_F(StartFlowTest, TrialBannerNeedsAVideoAndACubeNotOwned) {
  struct Case {
    const char* what;
    bool videoReady;
    bool ownsAll;
    bool everShown;
  };
  for (const Case& c : {Case{"video and cubes to try", true, false, true}, Case{"no video", false, false, false},
                        Case{"owns every cube", true, true, false}}) {
    SCOPED_TRACE(c.what);
    store.videoReady = c.videoReady;
    if (c.ownsAll)
      for (const CubeSpec& spec : CubeSpec::table()) profileData->MarkCubeOwned(spec.resId);
    // With a fair toss, twelve tries miss an available offer about once in 4096, so a null result
    // is good evidence that no offer was possible.
    PreviewUI* view = PreviewWithTrial(12);
    EXPECT_EQ(view != nullptr, c.everShown);
    if (view) {
      EXPECT_FALSE(profileData->HasCube(view->trialResId));
      EXPECT_EQ(scene.Find("UIRoot/PreviewUI/trialCubeBanner/cubeView/stand")->children().size(), 1u)
          << "the trial cube's model stands in the banner";
    }
    manager->PopAllViews();
    Frames(2);
  }
}

TEST_F(StartFlowTest, WatchedTrialVideoStartsTheRunWithTheTrialCube) {
  store.videoReady = true;
  // This cube is owned and active before the trial, so the profile has a definite value to
  // remember in cubeBeforeTrial.
  const std::string owned = CubeSpec::table()[0].resId;
  profileData->MarkCubeOwned(owned);
  profileData->activeCubeResId.set(owned);
  PreviewUI* view = PreviewWithTrial();
  ASSERT_NE(view, nullptr);
  const std::string trial = view->trialResId;
  EXPECT_TRUE(Click("UIRoot/PreviewUI/trialCubeBanner/tryButton"));
  EXPECT_EQ(store.videosShown, std::vector<std::string>{"start_try"});
  FinishVideo(true);
  EXPECT_EQ(profileData->cubeBeforeTrial.val(), owned);
  EXPECT_EQ(profileData->trialCount.val(), 2);
  EXPECT_EQ(profileData->activeCubeResId.val(), trial);
  // The order is part of the check: the cube changes before the run starts, and the music comes
  // last.
  EXPECT_EQ(calls, (std::vector<std::string>{"change " + trial, "start", "music"}));
}

TEST_F(StartFlowTest, TrialFromATrialCubeKeepsTheCubeOwnedBefore) {
  store.videoReady = true;
  const std::string owned = CubeSpec::table()[0].resId;
  profileData->MarkCubeOwned(owned);
  profileData->cubeBeforeTrial.set(owned);
  // If the trial saved the active cube, cubeBeforeTrial would become table entry 1, which the
  // player does not own; entry 0 must survive instead.
  profileData->activeCubeResId.set(CubeSpec::table()[1].resId);  // a trial cube, not owned
  PreviewUI* view = PreviewWithTrial();
  ASSERT_NE(view, nullptr);
  view->OnTrialStart();
  FinishVideo(true);
  EXPECT_EQ(profileData->cubeBeforeTrial.val(), owned);
}

TEST_F(StartFlowTest, FailedOrLateTrialVideo) {
  store.videoReady = true;
  PreviewUI* view = PreviewWithTrial();
  ASSERT_NE(view, nullptr);
  view->OnTrialStart();
  FinishVideo(false);
  EXPECT_FALSE(Active("UIRoot/PreviewUI/trialCubeBanner"));
  EXPECT_TRUE(calls.empty());
  // Called directly because the failed video has hidden the banner and its button. The view is
  // then popped with the video still pending, so the result arrives late.
  view->OnTrialStart();
  manager->PopAllViews();
  Frames(3);
  const std::string active = profileData->activeCubeResId.val();
  FinishVideo(true);  // the preview is gone: nothing starts
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(profileData->activeCubeResId.val(), active);
}

TEST_F(StartFlowTest, CubeShopButtonShowsTheBackdropAndOpensTheShop) {
  int opened = 0;
  // The callback refers to a local variable, so it may run only while this test body does; the
  // base TearDown resets the services.
  ViewServices::Main().openCubeShop = [&] { ++opened; };
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  EXPECT_TRUE(Click("UIRoot/PreviewUI/cubeButton"));
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(manager->background->activeSelf());
}

TEST_F(StartFlowTest, BackKeyLeavesThroughThePlatformOnChannelsThatAskForIt) {
  store.tags.push_back("ExitFromAndroid");
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  // The key is held for three frames, yet exactly one exit is expected.
  Frames(3, HoldBack);
  EXPECT_EQ(calls, std::vector<std::string>{"platform exit"});
}

TEST_F(StartFlowTest, CoinLabelFollowsTheProfile) {
  profileData->coinCount.set(12);
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  Frames(1);
  // The value changes after the view is already up, so a label filled in only at the push would
  // still read 12.
  profileData->coinCount.set(345);
  Frames(1);
  EXPECT_EQ(Label("UIRoot/PreviewUI/coins/coinText"), "345");
}

class SplashTest : public StartFlowTest {
 protected:
  void SetUp() override {
    StartFlowTest::SetUp();
    // The loader only notes the name and game time and reports success, so no scene is replaced
    // during the test. It captures the fixture, which is why TearDown removes it.
    Scene::SetSceneLoader([this](Scene&, const std::string& name) {
      loaded.push_back(name);
      loadTimes.push_back(Time::time());
      return true;
    });
  }
  void TearDown() override {
    Scene::SetSceneLoader(nullptr);
    StartFlowTest::TearDown();
  }
  // The splash scene's own object, as the scene file builds it.
  UISplash* Build() {
    GameObject* root = Resources::Instantiate("scenes/splash");
    return root ? root->GetComponentInChildren<UISplash>(true) : nullptr;
  }
  std::vector<std::string> loaded;
  std::vector<double> loadTimes;
};

TEST_F(SplashTest, WithoutTheHealthTagTheGameLoadsAtOnce) {
  UISplash* splash = Build();
  ASSERT_NE(splash, nullptr);
  Frames(2);
  EXPECT_EQ(loaded, std::vector<std::string>{"game"});
}

TEST_F(SplashTest, HealthTagShowsAdvisoryThenVersionEachTwoSecondsAndAFade) {
  store.tags.push_back("HealthyGame");
  UISplash* splash = Build();
  ASSERT_NE(splash, nullptr);
  // Each panel takes two seconds plus a one-second fade. The checks fall at 1.0 s (advisory), 2.5
  // s (advisory fading), 3.5 s (version) and 6.5 s (game loaded), each clear of a change.
  Seconds(1.0);
  EXPECT_TRUE(splash->healthyGame->activeSelf());
  EXPECT_FALSE(splash->version->activeSelf());
  Seconds(1.5);  // fading
  EXPECT_TRUE(splash->healthyGame->activeSelf());
  Seconds(1.0);
  EXPECT_FALSE(splash->healthyGame->activeSelf());
  EXPECT_TRUE(splash->version->activeSelf());
  EXPECT_TRUE(loaded.empty());
  Seconds(3.0);
  // Must be fatal: the next line indexes loadTimes, which is empty if nothing was loaded.
  ASSERT_EQ(loaded, std::vector<std::string>{"game"});
  EXPECT_NEAR(loadTimes[0], 6.0, 0.1) << "two panels of two seconds and a one-second fade";
}

TEST_F(SplashTest, UnreadableChannelConfigurationNeitherStallsNorThrows) {
  // Replaces the tag lookup before the splash is built, so that its first query already throws.
  // The game must still load as it does without the tag, with no more than one error logged.
  ViewServices::Main().hasTag = [](const std::string&) -> bool { throw std::runtime_error("bad channel file"); };
  LogCapture log;
  Build();
  Frames(2);
  EXPECT_EQ(loaded, std::vector<std::string>{"game"});
  EXPECT_LE(log.Count(LogLevel::Error), 1u);
}

}  // namespace ui_test
