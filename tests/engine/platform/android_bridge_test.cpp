// Tests of the Android bridge seam: the desktop stand-in and the message path.
#include "engine/platform/android_bridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.h"
#include "engine/platform/desktop_android_bridge.h"

namespace engine {
namespace {

// What a platform bridge looks like to the game; records the calls.
class RecordingBridge : public AndroidBridge {
 public:
  std::optional<BridgeValue> CallActivityMethod(std::string_view method, const BridgeArgs& args) override {
    calls.push_back(std::string(method) + Describe(args));
    // The true has to be wrapped in an optional, since a bool and std::nullopt share no type for
    // the conditional. Other methods give no value, which a caller can tell apart from an answer
    // of false.
    return method == "canShowAd" ? std::optional<BridgeValue>(true) : std::nullopt;
  }
  std::optional<BridgeValue> CallStaticMethod(std::string_view className, std::string_view method,
                                              const BridgeArgs& args) override {
    calls.push_back(std::string(className) + "." + std::string(method) + Describe(args));
    return std::nullopt;
  }
  std::vector<std::string> calls;
};

TEST(AndroidBridgeArgs, LiteralsPickTheNaturalType) {
  // The risk is a silent conversion: a string literal decays to a pointer, which converts to bool,
  // and 3 would fit a double as well. The last value, 2 to the power 40, would not survive a
  // 32-bit integer.
  const BridgeArgs args = {"text", true, 3, 2.5, int64_t{1} << 40};
  EXPECT_TRUE(std::holds_alternative<std::string>(args[0]));
  EXPECT_TRUE(std::holds_alternative<bool>(args[1]));
  EXPECT_TRUE(std::holds_alternative<int64_t>(args[2]));
  EXPECT_TRUE(std::holds_alternative<double>(args[3]));
  EXPECT_EQ(AndroidBridge::Describe(args), "(\"text\", true, 3, 2.5, 1099511627776)");
  EXPECT_EQ(AndroidBridge::Describe({}), "()");
  // Quotes inside the text get a backslash and the newline turns into a space, so a described call
  // stays on one line.
  EXPECT_EQ(AndroidBridge::Describe({std::string("say \"hi\"\n")}), "(\"say \\\"hi\\\" \")");
}

TEST(DesktopAndroidBridge, LogsEachCallAndAnswersNothing) {
  DesktopAndroidBridge bridge;
  LogCapture log;
  EXPECT_FALSE(bridge.CallActivityMethod("canShowAd", {"reward_video", ""}).has_value());
  // The price goes in as the double 6.0 and is logged as 6, so the log text does not show whether
  // a number was an integer or a double.
  EXPECT_FALSE(bridge.CallActivityMethod("requestOrder", {"coins_1", "Coins", 6.0, "", "120"}).has_value());
  EXPECT_FALSE(bridge.CallStaticMethod("com.example.Config", "setChannel", {"TolvaUnion"}).has_value());
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Count(LogLevel::Info), 3u);
  EXPECT_TRUE(log.Contains("activity.canShowAd(\"reward_video\", \"\")"));
  EXPECT_TRUE(log.Contains("activity.requestOrder(\"coins_1\", \"Coins\", 6, \"\", \"120\")"));
  EXPECT_TRUE(log.Contains("com.example.Config.setChannel(\"TolvaUnion\")"));

  // Nor does anything ever come back: no payment or advert result.
  int received = 0;
  bridge.RegisterReceiver("SdkManager", [&](const std::string&, const std::string&) { ++received; });
  EXPECT_EQ(bridge.DispatchMessages(), 0u);
  EXPECT_EQ(received, 0);
}

TEST(AndroidBridgeCurrent, IsTheDesktopStandInUntilReplaced) {
  // The pointer form of dynamic_cast gives null for another type, so this checks which bridge is
  // installed without risking an exception.
  EXPECT_NE(dynamic_cast<DesktopAndroidBridge*>(&AndroidBridge::Current()), nullptr);
  RecordingBridge recording;
  // The bridge is held by address, not copied, as the next check shows. The recording object is a
  // local, so it must be uninstalled with SetCurrent(nullptr) before it goes out of scope; that
  // call also brings the desktop bridge back.
  AndroidBridge::SetCurrent(&recording);
  EXPECT_EQ(&AndroidBridge::Current(), &recording);
  auto answer = AndroidBridge::Current().CallActivityMethod("canShowAd", {"reward_video", ""});
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(std::get<bool>(*answer), true);
  EXPECT_EQ(recording.calls, (std::vector<std::string>{"canShowAd(\"reward_video\", \"\")"}));
  AndroidBridge::SetCurrent(nullptr);
  EXPECT_NE(dynamic_cast<DesktopAndroidBridge*>(&AndroidBridge::Current()), nullptr);
}

class BridgeMessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The receiver joins method and payload with a colon, so an empty payload shows up as
    // "onPayResult:".
    bridge_.RegisterReceiver("SdkManager", [this](const std::string& method, const std::string& payload) {
      received_.push_back(method + ":" + payload);
    });
  }
  RecordingBridge bridge_;
  std::vector<std::string> received_;
};

TEST_F(BridgeMessagesTest, AreDeliveredInOrderOnDispatch) {
  bridge_.SendMessage("SdkManager", "onLoginSuccess", "{\"uid\":\"7\"}");
  bridge_.SendMessage("SdkManager", "onPayResult", "");
  // Sending only queues the message; receivers run inside DispatchMessages, which returns how many
  // messages it took.
  EXPECT_TRUE(received_.empty()) << "delivery waits for the main thread";
  EXPECT_EQ(bridge_.DispatchMessages(), 2u);
  EXPECT_EQ(received_, (std::vector<std::string>{"onLoginSuccess:{\"uid\":\"7\"}", "onPayResult:"}));
  EXPECT_EQ(bridge_.DispatchMessages(), 0u);
}

TEST_F(BridgeMessagesTest, UnknownReceiversAreDroppedWithAWarning) {
  LogCapture log;
  bridge_.SendMessage("NoSuchObject", "onPayResult", "ok");
  bridge_.SendMessage("SdkManager", "onAdClosed", "x");
  // The count includes the message nobody was registered for, so it tells how many left the queue,
  // not how many reached a receiver. The unknown name does not hold up the message behind it.
  EXPECT_EQ(bridge_.DispatchMessages(), 2u);
  EXPECT_EQ(received_, (std::vector<std::string>{"onAdClosed:x"}));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("'NoSuchObject'"));

  bridge_.UnregisterReceiver("SdkManager");
  bridge_.SendMessage("SdkManager", "onAdClosed", "y");
  bridge_.DispatchMessages();
  EXPECT_EQ(received_.size(), 1u);
}

TEST_F(BridgeMessagesTest, AFloodBeyondTheBoundIsDroppedAndReportedOnce) {
  LogCapture log;
  // Five more than the queue holds. The late arrivals are the ones turned away, so the payloads
  // kept run from 0 to the bound minus one, and a single warning gives the number lost.
  for (size_t i = 0; i < AndroidBridge::kMaxQueuedMessages + 5; ++i) {
    bridge_.SendMessage("SdkManager", "m", std::to_string(i));
  }
  EXPECT_EQ(bridge_.DispatchMessages(), AndroidBridge::kMaxQueuedMessages);
  EXPECT_EQ(received_.front(), "m:0");
  EXPECT_EQ(received_.back(), "m:" + std::to_string(AndroidBridge::kMaxQueuedMessages - 1)) << "the oldest are kept";
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("5 message(s) from the platform dropped"));
  // Room again after the dispatch.
  bridge_.SendMessage("SdkManager", "again", "");
  EXPECT_EQ(bridge_.DispatchMessages(), 1u);
  // Still one warning in total: the count of lost messages was cleared when it was reported, so a
  // later dispatch without losses says nothing.
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

TEST_F(BridgeMessagesTest, MessagesSentWhileDispatchingWaitForTheNextRound) {
  bridge_.RegisterReceiver("Echo", [this](const std::string& method, const std::string& payload) {
    received_.push_back("echo " + method);
    // Sending from inside a receiver must neither block nor extend the current round. If the reply
    // were delivered in the same round, a receiver that answers itself would keep DispatchMessages
    // from ever returning.
    bridge_.SendMessage("SdkManager", "again", payload);
  });
  bridge_.SendMessage("Echo", "ping", "1");
  EXPECT_EQ(bridge_.DispatchMessages(), 1u);
  EXPECT_EQ(received_, (std::vector<std::string>{"echo ping"}));
  EXPECT_EQ(bridge_.DispatchMessages(), 1u);
  EXPECT_EQ(received_.back(), "again:1");
}

TEST_F(BridgeMessagesTest, MessagesFromOtherThreadsArriveOnTheDispatchingThread) {
  constexpr int kThreads = 4;
  constexpr int kEach = 250;
  const auto mainThread = std::this_thread::get_id();
  int onMain = 0;
  bridge_.RegisterReceiver("Counter", [&](const std::string&, const std::string&) {
    // A plain int is enough because receivers run on the thread that dispatches, never on the
    // senders; the final check on onMain confirms it.
    onMain += std::this_thread::get_id() == mainThread ? 1 : 0;
  });
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value, since the loop changes it while the threads are running.
    senders.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) bridge_.SendMessage("Counter", "tick", std::to_string(t));
    });
  }
  size_t delivered = 0;
  // Dispatching goes on while the senders work, as a game's main loop would. The loop waits for
  // all 4 * 250 = 1000 messages, so it relies on none being turned away by the queue's bound; keep
  // that in mind when raising either constant.
  while (delivered < kThreads * kEach) {
    delivered += bridge_.DispatchMessages();
    std::this_thread::yield();
  }
  // Each thread must be joined before its std::thread is destroyed, or the program terminates. The
  // dispatch after it would pick up anything delivered twice, which would push the total past
  // 1000.
  for (auto& sender : senders) sender.join();
  delivered += bridge_.DispatchMessages();
  EXPECT_EQ(delivered, static_cast<size_t>(kThreads * kEach));
  EXPECT_EQ(onMain, kThreads * kEach);
}

}  // namespace
}  // namespace engine
