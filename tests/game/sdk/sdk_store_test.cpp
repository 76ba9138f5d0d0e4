/*
 * Checks the store facade: purchases, restores, reward videos, prices and the social login. A test
 * asks through the store, finds the request in bridge.calls and plays the reply with
 * bridge.Answer(), which travels through SdkManager and the SdkCallback slots. A success goes to
 * the callback that waits for that product, or straight into PlayerData when none waits. So
 * successes counts the first path, and Coins() and HasCube() show the second. Grants are
 * remembered by order, which keeps a repeated delivery from paying twice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "game/core/func_runner.h"
#include "engine/prefs/preference_store.h"
#include "game/data/player_data.h"
#include "engine/platform/android_bridge.h"
#include "game/sdk/platform_plugins.h"
#include "game/sdk/sdk_store.h"
#include "sdk_fixture.h"

using namespace dapple;

namespace {

class StoreTest : public dd_testing::SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    StartUp();
    store = SDKManager::Inst();
    // Removes the initSdk() of the start-up, so tests can compare the list or expect it to be
    // empty.
    bridge.calls.clear();
  }
  // A purchase callback that counts its successes.
  SDKManager::DoneCallback Counter() {
    // A failure adds nothing, so the count alone does not tell a refused purchase from one that
    // was never answered. It lives in the fixture and therefore survives Restart().
    return [this](bool success) { successes += success ? 1 : 0; };
  }
  // Forgets everything that lives only while the game runs.
  void Restart() {
    // Saving and then loading sends the preferences through their file, so just what was stored is
    // still there, as in a new process. Callbacks waiting for an answer are lost with the rest.
    engine::PreferenceStore::Main().Save();
    engine::PreferenceStore::Main().Load();
    scene.Clear();
    dapple::SdkCallback::Clear();
    dapple::AgentGetter::Forget();
    dapple::SdkManager::Instance().SetAgent(nullptr);
    StartUp();
    // Fetched again because the scene in which the earlier one lived has been cleared.
    store = SDKManager::Inst();
  }
  int Coins() { return PlayerData::Inst()->coinCount.val(); }

  SDKManager* store = nullptr;
  int successes = 0;
};

TEST_F(StoreTest, CoinPackOrdersByDisplayTextAndPaysOncePerSuccess) {
  ASSERT_TRUE(store->BuyCoin(3, Counter()));
  // Pack 3 is ordered under its display text "2000", which is also the product named in the answer
  // below. The last argument is the player's coin count, still 0 here.
  EXPECT_EQ(bridge.calls.back(), R"(requestOrder("2000", "2000", "800", "0", "0"))");
  bridge.Answer("onPayCheckSuccess", "A-1;2000");
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(bridge.CountCalls(R"(confirmOrder("A-1", ""))"), 1u);
  EXPECT_FALSE(store->HasPendingOrder());
  // The caller grants its coins; the facade does not add them a second time.
  EXPECT_EQ(Coins(), 0);
}

TEST_F(StoreTest, CoinPackIndexOutsideTheTiersOrdersNothing) {
  // Valid packs run from 0 to 3, so -1 and 4 lie right outside the two ends.
  for (int index : {-1, 4, 1000}) EXPECT_FALSE(store->BuyCoin(index, Counter()));
  EXPECT_EQ(bridge.CountCalls("requestOrder"), 0u);
}

TEST_F(StoreTest, CubesOrderAtOnePriceAndUnknownKeysOrderNothing) {
  ASSERT_TRUE(store->BuyCube("android", Counter()));
  EXPECT_EQ(bridge.calls.back(), R"(requestOrder("android", "android", "100", "0", "0"))");
  ASSERT_TRUE(store->BuyCube("castle", Counter()));
  EXPECT_EQ(bridge.calls.back(), R"(requestOrder("castle", "castle", "100", "0", "0"))");
  engine::LogCapture log;
  EXPECT_FALSE(store->BuyCube("dragon", Counter()));
  EXPECT_EQ(bridge.CountCalls("requestOrder"), 2u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
}

TEST_F(StoreTest, StaleRepeatedAndForeignSuccessesNeverGrantThePackAgain) {
  store->BuyCoin(0, Counter());
  // Settles pack 0 under order A-1. From here on no purchase is waiting.
  bridge.Answer("onPayCheckSuccess", "A-1;200");
  ASSERT_EQ(successes, 1);
  // The same order delivered again: confirmed again, not paid again.
  bridge.Answer("onPayCheckSuccess", "A-1;200");
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(bridge.CountCalls(R"(confirmOrder("A-1", ""))"), 2u);
  EXPECT_EQ(Coins(), 0);
  // A success for another product while nothing of it waits: a real order,
  // granted to the profile directly, never through the last purchase's callback.
  bridge.Answer("onPayCheckSuccess", "A-2;500");
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(Coins(), 500);
}

TEST_F(StoreTest, FailedPaymentClearsThePendingOrder) {
  store->BuyCube("cat", Counter());
  // A failure names just the product, without an order, and is matched to the pending purchase
  // that way.
  bridge.Answer("onPayFail", "cat");
  EXPECT_FALSE(store->HasPendingOrder());
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(bridge.CountCalls("confirmOrder"), 0u);
}

TEST_F(StoreTest, ALateSuccessAfterAFailureIsGrantedDirectlyOnce) {
  store->BuyCube("cat", Counter());
  bridge.Answer("onPayFail", "cat");
  // The failure has already dropped the waiting callback, so this success reaches the profile
  // directly and successes stays at 0.
  bridge.Answer("onPayCheckSuccess", "B-7;cat");
  EXPECT_EQ(successes, 0);
  EXPECT_TRUE(PlayerData::Inst()->HasCube("cat"));
  EXPECT_EQ(bridge.CountCalls(R"(confirmOrder("B-7", ""))"), 1u);
}

TEST_F(StoreTest, AnUnknownProductIsNeitherGrantedNorConfirmed) {
  store->BuyCoin(1, Counter());
  // No product has this name. The order stays unconfirmed, and the purchase of pack 1 goes on
  // waiting because this answer does not concern it.
  bridge.Answer("onPayCheckSuccess", "C-1;999999");
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(bridge.CountCalls("confirmOrder"), 0u);
  EXPECT_TRUE(store->HasPendingOrder());
}

TEST_F(StoreTest, ASuccessAfterARestartIsGrantedByProductThenConfirmed) {
  store->BuyCoin(2, Counter());
  Restart();
  // The restart sent its own initSdk(). Clearing it lets the list below consist of the
  // confirmation alone.
  bridge.calls.clear();
  bridge.Answer("onPayCheckSuccess", "D-1;1000");
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(Coins(), 1000);
  EXPECT_EQ(bridge.calls, std::vector<std::string>{R"(confirmOrder("D-1", ""))"});
  // The grant is recorded in the profile: delivered again after another restart, it is not paid twice.
  Restart();
  // D-1 is known from the saved profile. Without that record the coins would go from 1000 to 2000.
  bridge.Answer("onPayCheckSuccess", "D-1;1000");
  EXPECT_EQ(Coins(), 1000);
}

TEST_F(StoreTest, RestoringMapsStoreProductIdsBackToCubeKeys) {
  // Two forms of id lead to a key: the package prefix followed by the key, and a number such as
  // 10105932 for "beaver". The prefix alone is not enough, since "dragon" is no known cube and
  // gives nothing.
  EXPECT_EQ(SDKManager::ToProductKey("com.tolva.dappledash.owl"), "owl");
  EXPECT_EQ(SDKManager::ToProductKey("10105932"), "beaver");
  EXPECT_EQ(SDKManager::ToProductKey("never used"), std::nullopt);
  EXPECT_EQ(SDKManager::ToProductKey("com.tolva.dappledash.dragon"), std::nullopt);
  bridge.Answer("onRestoreOrders", "R-1;com.tolva.dappledash.owl");
  bridge.Answer("onRestoreOrders", "R-2;unknown.product");
  EXPECT_TRUE(PlayerData::Inst()->HasCube("owl"));
  EXPECT_EQ(bridge.CountCalls(R"(confirmOrder("R-1", ""))"), 1u);
  EXPECT_EQ(bridge.CountCalls(R"(confirmOrder("R-2", ""))"), 0u);
}

TEST_F(StoreTest, RestorePurchasesOnlyLogsOffApplePlatforms) {
  engine::LogCapture log;
  bool called = false;
  store->RestorePurchases([&called] { called = true; });
  EXPECT_FALSE(called);
  EXPECT_TRUE(log.Contains("RestorePurchases FAIL. Not supported on this platform. Current = "));
  EXPECT_TRUE(bridge.calls.empty());
}

TEST_F(StoreTest, VideoReadinessIgnoresThePlacement) {
  bridge.adReady = true;
  EXPECT_TRUE(store->IsRewardVideoReady("continue"));
  EXPECT_TRUE(store->IsRewardVideoReady("video_coin"));
  // Both placements ask the activity the same question, hence one text counted twice. The
  // placement name is not passed on.
  EXPECT_EQ(bridge.CountCalls(R"(canShowAd("VIDEO", ""))"), 2u);
  bridge.adReady = false;
  EXPECT_FALSE(store->IsRewardVideoReady("start_try"));
  EXPECT_FALSE(store->isInterstitialReady());
  EXPECT_EQ(bridge.calls.back(), R"(canShowAd("INTERSTITIAL", ""))");
}

TEST_F(StoreTest, OneRewardPerVideoShown) {
  int rewards = 0;
  store->SetVideoCompleteListener([&rewards](bool ok) { rewards += ok ? 1 : 0; });
  store->ShowRewardVideo("continue");
  EXPECT_EQ(bridge.calls.back(), R"(showAd("VIDEO", ""))");
  // The end of another kind of ad must not pay the reward or use up the one that waits.
  bridge.Answer("onAdComplete", "INTERSTITIAL");
  EXPECT_EQ(rewards, 0);
  bridge.Answer("onAdComplete", "VIDEO");
  // The first completion used up the reward for this showing. The next ShowRewardVideo() makes one
  // available again, with the same listener still in place.
  bridge.Answer("onAdComplete", "VIDEO");
  EXPECT_EQ(rewards, 1);
  store->ShowRewardVideo("continue");
  bridge.Answer("onAdComplete", "VIDEO");
  EXPECT_EQ(rewards, 2);
}

TEST_F(StoreTest, AVideoWithoutAListenerCompletesQuietly) {
  // Three ways of finishing a video follow: the ad message, the dummy completion and a close after
  // completion. With no listener set, each must return without calling anything, and the test
  // passes by reaching its end.
  store->SetVideoCompleteListener(nullptr);
  store->ShowRewardVideo("end");
  bridge.Answer("onAdComplete", "VIDEO");
  store->DummyVideoComplete();
  store->lastRewardVideoCompleted = true;
  store->RewardVideoClosed();
  SUCCEED();
}

TEST_F(StoreTest, CheckRewardNeedsBothCompletionAndClose) {
  int rewards = 0;
  store->SetVideoCompleteListener([&rewards](bool ok) { rewards += ok ? 1 : 0; });
  store->ShowRewardVideo("x");
  // Closed before it was completed, so nothing is paid yet.
  store->RewardVideoClosed();
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(store->lastRewardVideoCompleted);
  // The completion comes after the close here, and CheckReward() then pays without a second
  // RewardVideoClosed().
  store->lastRewardVideoCompleted = true;
  store->CheckReward();
  EXPECT_EQ(rewards, 1);
}

TEST_F(StoreTest, SocialLoginTriesThreeTimesInAll) {
  int attempts = 0;
  SDKManager::socialAuthenticate = [&attempts](std::function<void(bool)> done) {
    ++attempts;
    // Answers at once, inside the call, so a new attempt has to be started by the login's own
    // retry and not by a late reply.
    done(false);
  };
  store->TrySocialLogin();
  engine::Time::Reset();
  // Plays 1200 frames of 1/60 second, 20 seconds of game time, in the order starts, routines, end
  // of frame. Retries that wait in a routine get their turn here, and a fourth attempt within that
  // time would be counted.
  for (int frame = 0; frame < 20 * 60; ++frame) {
    engine::Time::BeginFrame(1.0 / 60);
    scene.RunStarts();
    engine::RoutineScheduler::TickAll();
    scene.EndFrame();
  }
  // The hook is static and refers to the local counter, so it must be emptied before this test
  // returns.
  SDKManager::socialAuthenticate = nullptr;
  EXPECT_EQ(attempts, 3);
  // Back at 0, so a later login begins its count afresh.
  EXPECT_EQ(store->tries, 0);
}

}  // namespace

namespace {

TEST_F(StoreTest, RestoringReportsCubeKeysWhicheverWayTheStoreAnswers) {
  std::vector<std::string> keys;
  // One callback serves both ways of answering, the agent's order message and the plug-in's
  // message.
  store->RestorePurchaseKeys([&keys](const std::string& key) { keys.push_back(key); });
  EXPECT_EQ(bridge.CountCalls(R"(restoreAllOrders(""))"), 1u);
  bridge.Answer("onRestoreOrders", "R-1;com.tolva.dappledash.owl");   // the agent's answer
  bridge.Answer("onRestoreOrders", "R-2;unknown.product");
  TolvaPlugin::Dispatch("OnPurchaseFinished", "10105932");             // the plug-in's, by store id
  TolvaPlugin::Dispatch("OnPurchaseFinished", "com.tolva.dappledash.dragon");
  bridge.Answer("onRestoreOrders", "R-1;com.tolva.dappledash.owl");   // delivered again: granted once
  // Five answers give two keys: the unknown product and "dragon" map to no cube, and the repeated
  // R-1 is not reported again.
  EXPECT_EQ(keys, (std::vector<std::string>{"owl", "beaver"}));
  EXPECT_TRUE(PlayerData::Inst()->HasCube("owl"));
}

// An Android side that prices products with a fixed answer.
class PricingBridge : public engine::AndroidBridge {
 public:
  // Returned for "getPrice" alone; other calls get no value. This class does not make itself
  // current as the scripted bridge does, so the test has to install it.
  std::optional<engine::BridgeValue> answer;
  std::optional<engine::BridgeValue> CallActivityMethod(std::string_view method, const engine::BridgeArgs&) override {
    return method == "getPrice" ? answer : std::nullopt;
  }
  std::optional<engine::BridgeValue> CallStaticMethod(std::string_view, std::string_view,
                                                      const engine::BridgeArgs&) override {
    return std::nullopt;
  }
};

TEST_F(StoreTest, PricesAreThePlatformsTextOrNothing) {
  EXPECT_EQ(SDKManager::ProductPrice("com.tolva.dappledash.cat"), "") << "the scripted side prices nothing";
  PricingBridge pricing;
  engine::AndroidBridge::SetCurrent(&pricing);
  struct Case {
    std::optional<engine::BridgeValue> answer;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {engine::BridgeValue(std::string("HK$ 8.00")), "HK$ 8.00"},
      {engine::BridgeValue(std::string()), ""},
      {engine::BridgeValue(true), ""},
      {engine::BridgeValue(std::string(200, '9')), ""},     // no page of text on a price label
      {engine::BridgeValue(std::string("\xff\xfe")), ""},   // not text
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // The product id stays the same from case to case, so a price remembered from an earlier case
    // would show up as a wrong text.
    pricing.answer = c.answer;
    EXPECT_EQ(SDKManager::ProductPrice("com.tolva.dappledash.cat"), c.shown);
  }
  EXPECT_EQ(SDKManager::ProductPrice(""), "");
  // The pricing bridge is local to this test, so the fixture's bridge has to be current again
  // before it is destroyed.
  engine::AndroidBridge::SetCurrent(&bridge);
}

}  // namespace
