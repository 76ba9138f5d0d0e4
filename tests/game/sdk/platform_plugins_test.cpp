/*
 * Checks the recorder, analytics, share and plug-in message classes by filling their static hooks
 * with lambdas that note what reaches them, then comparing the notes with an expected list. The
 * fixture's scripted bridge is current at first. The tests that need a simulated or desktop bridge
 * switch to a local one and switch back before they end. Recorder and analytics hooks are set
 * before scene.RunStarts(), because starting the objects already uses them. Pictures go to the
 * temporary profile folder and are read back from there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/log.h"
#include "engine/render/textures.h"
#include "game/sdk/platform_plugins.h"
#include "game/sdk/platform_sim_bridge.h"
#include "game/sdk/sdk_store.h"
#include "sdk_fixture.h"

using namespace dapple;
using Status = RecordingManager::Status;

namespace {

// The hooks are static and outlive a test, while the lambdas in them refer to locals of the test
// body that are gone by now. They are emptied before the base class clears the scene, so nothing
// torn down there can reach them.
class PluginTest : public dd_testing::SdkTest {
 protected:
  void TearDown() override {
    RecordingManager::service = {};
    MyGoogleAnalytics::sink = {};
    TolvaPlugin::showRestoreHint = nullptr;
    SdkTest::TearDown();
  }
};

// A replay writer double: what the recorder asked of it.
struct ReplayWriterDouble {
  std::vector<std::string> calls;
  bool accept = true;
  // The start, stop, pause and resume lambdas keep a pointer to this double, so it must live as
  // long as the recorder may call them. The supported flag is copied into its lambda.
  RecordingManager::Service Service(bool supported = true) {
    RecordingManager::Service s;
    s.isSupported = [supported] { return supported; };
    s.start = [this](const std::filesystem::path& path) {
      // Just the file name is noted, so the expected text does not depend on where the temporary
      // folder lies.
      calls.push_back("start " + path.filename().string());
      return accept;
    };
    s.stop = [this] { calls.push_back("stop"); };
    s.pause = [this] { calls.push_back("pause"); };
    s.resume = [this] { calls.push_back("resume"); };
    return s;
  }
};

TEST_F(PluginTest, RecorderWritesAReplayIntoTheDataFolder) {
  ReplayWriterDouble writer;
  RecordingManager::service = writer.Service();
  RecordingManager* recorder = RecordingManager::Inst();
  scene.RunStarts();
  ASSERT_EQ(recorder->status, Status::Ready);
  recorder->StartRecording();
  EXPECT_EQ(recorder->status, Status::Recording);
  EXPECT_TRUE(recorder->IsRecing());
  EXPECT_EQ(recorder->lastRecording(), profile.Path() / RecordingManager::kRecordingFile);
  recorder->Pause();
  EXPECT_EQ(recorder->status, Status::Paused);
  // Pausing twice and resuming twice must not reach the writer again: the six operations in this
  // test leave four entries in the list at the end.
  recorder->Pause();
  recorder->Resume();
  EXPECT_EQ(recorder->status, Status::Recording);
  recorder->Resume();
  recorder->StopRecording();
  EXPECT_EQ(recorder->status, Status::Ready);
  EXPECT_EQ(writer.calls, (std::vector<std::string>{"start recording.replay", "pause", "resume", "stop"}));
}

TEST_F(PluginTest, RecorderStatusFollowsOnlyTheReadyNotificationAndItsOperations) {
  ReplayWriterDouble writer;
  RecordingManager::service = writer.Service(false);
  RecordingManager* recorder = RecordingManager::Inst();
  scene.RunStarts();
  // Enabled but unsupported: the previous status stays.
  EXPECT_EQ(recorder->status, Status::NotReady);
  // The check above could also pass if an unsupported writer forced NotReady. Starting from Ready
  // shows that the notification leaves the status as it was.
  recorder->status = Status::Ready;
  recorder->OnReadyForRecording(true);
  EXPECT_EQ(recorder->status, Status::Ready);
  recorder->OnReadyForRecording(false);
  EXPECT_EQ(recorder->status, Status::NotReady);
  // Pause while not recording, resume while not paused: nothing changes.
  recorder->Pause();
  recorder->Resume();
  EXPECT_EQ(recorder->status, Status::NotReady);
  EXPECT_TRUE(writer.calls.empty());
}

TEST_F(PluginTest, RecorderWithoutAWriterIsNeverReady) {
  RecordingManager* recorder = RecordingManager::Inst();
  scene.RunStarts();
  EXPECT_EQ(recorder->status, Status::NotReady);
  recorder->StartRecording();
  EXPECT_EQ(recorder->status, Status::NotReady);
  // This writer arrives after the starts have run, while the status is NotReady, and it answers
  // false to start, so no recording may begin.
  ReplayWriterDouble refusing;
  refusing.accept = false;
  RecordingManager::service = refusing.Service();
  recorder->StartRecording();
  EXPECT_FALSE(recorder->IsRecing());
}

TEST_F(PluginTest, AnalyticsSendsGameEventsWithValueOne) {
  std::vector<std::string> sent;
  // Both sinks add to one list, so the order between screens and events is checked too.
  MyGoogleAnalytics::sink.screen = [&sent](const std::string& name) { sent.push_back("screen " + name); };
  MyGoogleAnalytics::sink.event = [&sent](const std::string& c, const std::string& a, const std::string& l,
                                          int64_t v) { sent.push_back(c + "|" + a + "|" + l + "|" + std::to_string(v)); };
  MyGoogleAnalytics* analytics = MyGoogleAnalytics::Inst();
  scene.RunStarts();
  analytics->InGameScene();
  analytics->GameContinue();
  analytics->ShareImageThroughNativeShare();
  // Three calls give four entries: the launch screen comes from creating and starting the object
  // alone. The share event repeats one text as its action and its label.
  const std::vector<std::string> expected = {
      "screen Launch game", "screen In game scene", "Game event|Game continue|Coin continue and AD continue|1",
      "Game event|NativeShare - Share image|NativeShare - Share image|1"};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(MyGoogleAnalytics::ScoreLine("Fri Dec 25 03:00:00 2026", 42),
            R"({"time":"Fri Dec 25 03:00:00 2026","score":"42"})");
}

TEST_F(PluginTest, SharesReplaceThePictureUnderOneName) {
  NativeShare* share = NativeShare::Inst();
  // The sizes differ so that the width tells which picture is left in the file: 3 means the second
  // share replaced the first.
  engine::Image red(2, 2), blue(3, 1);
  share->ShareTexture(red);
  share->ShareTexture(blue);
  const std::filesystem::path picture = profile.Path() / "screenshot.png";
  auto read = engine::Textures::LoadPng(picture.string());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->width(), 3);
  EXPECT_EQ(bridge.CountCalls("share(\"\", \"" + picture.string() + "\", \"\")"), 2u);
}

TEST_F(PluginTest, PluginMessagesAreCheckedAndRestoreShowsTheHint) {
  int hints = 0;
  TolvaPlugin::showRestoreHint = [&hints] { ++hints; };
  std::vector<std::string> restored;
  TolvaPlugin::Inst()->OnRestorePurchaseCB = [&restored](const std::string& key) { restored.push_back(key); };
  EXPECT_TRUE(TolvaPlugin::Dispatch("OnPurchaseFinished", "10105917"));
  // True means just that the message was accepted. The id matches no product, so the restored list
  // ends up holding "cat" alone, from the message before.
  EXPECT_TRUE(TolvaPlugin::Dispatch("OnPurchaseFinished", "not.a.product"));
  EXPECT_TRUE(TolvaPlugin::Dispatch("OnRestoreCompleted", ""));
  EXPECT_FALSE(TolvaPlugin::Dispatch("OnDeleteEverything", ""));
  EXPECT_FALSE(TolvaPlugin::Dispatch("OnPaySuccess", std::string(5000, 'x')));
  EXPECT_EQ(restored, std::vector<std::string>{"cat"});
  EXPECT_EQ(hints, 1);
}

TEST_F(PluginTest, SimulatedStoreWalksAPurchaseAndAVideoEndToEnd) {
  PlatformSimBridge simulated;
  engine::AndroidBridge::SetCurrent(&simulated);
  // This test does not call StartUp(), so it starts listening itself, after the switch, with the
  // simulated bridge already current.
  SdkManager::Listen();
  SDKManager* store = SDKManager::Inst();
  int bought = 0, rewarded = 0;
  EXPECT_TRUE(store->IsRewardVideoReady("continue"));
  store->BuyCoin(1, [&bought](bool ok) { bought += ok ? 1 : 0; });
  store->SetVideoCompleteListener([&rewarded](bool ok) { rewarded += ok ? 1 : 0; });
  store->ShowRewardVideo("continue");
  EXPECT_EQ(bought + rewarded, 0);  // answers travel through the queue
  // One dispatch delivers both answers, the purchase and the video.
  simulated.DispatchMessages();
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(rewarded, 1);
  // The simulated bridge dies with this test while the fixture's TearDown() is still to come, so
  // the current pointer has to leave it first.
  engine::AndroidBridge::SetCurrent(&bridge);
}

}  // namespace

#include <cstdlib>
#include <fstream>
#include <optional>

#include "engine/platform/desktop_android_bridge.h"

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The text is copied before setenv, which may overwrite what getenv returned. An unset
    // variable leaves old_ without a value, which is not the same as a variable set to empty text,
    // and the destructor then removes it again.
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  // Holds the pointer and not a copy, so the name must outlive this object; the tests pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Puts a comment and another folder's entry ahead of the given line, so the reader has to skip
// both to find it. The stream is a temporary and closes at the end of its statement, so the file
// is complete on return.
void WriteUserDirs(const std::filesystem::path& config, const std::string& line) {
  std::filesystem::create_directories(config);
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                           << line << "\n";
}

TEST_F(PluginTest, ThePicturesFolderIsTheUsersOneWhenItExists) {
  const std::filesystem::path home = profile.Path() / "home", config = home / ".config", data = profile.Path() / "data";
  std::filesystem::create_directories(home / "Bilder");
  std::filesystem::create_directories(profile.Path() / "shots");
  struct Case {
    std::optional<std::string> line;  // none: no user-dirs file
    std::filesystem::path folder;
  };
  // An entry counts when it is absolute or begins with $HOME, names an existing folder and is not
  // the home folder. So "$HOME/Bilder" gives home / "Bilder", made above, while "$HOME/Pictures"
  // falls back to data because that folder was never made.
  const std::vector<Case> cases = {
      {std::nullopt, data},
      {R"(XDG_PICTURES_DIR="$HOME/Bilder")", home / "Bilder"},
      {"XDG_PICTURES_DIR=\"" + (profile.Path() / "shots").string() + "\"", profile.Path() / "shots"},
      {R"(XDG_PICTURES_DIR="$HOME/Pictures")", data},  // named but never made
      {R"(XDG_PICTURES_DIR="Bilder")", data},          // relative: not a valid entry
      {R"(XDG_PICTURES_DIR="$HOME/")", data},          // the home folder itself
  };
  for (const Case& c : cases) {
    // Removes the file of the case before; otherwise a case without a line would still find one.
    std::filesystem::remove_all(config);
    if (c.line) WriteUserDirs(config, *c.line);
    EXPECT_EQ(NativeShare::PicturesFolder(home, config, data), c.folder) << c.line.value_or("<no file>");
  }
}

TEST_F(PluginTest, TheDesktopSavesASharedPictureInThePicturesFolder) {
  const std::filesystem::path home = profile.Path() / "home";
  std::filesystem::create_directories(home / "Pictures");
  WriteUserDirs(home / ".config", R"(XDG_PICTURES_DIR="$HOME/Pictures")");
  // Both variables point into the temporary profile, so the test neither reads the real user's
  // settings nor writes into their pictures folder.
  ScopedEnv homeEnv("HOME", home.string());
  ScopedEnv configEnv("XDG_CONFIG_HOME", (home / ".config").string());
  engine::DesktopAndroidBridge desktop;
  engine::AndroidBridge::SetCurrent(&desktop);
  NativeShare* share = NativeShare::Inst();
  engine::LogCapture log;
  share->ShareTexture(engine::Image(4, 4));
  // Taken between the two shares, because the second one changes lastSaved().
  const std::filesystem::path first = share->lastSaved();
  share->ShareTexture(engine::Image(2, 2));
  const std::filesystem::path second = share->lastSaved();
  // Switched back before the assertions: ASSERT_NE can leave the test early, and the desktop
  // bridge is destroyed on the way out.
  engine::AndroidBridge::SetCurrent(&bridge);
  EXPECT_EQ(first.parent_path(), home / "Pictures");
  EXPECT_NE(first, second) << "a second share keeps the first picture";
  auto read = engine::Textures::LoadPng(first.string());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->width(), 4);
  EXPECT_TRUE(log.Contains("[NativeShare] picture saved to " + second.string()));
  EXPECT_EQ(bridge.CountCalls("share("), 0u);
}

TEST_F(PluginTest, TheDesktopWithoutAPicturesFolderUsesTheDataFolder) {
  const std::filesystem::path home = profile.Path() / "nohome";
  ScopedEnv homeEnv("HOME", home.string());
  ScopedEnv configEnv("XDG_CONFIG_HOME", (home / ".config").string());
  engine::DesktopAndroidBridge desktop;
  engine::AndroidBridge::SetCurrent(&desktop);
  NativeShare* share = NativeShare::Inst();
  engine::LogCapture log;
  // A path without a file must end in a log line and leave sharing usable for the next call.
  share->Share("", (profile.Path() / "missing.png").string(), "", "");
  EXPECT_TRUE(log.Contains("no picture at"));
  share->ShareTexture(engine::Image(1, 1));
  engine::AndroidBridge::SetCurrent(&bridge);
  // With no user-dirs file under this home, the picture lands in the persistent data path, which
  // the fixture set to the profile folder.
  EXPECT_EQ(share->lastSaved().parent_path(), profile.Path());
}

}  // namespace
