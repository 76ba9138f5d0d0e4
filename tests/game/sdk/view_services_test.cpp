// The screens' service entries reach the store facade and the channel configuration.
#include <gtest/gtest.h>

#include "engine/platform/app_services.h"
#include "engine/platform/desktop_android_bridge.h"
#include "game/sdk/sdk_config.h"
#include "game/ui/view_services.h"
#include "sdk_fixture.h"

using namespace dapple;

namespace {

// Puts store, advert, share and exit requests through ViewServices, then checks the outcome by
// counting callbacks or reading the last call the bridge recorded. SetUp and TearDown both reset
// the service object, because services refers to the one shared Main() and its state would carry
// over between tests. Calls recorded during StartUp are cleared, so a test begins with an empty
// list.
class ServicesTest : public dd_testing::SdkTest {
 protected:
  void SetUp() override {
    SdkTest::SetUp();
    StartUp();
    ViewServices::Reset();
    bridge.calls.clear();
  }
  void TearDown() override {
    ViewServices::Reset();
    SdkTest::TearDown();
  }
  ViewServices& services = ViewServices::Main();
};

TEST_F(ServicesTest, OffersFollowTheStoreAndTheChannel) {
  SdkConfig config;
  config.tag = {emSdkTag::PaidDownload};
  SdkConfigManager_RunTime::SetConfigForTesting(config);
  EXPECT_TRUE(services.hasTag("PaidDownload"));
  EXPECT_FALSE(services.hasTag("HealthyGame"));
  EXPECT_FALSE(services.isRewardVideoReady("continue"));
  bridge.adReady = true;
  EXPECT_TRUE(services.isRewardVideoReady("continue"));
  EXPECT_TRUE(services.isInterstitialReady());
  int granted = 0;
  services.buyCoin(1, [&granted](bool ok) { granted += ok ? 1 : 0; });
  // The coin order is still unanswered when the lion is ordered, so the one success answer below
  // must not reach the coin callback as a success.
  EXPECT_TRUE(services.buyCube("lion", nullptr));
  EXPECT_FALSE(services.buyCube("unicorn", nullptr));
  bridge.Answer("onPayCheckSuccess", "X-1;500");
  EXPECT_EQ(granted, 0);  // the lion's order replaced the coin pack's
  int rewarded = 0;
  services.showRewardVideo("continue", [&rewarded](bool ok) { rewarded += ok ? 1 : 0; });
  bridge.Answer("onAdComplete", "VIDEO");
  EXPECT_EQ(rewarded, 1);
  services.share("text", "/tmp/shot.png", "subject");
  EXPECT_EQ(bridge.calls.back(), R"(share("text", "/tmp/shot.png", "subject"))");
}

TEST_F(ServicesTest, LeavingThroughThePlatformAsksTheAndroidSideOrQuitsOnTheDesktop) {
  services.exitThroughPlatform();
  EXPECT_EQ(bridge.calls.back(), "exit()");
  EXPECT_FALSE(engine::AppServices::Main().QuitRequested());
  engine::DesktopAndroidBridge desktop;
  // The desktop bridge is a local, so the fixture's bridge must be current again before the scope
  // ends. The checks in between are EXPECTs, which carry on after a failure, so the restoring line
  // is still reached.
  engine::AndroidBridge::SetCurrent(&desktop);
  services.exitThroughPlatform();
  EXPECT_TRUE(engine::AppServices::Main().QuitRequested());
  engine::AndroidBridge::SetCurrent(&bridge);
}

TEST_F(ServicesTest, TheDesktopNeverReportsAnAdvertOrAPurchase) {
  engine::DesktopAndroidBridge desktop;
  engine::AndroidBridge::SetCurrent(&desktop);
  SdkManager::Listen();
  EXPECT_FALSE(services.isRewardVideoReady("video_coin"));
  EXPECT_FALSE(services.isInterstitialReady());
  // Both lambdas ignore their argument, so a refusal would count as much as a success: zero means
  // neither was called.
  int answers = 0;
  services.buyCoin(0, [&answers](bool) { ++answers; });
  services.showRewardVideo("continue", [&answers](bool) { ++answers; });
  EXPECT_EQ(desktop.DispatchMessages(), 0u);
  EXPECT_EQ(answers, 0);
  engine::AndroidBridge::SetCurrent(&bridge);
}

}  // namespace
