// Tests of the app services: quit, lifecycle listeners, data paths and links.
#include "engine/platform/app_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/process_launch.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "dd-platform-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and the string
    // holds the real folder name only after the call. If the call fails, path_ stays empty.
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    // The overload that takes an error code keeps a failed removal from throwing out of the
    // destructor.
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Polls up to 500 times with 10 ms between looks, so about five seconds at most. If the file never
// appears, the stream does not open and the result is an empty string, which makes a comparison
// fail instead of hanging the test.
std::string ReadWhenWritten(const fs::path& path) {
  // The launched program runs detached, so give it a moment to finish.
  for (int i = 0; i < 500 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // A file that exists may still be empty: a shell redirection creates its target before the
  // commands write to it. This short extra wait leaves time for the content.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(AppServices, QuitRaisesTheFlagOnce) {
  AppServices services;
  EXPECT_FALSE(services.QuitRequested());
  // The capture starts just before the two calls, so the single line counted below shows that the
  // second Quit is silent.
  LogCapture log;
  services.Quit();
  services.Quit();
  EXPECT_TRUE(services.QuitRequested());
  EXPECT_EQ(log.Lines().size(), 1u);
  services.Reset();
  EXPECT_FALSE(services.QuitRequested());
}

TEST(AppServices, PauseListenersHearEachChangeOnce) {
  AppServices services;
  std::vector<bool> heard;
  services.AddPauseListener([&](bool paused) { heard.push_back(paused); });
  services.NotifyPause(false);  // already running: nothing to tell
  services.NotifyPause(true);
  services.NotifyPause(true);  // "will" and "did" enter background
  EXPECT_TRUE(services.Paused());
  services.NotifyPause(false);
  services.NotifyPause(false);
  // Of the five notifications only the second and the fourth change the state: running to paused,
  // then paused to running. A listener is told about changes, not about calls.
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));
}

TEST(AppServices, QuittingIsToldOnceAndLowMemoryEveryTime) {
  AppServices services;
  int quitting = 0;
  int lowMemory = 0;
  services.AddQuittingListener([&] { ++quitting; });
  services.AddLowMemoryListener([&] { ++lowMemory; });
  services.NotifyQuitting();
  services.NotifyQuitting();
  services.NotifyLowMemory();
  services.NotifyLowMemory();
  // NotifyQuitting latches after its first call, while each low memory notice is passed on because
  // memory can run short again.
  EXPECT_EQ(quitting, 1);
  EXPECT_EQ(lowMemory, 2);
}

TEST(AppServices, RemovedListenersAreNotCalledEvenMidRound) {
  AppServices services;
  std::vector<std::string> calls;
  // Declared before the first listener because that lambda captures it by reference. The real id
  // is stored further down, before the round that reads it.
  int second = 0;
  const int first = services.AddPauseListener([&](bool) {
    calls.push_back("first");
    services.RemoveListener(second);
  });
  second = services.AddPauseListener([&](bool) { calls.push_back("second"); });
  // This callback grows the listener list while NotifyPause is still going through it, just as the
  // first one shrinks it. The round has to cope with both: "second" is removed before its turn,
  // and "added" has to wait.
  const int third = services.AddPauseListener([&](bool) {
    calls.push_back("third");
    services.AddPauseListener([&](bool) { calls.push_back("added"); });  // heard from the next round on
  });
  services.NotifyPause(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  // With these two gone, only the listener added during the first round is left. The next call
  // passes false after true, so it is a real change and starts a new round.
  services.RemoveListener(first);
  services.RemoveListener(third);
  calls.clear();
  services.NotifyPause(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST(AppServices, PathsAreWhatTheAppSet) {
  AppServices services;
  EXPECT_TRUE(services.PersistentDataPath().empty());
  EXPECT_TRUE(services.AssetsPath().empty());
  services.SetPersistentDataPath("/home/player/.local/share/dapple");
  services.SetAssetsPath("/usr/share/dapple/assets");
  EXPECT_EQ(services.PersistentDataPath(), fs::path("/home/player/.local/share/dapple"));
  EXPECT_EQ(services.AssetsPath(), fs::path("/usr/share/dapple/assets"));
  services.Reset();
  EXPECT_TRUE(services.PersistentDataPath().empty());
}

TEST(AppServices, MainIsOneSharedInstance) { EXPECT_EQ(&AppServices::Main(), &AppServices::Main()); }

// --- Links ---------------------------------------------------------------------

class OpenUrlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replaces the system opener so that no browser starts. It reports success each time, so a
    // false from OpenURL in tests that keep this opener comes from the link check.
    services_.SetUrlOpener([this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
  }
  AppServices services_;
  std::vector<std::string> opened_;
};

TEST_F(OpenUrlTest, OpensWebAndMailLinksAsGiven) {
  const std::vector<std::string> links = {
      "http://example.com",
      "https://example.com/path?a=1&b=two#part",
      "HTTPS://EXAMPLE.COM",
      "mailto:team@example.com?subject=Hello%20there",
      "https://example.com/$(reboot);`reboot`|'\"",  // harmless: no shell ever sees it
  };
  LogCapture log;
  for (const std::string& link : links) EXPECT_TRUE(services_.OpenURL(link)) << link;
  // The links must arrive byte for byte and in order; even the upper-case scheme is accepted
  // without being rewritten.
  EXPECT_EQ(opened_, links);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(OpenUrlTest, RefusesEverythingElseWithAWarning) {
  // A scheme with nothing after it is refused too. The explicit length 21 covers the 20 characters
  // of the address plus the NUL, which a plain literal would end at. The last entry has 5020
  // ordinary characters, so only its length can rule it out.
  const std::vector<std::string> links = {
      "",
      "example.com",
      "www.example.com",
      "http://",
      "mailto:",
      "ftp://example.com/file",
      "file:///etc/passwd",
      "javascript:alert(1)",
      "intent://scan/#Intent;scheme=zxing;end",
      "about:blank",
      "-https://example.com",       // would read as an option to the opener
      "--help",
      " https://example.com",       // leading space
      "https://example.com/a b",    // spaces are written %20 in a real link
      "https://example.com/\n--x",  // a line break
      std::string("https://example.com/\0x", 21),
      "https://example.com/" + std::string(5000, 'a'),
  };
  for (const std::string& link : links) {
    // A new capture for each link makes the count of exactly one warning apply to that link alone.
    LogCapture log;
    EXPECT_FALSE(services_.OpenURL(link)) << link;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << link;
    EXPECT_TRUE(log.Contains("only http, https and mailto")) << link;
  }
  EXPECT_TRUE(opened_.empty());
}

TEST_F(OpenUrlTest, AFailingOpenerIsReported) {
  // The link itself is acceptable, so the false below can only come from this opener's result.
  services_.SetUrlOpener([](const std::string&) { return false; });
  EXPECT_FALSE(services_.OpenURL("https://example.com"));
}

// The real desktop path, with a stand-in xdg-open first on PATH that records
// its arguments instead of opening a browser.
TEST(OpenUrlDesktop, HandsTheLinkToXdgOpenAsOneArgument) {
  ScratchFolder folder;
  const fs::path record = folder.Path() / "arguments";
  const fs::path opener = folder.Path() / "xdg-open";
  {
    std::ofstream script(opener);
    // Each argument is printed in its own brackets, so a link split in two would be recorded as
    // "[a][b]" and not as "[a b]".
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '" << record.string() << "'\n";
  }
  ::chmod(opener.c_str(), 0755);
  const char* oldPath = ::getenv("PATH");
  // Copied before PATH is changed, because setenv may invalidate the pointer that getenv returned.
  const std::string savedPath = oldPath ? oldPath : "";
  ::setenv("PATH", (folder.Path().string() + ":" + savedPath).c_str(), 1);

  AppServices services;
  // Holds characters a shell would act on, such as $( ), the semicolon and the ampersand, so a
  // pass through a shell would alter the recorded text.
  const std::string link = "https://example.com/?q=$(touch%20x);rm&x='a'";
  EXPECT_TRUE(services.OpenURL(link));
  EXPECT_EQ(ReadWhenWritten(record), "[" + link + "]");
  ::setenv("PATH", savedPath.c_str(), 1);
}

TEST(LaunchDetached, PassesArgumentsVerbatimWithoutAShell) {
  ScratchFolder folder;
  const fs::path target = folder.Path() / "a b;c $(echo x)|'\"`&*";
  std::string error;
  ASSERT_TRUE(LaunchDetached("touch", {target.string()}, &error)) << error;
  // Called only for its wait; touch creates an empty file, so the returned text says nothing.
  ReadWhenWritten(target);
  EXPECT_TRUE(fs::exists(target));
  // Had a shell split the name, these would exist instead.
  EXPECT_FALSE(fs::exists(folder.Path() / "a"));
  // Exactly one entry also catches fragments under names that the check above does not list.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}

TEST(LaunchDetached, ReportsAProgramThatCannotStart) {
  std::string error;
  EXPECT_FALSE(LaunchDetached("dd-no-such-program-anywhere", {"x"}, &error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  // The path is found but is a device, not a program file, so exec fails with a different error
  // than for a missing name. Both failures reach the caller through the return value and the text.
  EXPECT_FALSE(LaunchDetached("/dev/null", {}, &error));  // exists, not runnable
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_TRUE(LaunchDetached("true", {}, &error)) << error;
}

TEST(OpenUrlDesktop, AMissingOpenerIsAnErrorNotACrash) {
  const char* oldPath = ::getenv("PATH");
  const std::string savedPath = oldPath ? oldPath : "";
  // This empty folder becomes the whole PATH, so xdg-open cannot be found even on a machine that
  // has it.
  ScratchFolder empty;
  ::setenv("PATH", empty.Path().c_str(), 1);
  AppServices services;
  LogCapture log;
  EXPECT_FALSE(services.OpenURL("https://example.com"));
  // The link passes the check and the launch fails, which is logged as an error; a refused link
  // gives a warning instead.
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("xdg-open"));
  ::setenv("PATH", savedPath.c_str(), 1);
}

}  // namespace
}  // namespace engine
