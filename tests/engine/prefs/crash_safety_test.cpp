// Crash safety of the preference store, shown by killing a saving process at
// random instants: after every kill the profile must load as one whole earlier
// or later save, never as a mix, never as damaged, and never go backwards.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/prefs/preference_store.h"
#include "temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Values of one save, all derived from the counter so a torn mix is visible.
std::string LabelFor(int counter) { return "save #" + std::to_string(counter); }
// A few kilobytes, so a save spends real time writing and kills land inside it.
std::string PaddingFor(int counter) {
  std::string padding;
  while (padding.size() < 4096) padding += std::to_string(counter) + ":";
  return padding;
}

// Runs in the child: continues from what is on disk and saves forever. Says
// on `ready` once its first save is done, so the kill delay is measured from
// there rather than from fork (which is slow under sanitizers), and every
// round makes progress the parent can check.
[[noreturn]] void SaveForever(const fs::path& folder, int ready) {
  Log::SetLevel(LogLevel::None);
  PreferenceStore store;
  if (!store.Open(folder)) ::_exit(2);
  for (int counter = store.GetInt("counter", 0) + 1;; ++counter) {
    store.SetInt("counter", counter);
    store.SetString("label", LabelFor(counter));
    store.SetFloat("half", static_cast<float>(counter) * 0.5f);
    store.SetString("padding", PaddingFor(counter));
    if (!store.Save()) ::_exit(3);
    if (ready >= 0) {
      const char byte = 1;
      if (::write(ready, &byte, 1) != 1) ::_exit(4);
      ::close(ready);
      ready = -1;
    }
  }
}

TEST(PreferenceStoreCrashSafety, KilledWhileSavingAlwaysLeavesAWholeProfile) {
  constexpr int kIterations = 300;
  constexpr int kMinDelayMicroseconds = 200;
  constexpr int kMaxDelayMicroseconds = 4000;
  testing::TempFolder folder;
  ASSERT_FALSE(folder.Path().empty());
  Random random(20240611);  // fixed seed: a failure replays with the same kill instants

  int lastCounter = 0;
  int killsLeavingATempFile = 0;
  const auto started = std::chrono::steady_clock::now();
  for (int i = 0; i < kIterations; ++i) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
      ::close(ready[0]);
      SaveForever(folder.Path(), ready[1]);
    }
    ::close(ready[1]);
    char byte = 0;
    const ssize_t got = ::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ASSERT_EQ(got, 1) << "the saving child died before its first save";

    ::usleep(static_cast<useconds_t>(random.Range(kMinDelayMicroseconds, kMaxDelayMicroseconds + 1)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own, status " << status;

    if (fs::exists(folder / "profile.json.tmp")) ++killsLeavingATempFile;

    LogCapture log;
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    const int counter = store.GetInt("counter", 0);
    SCOPED_TRACE("iteration " + std::to_string(i) + ", counter " + std::to_string(counter));
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u) << log.Lines().front().text;
    // Every child finished at least one save before it was killed.
    ASSERT_EQ(store.Load(), PreferenceStore::LoadSource::Main) << "lost the profile after a successful save";
    ASSERT_GT(counter, lastCounter) << "the profile went backwards or lost the save the child reported";
    ASSERT_EQ(store.GetString("label"), LabelFor(counter));
    ASSERT_EQ(store.GetFloat("half"), static_cast<float>(counter) * 0.5f);
    ASSERT_EQ(store.GetString("padding"), PaddingFor(counter));
    lastCounter = counter;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("[ stats    ] %d kills, final counter %d, %d kills mid-save (temp file left), %.1f s\n", kIterations,
              lastCounter, killsLeavingATempFile, seconds);
  RecordProperty("final_counter", lastCounter);
  RecordProperty("kills_mid_save", killsLeavingATempFile);
  // Without this the test would prove nothing: some kills did land in the
  // middle of writing a save (the temp file was left behind).
  EXPECT_GT(killsLeavingATempFile, kIterations / 20);
}

}  // namespace
}  // namespace engine
