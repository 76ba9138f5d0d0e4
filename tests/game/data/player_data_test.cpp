#include <gtest/gtest.h>

#include <filesystem>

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
  EXPECT_EQ(PreferenceStore::Main().GetString("cubeOwnership"), R"({"android":true,"cat":true})");
  PlayerData* again = Reload();
  EXPECT_TRUE(again->HasCube("cat"));
  EXPECT_EQ(again->ownedCount(), 2);
}

TEST_F(PlayerDataTest, MalformedOwnershipGivesTheDefaultCubeOnly) {
  for (const char* text : {"not json", "[1,2]", R"({"cat":"yes"})", ""}) {
    PreferenceStore::Main().SetString("cubeOwnership", text);
    PlayerData* p = Reload();
    EXPECT_EQ(p->ownedCount(), 1) << text;
    EXPECT_TRUE(p->HasCube("android")) << text;
  }
}

TEST_F(PlayerDataTest, PricesAndClamps) {
  const struct { int count, price; } cases[] = {{0, 20}, {1, 60}, {4, 600}, {5, 1200}, {9, 1200}};
  for (const auto& c : cases) {
    data->freeCubeCount.set(c.count);
    EXPECT_EQ(data->freeCubePrice(), c.price) << c.count;
  }
  data->setAdScore(-3);
  EXPECT_EQ(PreferenceStore::Main().GetInt("adScore", 99), 0);
  PreferenceStore::Main().SetInt("sound", 2);
  EXPECT_FALSE(Reload()->sound());  // anything but 1 is off
}

TEST_F(PlayerDataTest, SessionResultsAndWriteThrough) {
  data->highestScore.set(20);
  GameSession session;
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

}  // namespace
