/*
 * Checks the player's profile together with the preference store that keeps it. The fixture opens
 * the main store on an empty temporary folder and takes the PlayerData instance from it. Tests
 * then change values through the profile and look at them from three sides: the profile itself,
 * the store's raw keys, and the files on disk read by a second store. Reload joins these by
 * saving, loading and building a new profile, after which pointers to the old one must not be
 * used.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/prefs/preference_store.h"
#include "engine/scene/scene.h"
#include "game/session/game_session.h"
#include "game/data/player_data.h"

using namespace engine;
using namespace dapple;

namespace {

class PlayerDataTest : public ::testing::Test {
 protected:
  // The folder carries the test's name, so tests do not share files, and leftovers of an aborted
  // run are removed first. The store is opened and emptied before Inst is called, so the profile
  // starts from defaults and not from values an earlier test left in the main store.
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("dd_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    PreferenceStore::Main().Open(folder);
    PreferenceStore::Main().DeleteAll();
    data = PlayerData::Inst();
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  // A profile object made afresh reads everything back from the store.
  PlayerData* Reload() {
    // Saving first keeps changes that are still only in memory, since Load reads the file again.
    // Clearing the scene drops the old profile, so Inst has to build one from the loaded values.
    PreferenceStore::Main().Save();
    PreferenceStore::Main().Load();
    scene.Clear();
    return PlayerData::Inst();
  }
  std::filesystem::path folder;
  Scene scene;
  PlayerData* data = nullptr;
};

TEST_F(PlayerDataTest, FreshProfileDefaults) {
  EXPECT_EQ(data->ownedCount(), 1);
  EXPECT_TRUE(data->HasCube("android"));
  EXPECT_FALSE(data->HasCube("cat"));
  EXPECT_EQ(data->activeCubeResId.val(), "android");
  EXPECT_EQ(data->cubeBeforeTrial.val(), "android");
  EXPECT_EQ(data->coinCount.val(), 0);
  EXPECT_EQ(data->useRandomColorScheme.val(), 1);
  EXPECT_EQ(data->lang(), 10);
  EXPECT_TRUE(data->sound());
  EXPECT_TRUE(data->music());
}

TEST_F(PlayerDataTest, OwnershipIsStoredAsCompactJsonInOrderOfAddition) {
  data->MarkCubeOwned("cat");
  // Reads the raw key before any reload, which shows that marking a cube writes the store at once.
  EXPECT_EQ(PreferenceStore::Main().GetString("cubeOwnership"), R"({"android":true,"cat":true})");
  PlayerData* again = Reload();
  EXPECT_TRUE(again->HasCube("cat"));
  EXPECT_EQ(again->ownedCount(), 2);
}

TEST_F(PlayerDataTest, MalformedOwnershipGivesTheDefaultCubeOnly) {
  // One case each for broken syntax, valid JSON that is no object, a value that is not a boolean,
  // and empty text. In the third, "yes" must not count as owning the cat, so the count stays at 1.
  for (const char* text : {"not json", "[1,2]", R"({"cat":"yes"})", ""}) {
    PreferenceStore::Main().SetString("cubeOwnership", text);
    PlayerData* p = Reload();
    EXPECT_EQ(p->ownedCount(), 1) << text;
    EXPECT_TRUE(p->HasCube("android")) << text;
  }
}

TEST_F(PlayerDataTest, PricesAndClamps) {
  // The price follows the number of free cubes already taken and stops rising at five: both 5 and
  // 9 give 1200.
  const struct { int count, price; } cases[] = {{0, 20}, {1, 60}, {4, 600}, {5, 1200}, {9, 1200}};
  for (const auto& c : cases) {
    data->freeCubeCount.set(c.count);
    EXPECT_EQ(data->freeCubePrice(), c.price) << c.count;
  }
  data->setAdScore(-3);
  // The fallback of 99 separates a stored zero from a key that was not written.
  EXPECT_EQ(PreferenceStore::Main().GetInt("adScore", 99), 0);
  PreferenceStore::Main().SetInt("sound", 2);
  EXPECT_FALSE(Reload()->sound());  // anything but 1 is off
}

TEST_F(PlayerDataTest, SessionResultsAndWriteThrough) {
  data->highestScore.set(20);
  GameSession session;
  // The scores 14 and 15 lie on either side of the limit for an effective game. Both count as
  // games, but neither lowers the best score of 20.
  session.score = 14;
  data->AddSessionResult(session);
  EXPECT_EQ(data->highestScore.val(), 20);
  EXPECT_EQ(data->gameCount.val(), 1);
  EXPECT_EQ(data->effectiveGameCount.val(), 0);
  session.score = 15;
  data->AddSessionResult(session);
  EXPECT_EQ(data->effectiveGameCount.val(), 1);
  session.score = 30;
  data->AddSessionResult(session);
  EXPECT_EQ(data->highestScore.val(), 30);
  // Every write is already on disk: a second store opened on the folder sees it.
  PreferenceStore other;
  other.Open(folder);
  EXPECT_EQ(other.GetInt("gameCount"), 3);
  EXPECT_EQ(other.GetInt("highest"), 30);
}

TEST_F(PlayerDataTest, CoinsSaturateInsteadOfWrapping) {
  struct Case {
    int balance, delta, expected;
  };
  const int kMax = std::numeric_limits<int>::max();
  // The sums must not be formed in plain int: kMax - 5 + 100 would overflow, and -kMax - 1 is the
  // lowest int, which has no positive counterpart. Results stop at kMax above and at 0 below, so 3
  // - 5 gives 0.
  const Case cases[] = {{10, 5, 15}, {kMax - 5, 100, kMax}, {kMax, kMax, kMax}, {3, -5, 0}, {0, -kMax - 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.delta));
    data->coinCount.set(c.balance);
    data->AddCoins(c.delta);
    EXPECT_EQ(data->coinCount.val(), c.expected);
    EXPECT_EQ(Reload()->coinCount.val(), c.expected);
    // Reload has cleared the scene that held the old profile, so the pointer is fetched again
    // before the next case uses it.
    data = PlayerData::Inst();
  }
}

TEST_F(PlayerDataTest, ARunsResultIsOneSave) {
  // These two values are saved before the run's result and form the state the backup must show: 10
  // and 4, against 30 and 5 afterwards.
  data->highestScore.set(10);
  data->gameCount.set(4);
  data->AddCoins(7, /*duringRun=*/true);  // coins of the run, not yet written
  GameSession session;
  session.score = 30;
  data->AddSessionResult(session);
  // The backup is the file as it was before the last save: with one save it
  // holds none of the run, never a best score without its game count.
  std::filesystem::create_directories(folder / "before");
  // Copied under the normal file name into a folder of its own, so that a second store can open
  // the backup like any profile.
  std::filesystem::copy_file(folder / "profile.json.bak", folder / "before" / "profile.json");
  PreferenceStore before;
  ASSERT_TRUE(before.Open(folder / "before"));
  EXPECT_EQ(before.GetInt("highest"), 10);
  EXPECT_EQ(before.GetInt("gameCount"), 4);
  PreferenceStore after;
  ASSERT_TRUE(after.Open(folder));
  EXPECT_EQ(after.GetInt("highest"), 30);
  EXPECT_EQ(after.GetInt("gameCount"), 5);
  EXPECT_EQ(after.GetInt("effectGameCount"), 1);
  EXPECT_EQ(after.GetInt("coinCount"), 7) << "the end of a run writes its coins too";
}

TEST_F(PlayerDataTest, APauseWritesTheRunsWaitingCoinsAtOnce) {
  // Coins added outside a run are written directly, so the file already holds 5 before the waiting
  // 7 are added.
  data->AddCoins(5);
  PreferenceStore onDisk;
  data->AddCoins(7, /*duringRun=*/true);
  // Makes sure the coins are still waiting; had they been saved already, the call below would
  // prove nothing.
  ASSERT_TRUE(PreferenceStore::Main().SavePending());
  data->SavePendingCoinsNow();
  EXPECT_FALSE(PreferenceStore::Main().SavePending());
  ASSERT_TRUE(onDisk.Open(folder));
  EXPECT_EQ(onDisk.GetInt("coinCount"), 12) << "written without waiting for the background save";

  // Nothing waiting: nothing is written (the file stays as it is).
  const auto written = std::filesystem::last_write_time(folder / "profile.json");
  data->SavePendingCoinsNow();
  EXPECT_EQ(std::filesystem::last_write_time(folder / "profile.json"), written);
}

}  // namespace
