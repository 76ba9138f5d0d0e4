// Tests of the store when the profile cannot be kept: files that cannot be
// read are left alone and never saved over, a failing save is reported once
// and exposed for the player's notice, and background saves.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "engine/prefs/profile_file.h"
#include "temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

struct Unreadable {
  const char* name;
  std::function<void(const fs::path& file)> make;  // puts something unreadable at `file`
  const char* problem;
};

const Unreadable kUnreadables[] = {
    // Opening a FIFO for reading would wait for a writer for ever.
    {"Fifo", [](const fs::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); }, "not a regular file"},
    // A device reads without end.
    {"LinkToDevZero", [](const fs::path& f) { fs::create_symlink("/dev/zero", f); }, "not a regular file"},
    {"Folder", [](const fs::path& f) { fs::create_directory(f); }, "not a regular file"},
    // The open itself fails, as with a permission problem (the tests may run as root).
    {"LinkLoop", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, "unreadable"},
};

class UnreadableProfileTest : public ::testing::TestWithParam<Unreadable> {
 protected:
  fs::path MainFile() const { return folder_ / "profile.json"; }
  fs::path BackupFile() const { return folder_ / "profile.json.bak"; }
  TempFolder folder_;
};

TEST_P(UnreadableProfileTest, IsReportedLeftAloneAndNeverSavedOver) {
  {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder_.Path()));
    store.SetInt("coins", 1);
    ASSERT_TRUE(store.Save());
    store.SetInt("coins", 2);
    ASSERT_TRUE(store.Save());  // backup: coins 1
  }
  fs::remove(MainFile());
  GetParam().make(MainFile());
  const std::string backupBytes = ReadFile(BackupFile());

  LogCapture log;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder_.Path()));
  EXPECT_EQ(store.GetInt("coins"), 1) << "the backup is still tried";
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(GetParam().problem));
  EXPECT_NE(store.SaveProblem().find("could not read"), std::string::npos) << store.SaveProblem();

  store.SetInt("coins", 5);
  EXPECT_FALSE(store.Save());
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u) << "reported once, not per save";
  EXPECT_EQ(fs::symlink_status(MainFile()).type() == fs::file_type::regular, false);
  EXPECT_EQ(ReadFile(BackupFile()), backupBytes);
  for (const auto& entry : fs::directory_iterator(folder_.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableProfileTest, ::testing::ValuesIn(kUnreadables),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(ProfileProblemsTest, FloatsPastTheirRangeAreSkippedNotTurnedIntoInfinity) {
  TempFolder folder;
  const nlohmann::json payload = {
      {"big", {{"float", 1e300}}}, {"ok", {{"float", 0.5}}}, {"small", {{"float", -1e300}}}};
  WriteFile(folder / "profile.json", ProfileFile::Encode(payload.dump()));
  LogCapture log;
  PreferenceStore store;
  ASSERT_TRUE(store.Open(folder.Path()));
  EXPECT_EQ(store.GetFloat("ok"), 0.5f);
  EXPECT_FALSE(store.HasKey("big"));
  EXPECT_FALSE(store.HasKey("small"));
  EXPECT_TRUE(log.Contains("2 entries"));
}

TEST(ProfileProblemsTest, AFailingSaveIsLoggedOnceAndShownUntilSavingWorksAgain) {
  TempFolder folder;
  const fs::path sub = folder / "profiles";
  PreferenceStore store;
  ASSERT_TRUE(store.Open(sub));
  EXPECT_TRUE(store.SaveProblem().empty());
  const unsigned serial = store.saveProblemSerial();
  fs::remove_all(sub);

  LogCapture log;
  for (int i = 0; i < 5; ++i) {
    store.SetInt("coins", i);
    EXPECT_FALSE(store.Save());
  }
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_NE(store.SaveProblem().find((sub / "profile.json").string()), std::string::npos) << store.SaveProblem();
  EXPECT_EQ(store.saveProblemSerial(), serial + 1);

  fs::create_directories(sub);
  EXPECT_TRUE(store.Save());
  EXPECT_TRUE(store.SaveProblem().empty());
  PreferenceStore reopened;
  ASSERT_TRUE(reopened.Open(sub));
  EXPECT_EQ(reopened.GetInt("coins"), 4);
}

TEST(ProfileProblemsTest, SaveSoonWritesInTheBackgroundAndSaveCoversIt) {
  TempFolder folder;
  // Read without opening a store: Open() clears the writer's temp file.
  auto coinsOnDisk = [&] {
    ProfileFile::ReadResult read = ProfileFile::Read(folder / "profile.json");
    if (read.status != ProfileFile::Status::Ok) return -1;
    return nlohmann::json::parse(read.payload)["coins"]["int"].get<int>();
  };
  {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(folder.Path()));
    for (int i = 1; i <= 50; ++i) {
      store.SetInt("coins", i);
      store.SaveSoon();
    }
    // Polled rather than timed: only that it arrives matters here.
    for (int i = 0; i < 500 && coinsOnDisk() != 50; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(coinsOnDisk(), 50);

    store.SetInt("coins", 51);
    store.SaveSoon();
    ASSERT_TRUE(store.Save());  // at once, whatever the background thread is doing
    EXPECT_EQ(coinsOnDisk(), 51);

    store.SetInt("coins", 52);
    store.SaveSoon();
  }
  EXPECT_EQ(coinsOnDisk(), 52) << "a pending request is written when the store goes";
}

TEST(ProfileFolderMoveTest, MovesAnOldProfileOnceAndNeverOverAnotherOne) {
  TempFolder folder;
  const fs::path newFolder = folder.Path();
  const fs::path oldFolder = folder / "DappleDash";
  {
    PreferenceStore old;
    ASSERT_TRUE(old.Open(oldFolder));
    old.SetInt("coins", 1);
    ASSERT_TRUE(old.Save());
    old.SetInt("coins", 2);
    ASSERT_TRUE(old.Save());
  }
  std::string error;
  ASSERT_TRUE(ProfileFile::MoveFromOldFolder(oldFolder, newFolder, "profile.json", error)) << error;
  EXPECT_FALSE(fs::exists(oldFolder));
  EXPECT_TRUE(fs::exists(newFolder / "profile.json.bak"));
  PreferenceStore moved;
  ASSERT_TRUE(moved.Open(newFolder));
  EXPECT_EQ(moved.GetInt("coins"), 2);

  // A profile in the old folder again (a second copy of the game) is not moved over the current one.
  fs::create_directories(oldFolder);
  WriteFile(oldFolder / "profile.json", "other");
  ASSERT_TRUE(ProfileFile::MoveFromOldFolder(oldFolder, newFolder, "profile.json", error));
  EXPECT_EQ(ReadFile(oldFolder / "profile.json"), "other");
  PreferenceStore again;
  ASSERT_TRUE(again.Open(newFolder));
  EXPECT_EQ(again.GetInt("coins"), 2);
}

}  // namespace
}  // namespace engine
