// The continue offer driven through its buttons with a scripted store: the
// countdown and its end, the video offer, coins, coin packs and late callbacks.
#include "game/core/global.h"
#include "views_fixture.h"

namespace ui_test {

// Each test puts the offer over a real in-game view, presses buttons by their scene path and reads
// what happened from the recorders of the base fixture: `calls` for what the run was told,
// `sounds` for the effects, `store` for videos and orders. A payment or video is answered by
// FinishOrder or FinishVideo, so a test chooses whether the answer comes while the offer is open
// or after it has closed.
class ContinueOfferTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    InstallStore();
  }
  // The in-game view below, then the offer, as the game manager pushes them.
  ContinueUI* Open(int coins) {
    // The balance is set before either view is initialised, so both start from the same number of
    // coins.
    profileData->coinCount.set(coins);
    hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
    hud->Init(session);
    Frames(1);
    ContinueUI* view = manager->PushView<ContinueUI>(UIPushFlags::NONE);
    // The name given here comes back in the recorded calls, as in "continue cat" and "end cat
    // 0,0".
    view->Init("cat");
    Frames(1);
    return view;
  }
  static constexpr const char* kCoin = "UIRoot/ContinueUI/dialog/coinContBar";
  static constexpr const char* kVideo = "UIRoot/ContinueUI/dialog/videoContBar";
  static constexpr const char* kPacks = "UIRoot/ContinueUI/buyCoinsBar";
  InGameUI* hud = nullptr;
};

TEST_F(ContinueOfferTest, UntouchedOfferCountsEightToZeroAndEndsTheRunNineSecondsAfterOpening) {
  Open(0);
  EXPECT_EQ(Label("UIRoot/ContinueUI/dialog/counter/countdownText"), "8");
  Seconds(4.0);
  EXPECT_EQ(Label("UIRoot/ContinueUI/dialog/counter/countdownText"), "4");
  Seconds(4.8);  // 8.8 s after opening: 0 shows, the run goes on
  EXPECT_EQ(Label("UIRoot/ContinueUI/dialog/counter/countdownText"), "0");
  EXPECT_TRUE(calls.empty());
  // 8.8 + 0.3 = 9.1 s after opening, just past the ninth second, where the run ends.
  Seconds(0.3);
  EXPECT_EQ(calls, std::vector<std::string>{"end cat 0,0"});
  // Going from 8 to 0 takes eight steps, and each step blinks once. The 8 shown on opening is
  // silent.
  EXPECT_EQ(Count(sounds, "blink"), 8);
  EXPECT_FALSE(OnStack<ContinueUI>());
  // Three more seconds give a countdown that outlived its view the time to report a second end.
  Seconds(3.0);
  EXPECT_EQ(calls.size(), 1u) << "the countdown ended with the view";
}

TEST_F(ContinueOfferTest, NoLateTickAfterAContinue) {
  Open(500);
  // Seven ticks have passed by now, and the eighth is due half a second later.
  Seconds(7.5);
  EXPECT_TRUE(Click(kCoin));
  // This reaches 12.5 s after opening, past both the eighth tick and the end at nine seconds, so a
  // countdown still alive would show up in `calls` or as an eighth blink.
  Seconds(5.0);
  EXPECT_EQ(calls, std::vector<std::string>{"continue cat"});
  EXPECT_EQ(Count(sounds, "blink"), 7);
}

TEST_F(ContinueOfferTest, VideoOfferOnlyWhenReadyAtOpeningAndNeverLater) {
  Open(0);
  EXPECT_FALSE(Active(kVideo));
  // The video becomes ready after the offer has opened. The bar was decided at opening and must
  // not pop up under the player's finger.
  store.videoReady = true;
  Seconds(2.0);
  EXPECT_FALSE(Active(kVideo));
}

TEST_F(ContinueOfferTest, VideoOfferContinuesAtOnceAndTheVideoPlaysWhenTheRunIsOver) {
  store.videoReady = true;
  Open(0);
  ASSERT_TRUE(Active(kVideo));
  EXPECT_TRUE(Click(kVideo));
  EXPECT_EQ(calls, std::vector<std::string>{"continue cat"});
  // The flag on the session carries the owed video over to the end screen, whose Init plays it.
  EXPECT_TRUE(session->showContinueAD);
  EXPECT_TRUE(store.videosShown.empty()) << "no video during the run";
  // A score other than zero makes the reset to 0 below visible.
  profileData->setAdScore(4);
  EndGameUI* end = manager->PushView<EndGameUI>(UIPushFlags::NONE);
  end->Init(session);
  EXPECT_EQ(store.videosShown, std::vector<std::string>{"continue"});
  EXPECT_EQ(profileData->adScore(), 0);
  // Read after the end view's Init, so the comparison covers what the finished video does and
  // nothing before it.
  const int coins = profileData->coinCount.val();
  FinishVideo(true);
  EXPECT_EQ(profileData->coinCount.val(), coins) << "the video pays for the continue, nothing more";
}

struct ShortOfCoinsCase {
  bool paidDownload;
  bool allowPurchase;
  bool packsShown;
};
class ContinueShortOfCoinsTest : public ContinueOfferTest, public ::testing::WithParamInterface<ShortOfCoinsCase> {};

TEST_P(ContinueShortOfCoinsTest, TooFewCoinsSaysSoAndOffersPacksWhereTheyAreSold) {
  const ShortOfCoinsCase c = GetParam();
  if (c.paidDownload) store.tags.push_back("PaidDownload");
  Global::allowCoinPurchase = c.allowPurchase;
  // A continue costs 200 coins, so 199 is the largest balance that is still too small.
  Open(199);
  // Opening the views may have played sounds of its own; the check below is about the press alone.
  sounds.clear();
  EXPECT_TRUE(Click(kCoin));
  // The flag is global and would stay off for the tests that follow, so it goes back on as soon as
  // the press is done.
  Global::allowCoinPurchase = true;
  EXPECT_EQ(sounds, std::vector<std::string>{"click"});
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(profileData->coinCount.val(), 199);
  EXPECT_TRUE(Active("UIRoot/ContinueUI/dialog/notEnoughCoins"));
  EXPECT_EQ(Active(kPacks), c.packsShown);
}

// Packs need both conditions: purchases allowed and a channel that is not a paid download. The
// second and third rows each break one of them.
INSTANTIATE_TEST_SUITE_P(Channels, ContinueShortOfCoinsTest,
                         ::testing::Values(ShortOfCoinsCase{false, true, true}, ShortOfCoinsCase{true, true, false},
                                           ShortOfCoinsCase{false, false, false}));

TEST_F(ContinueOfferTest, BoughtPackIsCreditedOnceAndTheCountdownWaitsForTheOrder) {
  Open(0);
  // With no coins this press cannot continue the run; it opens the packs instead.
  EXPECT_TRUE(Click(kCoin));
  ASSERT_TRUE(Active(kPacks));
  EXPECT_TRUE(Click(std::string(kPacks) + "/pack2"));
  ASSERT_EQ(store.orders.size(), 1u);
  EXPECT_EQ(store.orders[0].index, 2);
  // Twice the nine seconds of a full countdown, so one that kept running would have ended the run
  // by now.
  Seconds(20.0);  // the payment takes its time: the offer stays open
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Label("UIRoot/ContinueUI/dialog/counter/countdownText"), "8");
  FinishOrder(true);
  EXPECT_EQ(profileData->coinCount.val(), 1000);
  EXPECT_EQ(Label("UIRoot/ContinueUI/dialog/coins/coinText"), "1000");
  EXPECT_EQ(hud->coinText->text, "1000") << "the hidden in-game view shows the new balance";
  // The cast also proves that the offer is still the top view after the long wait.
  auto* view = dynamic_cast<ContinueUI*>(manager->stack->topView());
  ASSERT_NE(view, nullptr);
  EXPECT_FLOAT_EQ(view->showerSeconds, 2.0f);
  EXPECT_FALSE(Active("UIRoot/ContinueUI/dialog/notEnoughCoins"));
  Seconds(1.0);
  EXPECT_TRUE(calls.empty()) << "the continue still needs the coin button";
  EXPECT_TRUE(Click(kCoin));
  EXPECT_EQ(calls, std::vector<std::string>{"continue cat"});
  // The continue takes its price from the bought coins: 1000 - 200 = 800.
  EXPECT_EQ(profileData->coinCount.val(), 800);
}

TEST_F(ContinueOfferTest, PaymentAnsweredAfterTheOfferClosedStillReachesTheProfile) {
  Open(0);
  EXPECT_TRUE(Click(kCoin));
  EXPECT_TRUE(Click(std::string(kPacks) + "/pack0"));
  // Skipping ends the run while the order is still open, which sets up the late answer.
  EXPECT_TRUE(Click("UIRoot/ContinueUI/dialog/skipButton"));
  Frames(3);  // the view is gone
  // A new run's bus is cleared: nothing listens for coin events any more.
  GameEventManager::Inst()->Clear();
  FinishOrder(true);
  EXPECT_EQ(profileData->coinCount.val(), 200);
  // The late payment adds coins but no second call: the run stays ended.
  EXPECT_EQ(calls, std::vector<std::string>{"end cat 0,0"});
}

TEST_F(ContinueOfferTest, FailedPaymentGrantsNothingAndTheCountdownGoesOn) {
  Open(0);
  EXPECT_TRUE(Click(kCoin));
  EXPECT_TRUE(Click(std::string(kPacks) + "/pack3"));
  FinishOrder(false);
  EXPECT_EQ(profileData->coinCount.val(), 0);
  // Slightly more than a full countdown of nine seconds, so the run ends even if no second had
  // been counted before the failure.
  Seconds(9.2);
  EXPECT_EQ(calls, std::vector<std::string>{"end cat 0,0"});
}

}  // namespace ui_test
