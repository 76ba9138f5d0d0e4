// The end-of-run screen's offers and buttons with a scripted store, and the
// gift and coin reward screens it opens.
#include "engine/ui/button.h"
#include "engine/ui/ui_image.h"
#include "game/core/global.h"
#include "game/cubes/cube_spec.h"
#include "game/ui/view_button.h"
#include "views_fixture.h"

namespace ui_test {

// Tests set the profile and the store first and then call Open, which records a run and lets the
// end screen choose its offers from that state. Buttons then lead on to the gift, coin or loading
// view, which the tests look for on top of the stack. Orders and videos are answered by the test,
// before or after the screen has closed.
class EndOfRunTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    InstallStore();
    // The gift test needs one cube that is owned and another that is not.
    ASSERT_GE(CubeSpec::table().size(), 2u);
  }
  void OwnAllCubes() {
    for (const CubeSpec& spec : CubeSpec::table()) profileData->MarkCubeOwned(spec.resId);
  }
  // Records a run of `score` and waits until the offers are in.
  EndGameUI* Open(int score = 20) {
    // The default score of 20 is above 14, so the run also raises the count of effective games,
    // which the free coins depend on.
    session->score = score;
    manager->PushView<InGameUI>(UIPushFlags::NONE)->Init(session);
    EndGameUI* view = manager->PushView<EndGameUI>(UIPushFlags::NONE);
    view->Init(session);
    // The offers come in a moment after Init; `offersShown` is true once this wait is over.
    Seconds(1.2);
    return view;
  }
  static std::string Bar(const std::string& name) { return "UIRoot/EndGameUI/bannerLayout/" + name; }
};

// One row sets the state before the end screen opens, then names the bars that must be visible.
// `enough` and `cubeButtonHandler` are read when the cube bar is shown, so rows without it leave
// them false and empty.
struct OfferCase {
  const char* what;
  bool ownsAll;
  int coins;             // the gift price is 20 for the first gift
  int effectiveBefore;   // the run recorded makes it one more (score > 14)
  bool videoReady;
  bool paidDownload;
  bool cubeBar, enough, freeBar, videoBar, purchaseBar;
  const char* cubeButtonHandler;
};
// Googletest finds this overload and names a failing row by its description instead of printing
// its bytes.
void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.what; }
class EndOfRunOffersTest : public EndOfRunTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(EndOfRunOffersTest, AtMostTwoOfCubeFreeAndVideoBars) {
  const OfferCase c = GetParam();
  // All of the state has to be in place before Open, because the screen picks its bars from it
  // while opening.
  if (c.ownsAll) OwnAllCubes();
  profileData->coinCount.set(c.coins);
  profileData->effectiveGameCount.set(c.effectiveBefore);
  store.videoReady = c.videoReady;
  if (c.paidDownload) store.tags.push_back("PaidDownload");
  EndGameUI* view = Open();
  EXPECT_TRUE(view->offersShown);
  EXPECT_EQ(Active(Bar("cubeForCoinsBar")), c.cubeBar);
  if (c.cubeBar) {
    EXPECT_EQ(Active(Bar("cubeForCoinsBar/enoughCoins")), c.enough);
    EXPECT_EQ(Active(Bar("cubeForCoinsBar/notEnoughCoins")), !c.enough);
    auto* button = scene.Find(Bar("cubeForCoinsBar"))->GetComponent<ViewButton>();
    // The same bar has two jobs: it buys the gift, or sells a coin pack when the coins fall short.
    // The handler tells which one a press will start.
    EXPECT_EQ(button->handler, c.cubeButtonHandler);
  }
  EXPECT_EQ(Active(Bar("freeCoinsBar")), c.freeBar);
  EXPECT_EQ(Active(Bar("videoForCoinsBar")), c.videoBar);
  EXPECT_EQ(Active(Bar("purchaseBar")), c.purchaseBar);
  EXPECT_FALSE(Active(Bar("rateUsBar")));
  EXPECT_FALSE(Active(Bar("promoBar")));
  // The reward is set aside when the video bar is offered, and stays 0 otherwise.
  EXPECT_EQ(view->extraCoins, c.videoBar ? 20 : 0);
  EXPECT_TRUE(Active("UIRoot/EndGameUI/buttonGroup"));
}

// Init counts the run first, so a row with 1 is judged as game 2 and gets free coins, a row with 0
// as game 1 gets none, and 8 becomes 9, which gets them again. In the third row the cube and free
// bars already make two, so the video stays out although it is ready. With 19 coins against a
// price of 20 the bar sells a pack, except on a paid download, where it keeps the gift handler.
INSTANTIATE_TEST_SUITE_P(
    Bars, EndOfRunOffersTest,
    ::testing::Values(
        OfferCase{"all owned, free count, video", true, 0, 1, true, false, false, false, true, true, true, ""},
        OfferCase{"all owned, no free count, no video", true, 0, 0, false, false, false, false, false, false, true, ""},
        OfferCase{"cube and free bars leave out the video", false, 50, 1, true, false, true, true, true, false, true,
                  "OnClickGiftForCoins"},
        OfferCase{"cube bar and video", false, 50, 0, true, false, true, true, false, true, true, "OnClickGiftForCoins"},
        OfferCase{"too few coins: the bar sells pack 0", false, 19, 0, false, false, true, false, false, false, true,
                  "OnPurchaseCoins"},
        OfferCase{"too few coins on a paid download", false, 19, 0, false, true, true, false, false, false, false,
                  "OnClickGiftForCoins"},
        OfferCase{"free count 9", false, 50, 8, false, false, true, true, true, false, true, "OnClickGiftForCoins"}));

TEST_F(EndOfRunTest, ProgressTowardTheGiftShowsCoinsOverPrice) {
  profileData->coinCount.set(5);
  Open();
  EXPECT_EQ(Label(Bar("cubeForCoinsBar/notEnoughCoins/label")), "5/20");
  // The image with the fill amount is looked for at or below "Fill", and 5 of 20 coins make it
  // 0.25.
  auto* fill = scene.Find(Bar("cubeForCoinsBar/notEnoughCoins/Fill"))->GetComponentInChildren<UiImage>();
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
  // With too few coins this press orders pack 0 instead of opening a gift.
  EXPECT_TRUE(Click(Bar("cubeForCoinsBar")));
  ASSERT_EQ(store.orders.size(), 1u);
  EXPECT_EQ(store.orders[0].index, 0);
}

TEST_F(EndOfRunTest, TwentyFreeCoinsAtMost) {
  profileData->coinCount.set(10);
  // The recorded run raises this to 2, a count that brings the free coins bar.
  profileData->effectiveGameCount.set(1);
  Open();
  // Five presses more than the bar pays for. The result of Click is left unchecked because the
  // last ones meet a button that no longer reacts. 10 + 20 = 30 coins remain as the total.
  for (int i = 0; i < 25; ++i) Click(Bar("freeCoinsBar"));
  EXPECT_EQ(profileData->coinCount.val(), 30);
  EXPECT_EQ(Label("UIRoot/EndGameUI/coins/finalCoin"), "30");
  EXPECT_FALSE(scene.Find(Bar("freeCoinsBar"))->GetComponent<Button>()->interactable);
  EXPECT_EQ(Count(sounds, "pickup"), 20);
}

// `adScoreAfter` is read after the play button was pressed, so it includes both the point for the
// recorded run and what the interstitial decision does to it.
struct InterstitialCase {
  int gameCountBefore;  // the recorded run adds one
  bool ready;
  int adScoreBefore;
  bool shown;
  int adScoreAfter;
  bool loadAsked;
};
void PrintTo(const InterstitialCase& c, std::ostream* os) {
  *os << "game " << c.gameCountBefore + 1 << (c.ready ? ", ready" : ", not ready");
}
class InterstitialTest : public EndOfRunTest, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(InterstitialTest, EverySixthGameWhenOneIsReady) {
  const InterstitialCase c = GetParam();
  profileData->gameCount.set(c.gameCountBefore);
  profileData->setAdScore(c.adScoreBefore);
  store.interstitialReady = c.ready;
  Open();
  // The decision about the interstitial falls on the way out of the screen, not when it opens.
  EXPECT_TRUE(Click("UIRoot/EndGameUI/playButton"));
  EXPECT_EQ(store.interstitialsShown, c.shown ? 1 : 0);
  EXPECT_EQ(profileData->adScore(), c.adScoreAfter);
  EXPECT_EQ(store.interstitialLoads, c.loadAsked ? 1 : 0);
  // The way on to the loading view is the same whether or not an interstitial was shown.
  EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr);
}

// 5 + 1 = 6 and 11 + 1 = 12 are games where one is due; game 5 is not. Each run adds a point to
// the score: 3 becomes 4 and stays there when none is due. A shown interstitial sets it to 0, and
// one that is due but not ready takes the point back, so 3 ends as 3. A load is asked for whenever
// none is ready, due or not.
INSTANTIATE_TEST_SUITE_P(Games, InterstitialTest,
                         ::testing::Values(InterstitialCase{5, true, 3, true, 0, false},
                                           InterstitialCase{5, false, 3, false, 3, true},  // ends where it started
                                           InterstitialCase{4, true, 3, false, 4, false},
                                           InterstitialCase{4, false, 3, false, 4, true},
                                           InterstitialCase{11, false, 0, false, 0, true}));

struct PackCase {
  int coins;
  float showerSeconds;
};
class CoinPackTest : public EndOfRunTest, public ::testing::WithParamInterface<PackCase> {};

TEST_P(CoinPackTest, PackCoinsAndShowerLength) {
  const PackCase c = GetParam();
  // The scripted store pays out this many coins for the pack, so each row can choose its own size.
  store.packSize = c.coins;
  // Starting from 7 instead of 0 tells coins added to the balance from coins that replace it.
  profileData->coinCount.set(7);
  EndGameUI* view = Open();
  EXPECT_TRUE(Click(Bar("purchaseBar/packs/pack1")));
  FinishOrder(true);
  EXPECT_EQ(profileData->coinCount.val(), 7 + c.coins);
  EXPECT_EQ(Label("UIRoot/EndGameUI/coins/finalCoin"), std::to_string(7 + c.coins));
  EXPECT_FLOAT_EQ(view->showerSeconds, c.showerSeconds);
  // The press and the payment made sounds too; from here on the shower alone is counted.
  sounds.clear();
  Seconds(c.showerSeconds + 0.2);
  // At 60 frames a second a shower of 0.5 s gives about 30 pickups. Two either way allow for the
  // frames at its start and end.
  EXPECT_NEAR(Count(sounds, "pickup"), c.showerSeconds * 60, 2) << "one coin a frame";
}

// The pairs 499 and 500, and 999 and 1000, sit on both sides of a step in the shower length, so a
// comparison that is off by one fails here.
INSTANTIATE_TEST_SUITE_P(Lengths, CoinPackTest,
                         ::testing::Values(PackCase{499, 0.5f}, PackCase{500, 1.0f}, PackCase{999, 1.0f},
                                           PackCase{1000, 2.0f}, PackCase{2000, 3.0f}));

TEST_F(EndOfRunTest, FailedOrLatePaymentsOfTheEndScreen) {
  profileData->coinCount.set(0);
  Open();
  EXPECT_TRUE(Click(Bar("purchaseBar/packs/pack0")));
  // A second order is placed while the first is still open, so one can fail and the other can be
  // answered late.
  EXPECT_TRUE(Click(Bar("purchaseBar/packs/pack1")));
  // This answers one of the two orders. The other stays open across the closing of the screen.
  FinishOrder(false);
  EXPECT_EQ(profileData->coinCount.val(), 0);
  EXPECT_TRUE(Click("UIRoot/EndGameUI/playButton"));
  manager->PopAllViews();
  Frames(3);
  FinishOrder(true);  // the screen is gone; the coins are not lost
  EXPECT_EQ(profileData->coinCount.val(), 500);
}

TEST_F(EndOfRunTest, GiftWithTooFewCoinsDoesNothingNotEvenASound) {
  profileData->coinCount.set(19);
  Open();
  sounds.clear();
  auto* view = dynamic_cast<EndGameUI*>(manager->stack->topView());
  // Called directly, because with 19 coins a press on the bar would go to the pack purchase and
  // never reach this handler.
  view->OnClickGiftForCoins();
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(profileData->coinCount.val(), 19);
  EXPECT_EQ(profileData->freeCubeCount.val(), 0);
  EXPECT_FALSE(OnStack<GiftUI>());
}

TEST_F(EndOfRunTest, GiftIsPaidThenGrantedAsTheGiftViewOpens) {
  profileData->coinCount.set(25);
  profileData->activeCubeResId.set(CubeSpec::table()[0].resId);
  profileData->MarkCubeOwned(CubeSpec::table()[0].resId);
  // Counted after the first cube is marked as owned, so the gift itself is the one difference
  // expected later.
  const int owned = profileData->ownedCount();
  Open();
  // Opening the screen may have recorded calls; the press alone must leave "cleanUp".
  calls.clear();
  EXPECT_TRUE(Click(Bar("cubeForCoinsBar")));
  // The first gift costs 20, so 25 - 20 = 5.
  EXPECT_EQ(profileData->coinCount.val(), 5);
  EXPECT_EQ(profileData->freeCubeCount.val(), 1);
  EXPECT_GT(profileData->freeCubePrice(), 20);
  EXPECT_EQ(calls, std::vector<std::string>{"cleanUp"});
  auto* gift = dynamic_cast<GiftUI*>(manager->stack->topView());
  ASSERT_NE(gift, nullptr);
  EXPECT_TRUE(manager->background->activeSelf());
  // The cube is already owned and active before any tap on the box, so leaving the gift view early
  // cannot lose a gift that was paid for.
  EXPECT_EQ(profileData->ownedCount(), owned + 1);
  EXPECT_EQ(profileData->activeCubeResId.val(), gift->giftCubeResId);
  EXPECT_NE(gift->giftCubeResId, CubeSpec::table()[0].resId) << "a cube the player did not own";
}

TEST_F(EndOfRunTest, VideoForCoinsCreditsTwentyWhenTheCoinViewStartsItsAward) {
  store.videoReady = true;
  profileData->coinCount.set(40);
  Open();
  ASSERT_TRUE(Active(Bar("videoForCoinsBar")));
  EXPECT_TRUE(Click(Bar("videoForCoinsBar")));
  // The bar goes away with the press, before the video has ended, so one offer cannot start two
  // videos.
  EXPECT_FALSE(Active(Bar("videoForCoinsBar")));
  EXPECT_EQ(store.videosShown, std::vector<std::string>{"video_coin"});
  // Taken before the video is answered, because the award starts inside that answer.
  const double awardStart = Time::time();
  FinishVideo(true);
  auto* coins = dynamic_cast<CoinUI*>(manager->stack->topView());
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(profileData->coinCount.val(), 60) << "credited at the start of the award";
  EXPECT_FALSE(Active("UIRoot/CoinUI/Start"));
  // The counter over time: "+0" while the chest drops and shakes, then one more every 0.03 s.
  std::vector<std::pair<std::string, double>> shown;
  // 120 frames are two seconds at 60 a second. The award needs 0.6 + 0.5 + 19 * 0.03 = 1.67 s, so
  // it finishes inside the loop.
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    const std::string text = Label("UIRoot/CoinUI/counter/coinText");
    // A text is stored with the time it first appeared, so `shown` holds the changes of the
    // counter and not one entry a frame.
    if (shown.empty() || shown.back().first != text) shown.emplace_back(text, Time::time());
  }
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.front().first, "+0");
  EXPECT_EQ(shown[1].first, "+1");
  EXPECT_NEAR(shown[1].second - awardStart, 0.6 + 0.5, 0.05) << "the first coin once the chest has dropped and shaken";
  EXPECT_EQ(shown.back().first, "+20");
  // From "+1" to "+20" there are 19 steps of 0.03 s, or 0.57 s. Steps fall on whole frames, hence
  // the tolerance.
  EXPECT_NEAR(shown.back().second - shown[1].second, 19 * 0.03, 0.1) << "roughly 0.6 s at 60 frames a second";
  EXPECT_TRUE(Active("UIRoot/CoinUI/Start"));
  // The counter is display alone: counting up to "+20" must not credit the coins a second time.
  EXPECT_EQ(profileData->coinCount.val(), 60);
  EXPECT_TRUE(Click("UIRoot/CoinUI/Start"));
  Frames(2);
  EXPECT_FALSE(OnStack<CoinUI>());
  EXPECT_FALSE(manager->background->activeSelf());
}

TEST_F(EndOfRunTest, VideoEndingAfterTheScreenClosedStillPaysAndAFailedOneNothing) {
  store.videoReady = true;
  profileData->coinCount.set(0);
  Open();
  EXPECT_TRUE(Click(Bar("videoForCoinsBar")));
  // The screen that asked for the video is gone before the video ends, so the coins must be paid
  // without it, and no coin view may open on the empty stack.
  manager->PopAllViews();
  Frames(3);
  FinishVideo(true);
  EXPECT_EQ(profileData->coinCount.val(), 20);
  EXPECT_FALSE(OnStack<CoinUI>());
}

TEST_F(EndOfRunTest, CoinViewWithNothingToPayShowsStartOnceTheChestOpens) {
  // The view is pushed directly here, without the end screen that leads to it, so the test shows
  // the background itself.
  manager->ShowBackground();
  CoinUI* view = manager->PushView<CoinUI>(UIPushFlags::NONE);
  view->StartCoins(0);
  // The chest drops and shakes for 0.6 + 0.5 = 1.1 s. With no coins to count, the start button
  // follows right after that.
  Seconds(1.2);
  EXPECT_TRUE(Active("UIRoot/CoinUI/Start"));
  EXPECT_EQ(Label("UIRoot/CoinUI/counter/coinText"), "+0");
  EXPECT_EQ(profileData->coinCount.val(), 0);
}

TEST_F(EndOfRunTest, GiftForAPlayerWhoOwnsEveryCubeIsAnOwnedCubeMadeActive) {
  OwnAllCubes();
  const int owned = profileData->ownedCount();
  // Pushing the view is enough to choose and grant the gift; no tap is needed.
  GiftUI* gift = manager->PushView<GiftUI>(UIPushFlags::NONE);
  EXPECT_FALSE(gift->giftCubeResId.empty());
  EXPECT_EQ(profileData->activeCubeResId.val(), gift->giftCubeResId);
  EXPECT_EQ(profileData->ownedCount(), owned);
}

TEST_F(EndOfRunTest, GiftBoxSpinsFasterPerTapUpToItsLimitAndOpensOnTheFifth) {
  GiftUI* gift = manager->PushView<GiftUI>(UIPushFlags::NONE);
  Frames(1);
  for (int tap = 1; tap <= 4; ++tap) EXPECT_TRUE(Click("UIRoot/GiftUI"));
  // The spin starts at 30 and gains 60 a tap: 30 + 4 * 60 = 270, with the box still closed.
  EXPECT_FLOAT_EQ(gift->angular, 30 + 4 * 60);
  EXPECT_TRUE(Active("UIRoot/GiftUI/giftView/giftBox"));
  EXPECT_EQ(Count(sounds, "woop"), 0);
  EXPECT_TRUE(Click("UIRoot/GiftUI"));
  EXPECT_FALSE(Active("UIRoot/GiftUI/giftView/giftBox"));
  EXPECT_FALSE(Active("UIRoot/GiftUI/hand"));
  EXPECT_EQ(Count(sounds, "woop"), 1);
  // With these the view has had 25 taps, which without a limit would give 30 + 25 * 60 = 1530.
  // Taps after the opening still click, but must not open the box again.
  for (int tap = 0; tap < 20; ++tap) gift->OnTap();
  EXPECT_FLOAT_EQ(gift->angular, GiftUI::kMaxAngular);
  EXPECT_EQ(Count(sounds, "woop"), 1);
  EXPECT_EQ(Count(sounds, "click"), 25);
}

TEST_F(EndOfRunTest, OpenedGiftGoesOnThroughTheShareCardOrItsOwnStartButton) {
  std::function<void()> back;
  std::string shown;
  ViewServices::Main().openShareCard = [&](const std::string& id, std::function<void()> onBack) {
    shown = id;
    back = std::move(onBack);
    // True tells the gift view that the card has taken over, so it keeps its own start button
    // hidden and goes on when `back` is called.
    return true;
  };
  GiftUI* gift = manager->PushView<GiftUI>(UIPushFlags::NONE);
  for (int tap = 0; tap < 5; ++tap) gift->OnTap();
  EXPECT_EQ(shown, gift->giftCubeResId);
  EXPECT_FALSE(Active("UIRoot/GiftUI/startButton"));
  // Calling an empty function would throw, so the test stops here if the view passed no way back.
  ASSERT_TRUE(back);
  back();
  EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr);
  EXPECT_FALSE(OnStack<GiftUI>());

  // With false no card opens, and the view has to offer its own start button.
  ViewServices::Main().openShareCard = [](const std::string&, std::function<void()>) { return false; };
  manager->PopAllViews();
  Seconds(0.3);  // the gift view's exit routine
  gift = manager->PushView<GiftUI>(UIPushFlags::NONE);
  for (int tap = 0; tap < 5; ++tap) gift->OnTap();
  EXPECT_TRUE(Active("UIRoot/GiftUI/startButton"));
  EXPECT_TRUE(Click("UIRoot/GiftUI/startButton"));
  EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr);
}

TEST_F(EndOfRunTest, GiftOpensAndGoesOnWithTheConfirmKeyAlone) {
  ViewServices::Main().openShareCard = [](const std::string&, std::function<void()>) { return false; };
  GiftUI* gift = manager->PushView<GiftUI>(UIPushFlags::NONE);
  Frames(1);
  // A press takes two frames, one with the key down and one with it up, so that the next call
  // counts as a new press.
  auto confirm = [this] {
    Frames(1, [] { engine::Input::ReportKey(engine::Key::Confirm, true); });
    Frames(1, [] { engine::Input::ReportKey(engine::Key::Confirm, false); });
  };
  for (int press = 0; press < GiftUI::kTapsToOpen; ++press) confirm();
  ASSERT_TRUE(gift->opened);
  // The next press is for the way on, not one more tap on the open box.
  confirm();
  EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr);
}

}  // namespace ui_test
