// The map's grid: building the first stages, the cell lookup, the difficulty
// chain, the new-player and event rules, and the start fixtures.
#include <algorithm>
#include <set>

#include "game/core/global.h"
#include "game/map/map_data.h"
#include "map_fixture.h"

namespace map_test {
namespace {

bool InList(const Stage* stage, const std::vector<Stage>& list) {
  return std::any_of(list.begin(), list.end(), [stage](const Stage& s) { return &s == stage; });
}

const std::vector<Stage>* GroupOf(int difficulty) {
  switch (difficulty) {
    case 1: return &MapData::easyStage();
    case 2: return &MapData::mediumStage();
    case 3: return &MapData::hardStage();
    default: return nullptr;
  }
}

using MapGridTest = MapFixture;

TEST_F(MapGridTest, InitLaysPaddingStartingEasyAndAFourthStage) {
  for (int games : {0, 8}) {
    SetEffectiveGames(games);
    std::set<int> fronts;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
      random.Seed(seed);
      Map* m = MakeMap();
      EXPECT_EQ(m->mapStage.size(), 4u);
      EXPECT_EQ(Map::generatedStageCount, 4);
      EXPECT_EQ(m->mapStage[0], &MapData::paddingStage());
      EXPECT_EQ(m->mapStage[1], &MapData::startingStage());
      EXPECT_TRUE(InList(m->mapStage[2], MapData::easyStage()));
      // A new player's fourth stage is easy too; otherwise it is medium.
      EXPECT_TRUE(InList(m->mapStage[3], games == 0 ? MapData::easyStage() : MapData::mediumStage()));
      EXPECT_EQ(m->mapFrontEdgeY, 26 + 10 + 30 + m->mapStage[3]->length);
      fronts.insert(m->mapFrontEdgeY);
      m->Clear();
      Destroy(m->gameObject());
      Frame();
    }
    if (games == 0) {
      EXPECT_EQ(fronts, std::set<int>({96}));
    } else {
      EXPECT_EQ(fronts, std::set<int>({81, 91, 96}));
    }
  }
}

TEST_F(MapGridTest, IndexerWrapsColumnsAndRowsAndReadsWaterBelowRowZero) {
  Map& m = *MakeMap();
  EXPECT_EQ(&m[IntVec2(-1, 40)], &m[IntVec2(11, 40)]);
  EXPECT_EQ(&m[IntVec2(13, 40)], &m[IntVec2(1, 40)]);
  EXPECT_EQ(&m[IntVec2(3, 40 + 240)], &m[IntVec2(3, 40)]);
  // Every row below 0 is the one shared water cell.
  EXPECT_EQ(m.At(IntVec2(5, -1)), Map::edgeCell);
  EXPECT_EQ(m.At(IntVec2(-7, -500)), Map::edgeCell);
  EXPECT_EQ(m[IntVec2(5, -1)].tileType, TileType::HOLE);
  // The grid holds the very cells the generators made: a change is seen by every holder.
  m[IntVec2(4, 50)].tileType = TileType::KEY;
  EXPECT_EQ(m.At(IntVec2(16, 50))->tileType, TileType::KEY);
}

TEST_F(MapGridTest, RowsNotYetGeneratedReadAsWaterNeverAsAnEmptyCell) {
  Map& before = *MakeMap(false);
  // No grid yet.
  EXPECT_NE(before.At(IntVec2(0, 10)), nullptr);
  EXPECT_EQ(before[IntVec2(0, 10)].tileType, TileType::HOLE);

  Map& m = *MakeMap();
  const int unborn = m.mapFrontEdgeY + 10;  // the ring beyond the front is still empty
  ASSERT_LT(unborn, 2 * Map::mapBlockLength);
  ASSERT_NE(m.At(IntVec2(0, unborn)), nullptr);
  EXPECT_EQ(m[IntVec2(0, unborn)].tileType, TileType::HOLE);
  // A write there does not stick, and does not reach the shared water below row 0.
  m[IntVec2(0, unborn)].tileType = TileType::TREE;
  EXPECT_EQ(m[IntVec2(0, unborn)].tileType, TileType::HOLE);
  EXPECT_EQ(Map::edgeCell->tileType, TileType::HOLE);
}

TEST_F(MapGridTest, DifficultyChain) {
  struct Row {
    int seed;
    int next;
  };
  for (const Row& row : {Row{-2, -1}, Row{-1, 0}, Row{0, 1}, Row{1, 2}, Row{4, 4}, Row{-3, -3}, Row{7, 7}}) {
    EXPECT_EQ(Map::NextStageDifficulty(row.seed), row.next) << "seed " << row.seed;
  }
  // Medium stays medium 30 % of the time; hard turns medium 70 % of the time.
  struct Split {
    int seed;
    float mediumShare;
  };
  for (const Split& split : {Split{2, 0.3f}, Split{3, 0.7f}}) {
    int medium = 0;
    const int draws = 20000;
    for (int i = 0; i < draws; ++i) {
      const int next = Map::NextStageDifficulty(split.seed);
      ASSERT_TRUE(next == 2 || next == 3);
      medium += next == 2;
    }
    EXPECT_NEAR(static_cast<float>(medium) / draws, split.mediumShare, 0.015f) << "seed " << split.seed;
  }
}

// Generations 2 to 6 of a player with at most 7 effective games are easy
// whatever the chain says; the chain itself runs on as if nothing happened.
TEST_F(MapGridTest, NewPlayerGetsEasyStagesUpToTheSeventhGeneration) {
  for (int games : {7, 8}) {
    SetEffectiveGames(games);
    for (uint64_t seed = 1; seed <= 20; ++seed) {
      random.Seed(seed);
      Map* m = MakeMap();
      std::vector<int> chain{-1, 0, 1, 2};  // the chain's values of the four Init stages
      for (int i = 4; i < 14; ++i) {
        m->ExpandMapOneStage();
        chain.push_back(m->mapFrontStageDifficulty);
      }
      for (size_t g = 2; g < chain.size(); ++g) {
        const bool forcedEasy = games <= 7 && g <= 6;
        const std::vector<Stage>* group = forcedEasy ? &MapData::easyStage() : GroupOf(chain[g]);
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(InList(m->mapStage[g], *group))
            << "games " << games << " seed " << seed << " generation " << g << ": " << m->mapStage[g]->name;
      }
      m->Clear();
      Destroy(m->gameObject());
      Frame();
    }
  }
}

TEST_F(MapGridTest, SpecialEventsAreLoggedAsSkippedUpToEightGames) {
  const std::string line = "Not enough games played, skipping special level event: ";
  struct Case {
    int games;
    bool skipped;
  };
  for (const Case& c : {Case{8, true}, Case{9, false}}) {
    SetEffectiveGames(c.games);
    MakeMap(false);
    LogCapture log;
    log.Clear();
    std::set<std::string> laid;
    // Past the new-player window, so hard stages come as drawn.
    Map::generatedStageCount = 10;
    for (int i = 0; i < 400; ++i) laid.insert(map->GenerateNextStage(3, nullptr)->name);
    ASSERT_TRUE(laid.count("rainny_swamp") && laid.count("bunny_king_land")) << "both event stages are drawn";
    EXPECT_EQ(log.Contains(line + "FrogRain"), c.skipped);
    EXPECT_EQ(log.Contains(line + "BunnyGiant"), c.skipped);
    // The stage keeps its event; only its start is skipped.
    EXPECT_EQ(MapData::FindStage("rainny_swamp")->randomEvent, StageEvent::FrogRain);
    EXPECT_EQ(MapData::FindStage("bunny_king_land")->randomEvent, StageEvent::BunnyGiant);
    Destroy(map->gameObject());
    Frame();
  }
}

TEST_F(MapGridTest, TheSameStageObjectNeverComesTwiceInARow) {
  for (int games : {0, 20}) {
    SetEffectiveGames(games);
    random.Seed(static_cast<uint64_t>(games) + 5);
    Map* m = MakeMap();
    for (int i = 0; i < 300; ++i) m->ExpandMapOneStage();
    for (size_t i = 1; i < m->mapStage.size(); ++i) {
      ASSERT_NE(m->mapStage[i], m->mapStage[i - 1]) << "generation " << i << ": " << m->mapStage[i]->name;
    }
    m->Clear();
    Destroy(m->gameObject());
    Frame();
  }
}

TEST_F(MapGridTest, StageIndexOfARow) {
  Map& m = *MakeMap();
  struct Row {
    int y;
    int index;
  };
  const int front = m.mapFrontEdgeY;
  for (const Row& row : {Row{0, 0}, Row{25, 0}, Row{26, 1}, Row{35, 1}, Row{36, 2}, Row{65, 2}, Row{66, 3},
                         Row{front - 1, 3}, Row{front, -1}, Row{front + 500, -1}}) {
    EXPECT_EQ(m.GetStageIndex(row.y), row.index) << "row " << row.y;
  }
}

TEST_F(MapGridTest, StartFixturesInEveryRun) {
  const IntVec2 s = Global::startPos;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    random.Seed(seed);
    Map& m = *MakeMap();
    for (int i = 0; i < 4; ++i) ASSERT_EQ(m[IntVec2(s.x, s.y + i)].tileType, TileType::FLOOR) << "seed " << seed;
    EXPECT_EQ(m[IntVec2(s.x + 1, s.y + 4)].tileType, TileType::FLOWER);
    EXPECT_EQ(m[IntVec2(s.x + 2, s.y + 4)].tileType, TileType::TRUNK);
    EXPECT_EQ(m[IntVec2(11, s.y + 4)].tileType, TileType::TRUNK);
    EXPECT_EQ(m[IntVec2(-1, s.y + 4)].tileType, TileType::TRUNK);  // the same cell, seen from the left
    m.Clear();
    Destroy(m.gameObject());
    Frame();
  }
}

TEST_F(MapGridTest, InitSubscribesToFallsOnce) {
  Map* m = MakeMap();
  EXPECT_EQ(GameEventManager::Inst()->SubscriberCount(GE::StartingFalling), 1u);
  m->Clear();
  m->Init();
  EXPECT_EQ(GameEventManager::Inst()->SubscriberCount(GE::StartingFalling), 1u);
  // The callback reads the cell; an event without one is refused with a warning.
  LogCapture log;
  GameEventManager::Inst()->Dispatch(GE::StartingFalling, EventArgs{{"p", IntVec2(3, 41)}});
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
  GameEventManager::Inst()->Dispatch(GE::StartingFalling, EventArgs{});
  EXPECT_TRUE(log.Contains("without its cell"));
  // A destroyed map leaves the bus.
  Destroy(m->gameObject());
  Frame();
  EXPECT_EQ(GameEventManager::Inst()->SubscriberCount(GE::StartingFalling), 0u);
}

}  // namespace
}  // namespace map_test
