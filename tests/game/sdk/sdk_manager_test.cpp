/*
 * Checks both directions of SdkManager. Calls go through the agent to the activity as a method
 * name with arguments, which the scripted bridge records as text. Messages come back by name, are
 * checked, and raise a slot in SdkCallback; an order message also leads to confirmOrder when its
 * slot returns true. The tests begin with StartUp(), which creates the agent and runs its Start.
 * The slots are static, and the fixture clears them before and after a test because they hold
 * references to its locals.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "engine/scene/game_object.h"
#include "game/data/player_data.h"
#include "game/sdk/sdk_callback.h"
#include "game/sdk/sdk_manager.h"
#include "sdk_fixture.h"

using namespace dapple;
using dd_testing::SdkTest;

namespace {

using BridgeTest = SdkTest;

TEST_F(BridgeTest, StartUpInitialisesTheActivityOnceAndKeepsTheAgent) {
  StartUp();
  SdkAgent::AgentBase* agent = SdkManager::Instance().agent();
  ASSERT_NE(agent, nullptr);
  EXPECT_NE(dynamic_cast<SdkAgent::TolvaUnionAgent*>(agent), nullptr);
  EXPECT_EQ(bridge.CountCalls("initSdk()"), 1u);
  // A second start-up in the same process keeps the object and its agent.
  SdkManager::CreateAgent();
  // A second agent would get its Start here and send another initSdk(), so the count of 1 below
  // also shows that none was added.
  scene.RunStarts();
  EXPECT_EQ(SdkManager::Instance().agent(), agent);
  EXPECT_EQ(scene.FindObjectsOfType<SdkAgent::AgentBase>().size(), 1u);
  EXPECT_EQ(bridge.CountCalls("initSdk()"), 1u);
}

TEST_F(BridgeTest, EveryCallReachesTheActivityByNameWithItsArguments) {
  StartUp();
  // A number used nowhere else in the test, so that "321" in the requestOrder line can come from
  // the coin count alone.
  PlayerData::Inst()->coinCount.set(321);
  // Drops the initSdk() that StartUp() caused, so the list holds just the calls made below.
  bridge.calls.clear();
  SdkManager& sdk = SdkManager::Instance();
  sdk.initSdk();
  sdk.login("l");
  sdk.logout("o");
  sdk.switchUser("s");
  sdk.logConsumnVirtualProduct("p", "n", "3");
  sdk.logBuyVirtualProduct("p", "n", "4");
  sdk.logPay("o1", "p", "n", 6.5, "c", "e");
  // 1 << 40 is 1099511627776, which does not fit in 32 bits, so a narrowed value would show in the
  // text. The int64_t is needed because shifting a plain int that far is undefined.
  sdk.logEvent("cat", "act", "lab", int64_t{1} << 40);
  sdk.showAd("VIDEO", "");
  sdk.loadAd("BANNER", "x");
  bridge.adReady = true;
  EXPECT_TRUE(sdk.canShowAd("INTERSTITIAL", ""));
  sdk.checkOrder("o2", "");
  sdk.confirmOrder("o3", "");
  sdk.requestOrder("castle", "castle", "100", "0", "ignored");
  sdk.restoreAllOrders("r");
  const std::vector<std::string> expected = {
      R"(initSdk())",
      R"(login("l"))",
      R"(logout("o"))",
      R"(switchUser("s"))",
      R"(logConsumnVirtualProduct("p", "n", "3"))",
      R"(logBuyVirtualProduct("p", "n", "4"))",
      R"(logPay("o1", "p", "n", 6.5, "c", "e"))",
      R"(logEvent("cat", "act", "lab", 1099511627776))",
      R"(showAd("VIDEO", ""))",
      R"(loadAd("BANNER", "x"))",
      R"(canShowAd("INTERSTITIAL", ""))",
      R"(checkOrder("o2", ""))",
      R"(confirmOrder("o3", ""))",
      // The channel agent sends the coin count instead of the caller's extra.
      R"(requestOrder("castle", "castle", "100", "0", "321"))",
      R"(restoreAllOrders("r"))",
  };
  // Comparing the complete list also shows that the 15 calls made 15 entries, in the same order
  // and without extras.
  EXPECT_EQ(bridge.calls, expected);
}

TEST_F(BridgeTest, EachMessageRaisesItsSlot) {
  StartUp();
  std::vector<std::string> raised;
  // Builds a slot that notes its own name with the text it got. The name is captured by copy
  // because the parameter is gone once this returns, while the list is shared by reference.
  auto record = [&raised](const std::string& slot) {
    return [&raised, slot](const std::string& text) { raised.push_back(slot + ":" + text); };
  };
  SdkCallback::onLogin = record("onLogin");
  SdkCallback::onLogout = record("onLogout");
  SdkCallback::onSwitchUser = record("onSwitchUser");
  SdkCallback::onPayFail = record("onPayFail");
  SdkCallback::onAdShow = record("onAdShow");
  SdkCallback::onAdClick = record("onAdClick");
  SdkCallback::onAdClose = record("onAdClose");
  SdkCallback::onAdComplete = record("onAdComplete");
  // Order slots take the product first and the order second, and return whether the product was
  // granted. Returning true is what leads to the confirmations checked at the end.
  SdkCallback::onPaySuccess = [&raised](const std::string& product, const std::string& order) {
    raised.push_back("onPaySuccess:" + product + "@" + order);
    return true;
  };
  SdkCallback::onRestoreSuccess = [&raised](const std::string& product, const std::string& order) {
    raised.push_back("onRestoreSuccess:" + product + "@" + order);
    return true;
  };
  bridge.Answer("onLogin", R"({"uid":"7"})");
  bridge.Answer("onLogout", "{}");
  bridge.Answer("onSwitchUser", "{}");
  bridge.Answer("onPayFail", "castle");
  // The payload has the order first, so "A-1;castle" arrives in the slot as product "castle" and
  // order "A-1". The message name differs from the slot it raises, onPaySuccess.
  bridge.Answer("onPayCheckSuccess", "A-1;castle");
  bridge.Answer("onRestoreOrders", "A-2;com.tolva.dappledash.cat");
  bridge.Answer("onAdShow", "VIDEO");
  bridge.Answer("onAdClick", "BANNER");
  bridge.Answer("onAdClose", "INTERSTITIAL");
  bridge.Answer("onAdComplete", "VIDEO");
  const std::vector<std::string> expected = {
      R"(onLogin:{"uid":"7"})", "onLogout:{}", "onSwitchUser:{}", "onPayFail:castle",
      "onPaySuccess:castle@A-1", "onRestoreSuccess:com.tolva.dappledash.cat@A-2", "onAdShow:VIDEO",
      "onAdClick:BANNER", "onAdClose:INTERSTITIAL", "onAdComplete:VIDEO",
  };
  EXPECT_EQ(raised, expected);
  // Both orders were granted, so both are confirmed with the empty text.
  EXPECT_EQ(bridge.CountCalls(R"(confirmOrder("A-1", ""))"), 1u);
  EXPECT_EQ(bridge.CountCalls(R"(confirmOrder("A-2", ""))"), 1u);
}

TEST_F(BridgeTest, OrderAnswersThatDoNotSplitIntoTwoPartsDoNothing) {
  StartUp();
  int raised = 0;
  // Returns true when raised, so a text that wrongly got through would also cause a confirmOrder
  // and fail both checks below.
  SdkCallback::onPaySuccess = [&raised](const std::string&, const std::string&) { return ++raised > 0; };
  SdkCallback::onRestoreSuccess = SdkCallback::onPaySuccess;
  // In turn: no separator, three parts, an empty order, an empty product and an empty text. Both
  // order messages get each of them.
  for (const std::string text : {"castle", "a;b;castle", ";castle", "order;", ""}) {
    bridge.Answer("onPayCheckSuccess", text);
    bridge.Answer("onRestoreOrders", text);
  }
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(bridge.CountCalls("confirmOrder"), 0u);
}

TEST_F(BridgeTest, AnOrderThatWasNotGrantedIsNotConfirmed) {
  StartUp();
  // The order is well formed and reaches the slot, so the false returned here is what holds the
  // confirmation back.
  SdkCallback::onPaySuccess = [](const std::string&, const std::string&) { return false; };
  bridge.Answer("onPayCheckSuccess", "A-9;castle");
  EXPECT_EQ(bridge.CountCalls("confirmOrder"), 0u);
}

TEST_F(BridgeTest, UnknownMethodsAndMalformedArgumentsAreDroppedWithALogLine) {
  StartUp();
  int raised = 0;
  SdkCallback::onAdComplete = [&raised](const std::string&) { ++raised; };
  SdkCallback::onLogin = [&raised](const std::string&) { ++raised; };
  SdkCallback::onPaySuccess = [&raised](const std::string&, const std::string&) { return ++raised > 0; };
  // The entries cover a text with percent signs, an empty ad kind, one character over the limit,
  // bytes that are not UTF-8, a space in the order, an overlong order, an unknown method and wrong
  // letter case. The last name is given its length of 9 so that the zero byte stays inside; read
  // as a C string it would pass for "onLogin".
  const std::vector<std::pair<std::string, std::string>> dropped = {
      {"onAdComplete", "video%s%n"},
      {"onAdShow", ""},
      {"onLogin", std::string(SdkManager::kMaxArgument + 1, 'x')},
      {"onLogout", "\xff\xfe"},
      {"onPayCheckSuccess", "order with space;castle"},
      {"onPayCheckSuccess", std::string(300, 'o') + ";castle"},
      {"Quit", ""},
      {"onadcomplete", "VIDEO"},
      {std::string("onLogin\0x", 9), "{}"},
  };
  engine::LogCapture log;
  for (const auto& [method, argument] : dropped) {
    // Dispatch() is called directly because Answer() does not hand back its result.
    EXPECT_FALSE(SdkManager::Dispatch(method, argument)) << method;
  }
  EXPECT_EQ(raised, 0);
  // One warning for each of the nine entries. The capture begins after StartUp(), so lines logged
  // there do not count.
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), dropped.size());
}

TEST_F(BridgeTest, ExitMessageQuitsThroughTheChannelAgent) {
  StartUp();
  EXPECT_FALSE(engine::AppServices::Main().QuitRequested());
  bridge.Answer("doExit", "");
  EXPECT_TRUE(engine::AppServices::Main().QuitRequested());
}

TEST_F(BridgeTest, TheAgentReleasesTheActivityWhenDestroyed) {
  StartUp();
  SdkAgent::AgentBase* agent = SdkManager::Instance().agent();
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(&agent->activity(), &bridge);
  // Called by hand, so the agent object still exists and can be asked for its activity afterwards.
  agent->OnDestroy();
  // Calls still work: they fall back to the current bridge.
  EXPECT_EQ(&agent->activity(), &engine::AndroidBridge::Current());
}

}  // namespace
