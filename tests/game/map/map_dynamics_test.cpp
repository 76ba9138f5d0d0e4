// The map's per-frame life: growth ahead of the leader, the collapse line
// behind it, the sea planes, stage changes with friend offers and events
// (frog rain, bunny king), the bee and snake timers to the frame, and the
// cell tests behind spawning.
#include <cmath>
#include <set>

#include "game/data/player_data.h"
#include "game/map/frequency_levels.h"
#include "game/map/map_data.h"
#include "game/map/map_pool_manager.h"
#include "living_map_fixture.h"

namespace map_test {
namespace {

// Runs a map frame by frame around a leader and checks what each frame changes: rows added ahead,
// the collapse line, the sea planes, stage events and spawned actors. Many tests build a map,
// either with MakeMap or from hand-made flat stages, place a leader, advance with Tick or TickFor,
// and then read the map's fields or the pooled objects. The timer tests instead call one spawn
// update directly after Time::BeginFrame, so no other system disturbs the count. The cell tests
// write tileType by hand and query the map. Stages are passed by pointer and currentStage is
// compared with their addresses, so they must outlive the map's use of them.
class MapDynamicsTest : public LivingMapFixture {
 protected:
  // The frame on which a timer that adds `dt` each frame first exceeds `interval`,
  // counted the way the map counts (32-bit floats), and the timer's value after.
  static int FramesToExceed(float interval, float dt, float start, float* after) {
    // Adds step by step instead of multiplying, because float rounding builds up and can shift the
    // crossing by a frame. The comparison is strict: interval 1, dt 0.25 and start 0 give 5 frames
    // and leave 1.25 in `after`. `dt` must be positive or the loop never ends.
    float t = start;
    int frames = 0;
    do {
      t += dt;
      ++frames;
    } while (!(t > interval));
    *after = t;
    return frames;
  }

  // Makes a bare object at the scene's root. The map knows nothing of it until the caller assigns
  // it to sea1 or sea2.
  GameObject* MakeSea(const std::string& name, const Vec3& at) {
    GameObject* sea = GameObject::Create(scene, name);
    sea->transform().SetPosition(at);
    return sea;
  }
};

// --- Growth -------------------------------------------------------------------------

TEST_F(MapDynamicsTest, AStageIsAddedOnlyWhenFewerThanThirtyRowsRemainAhead) {
  MakeMap();
  MakeLeader(Global::startPos);
  // Read before the first frame, so the later comparisons show growth caused by the frames alone.
  const int front = map->mapFrontEdgeY;
  const size_t stages = map->mapStage.size();
  PlaceLeader(IntVec2(0, front - 30));
  Tick();
  EXPECT_EQ(map->mapStage.size(), stages) << "30 rows ahead is enough";
  // One row further leaves 29 rows ahead, the first distance that calls for growth. Exactly one
  // stage may be added in that frame.
  PlaceLeader(IntVec2(0, front - 29));
  Tick();
  EXPECT_EQ(map->mapStage.size(), stages + 1);
  EXPECT_GT(map->mapFrontEdgeY, front);
}

TEST_F(MapDynamicsTest, AMovingLeaderAlwaysHasThirtyRowsAheadAfterItsFrame) {
  MakeMap();
  MakeLeader(Global::startPos);
  // Carried over nail boards and water without reacting to them.
  leader->SetEnabled(false);
  for (int row = Global::startPos.y; row < Global::startPos.y + 400; ++row) {
    PlaceLeader(IntVec2(0, row));
    for (int f = 0; f < 15; ++f) {
      // Checked after every frame, including the first one after each step, so growth has to
      // happen in the same frame in which the leader moved.
      Tick();
      ASSERT_GE(map->mapFrontEdgeY - row, 30) << "row " << row;
    }
  }
  // The ring never ran over rows the run still looks at.
  EXPECT_LE(map->mapFrontEdgeY - (Global::startPos.y + 400), 30 + 50);
}

TEST_F(MapDynamicsTest, WithoutALeaderTheMapStandsStill) {
  MakeMap();
  const int front = map->mapFrontEdgeY;
  const float line = map->edgeLine;
  // A running collapse line would move four rows in this time, far more than any rounding could
  // hide.
  TickFor(2.0);
  EXPECT_EQ(map->mapFrontEdgeY, front);
  EXPECT_EQ(map->edgeLine, line);
  EXPECT_EQ(map->currentStage, nullptr);
  // A leader whose object is being destroyed counts as none.
  MakeLeader(Global::startPos);
  // The test does not clear the controller's leader itself, so the map must notice the state of
  // the leader's object.
  Destroy(leader->gameObject());
  Tick();
  EXPECT_EQ(map->currentStage, nullptr);
}

// --- Collapse line and window ---------------------------------------------------------

TEST_F(MapDynamicsTest, TheCollapseLineReachesAnIdleLeaderAndItsCellSinks) {
  MakeMap();
  MakeLeader(Global::startPos, /*controlStarted=*/true);
  const IntVec2 cell = Global::startPos;
  // Two rows a second from 7 behind: the line passes the leader's row by a
  // whole row after 4 s, and the row then sinks within 2.5 s.
  TickFor(3.9);
  // 23 + 7.8 = 30.8: the line is beyond the leader's row 30 but not yet by a whole row, so the row
  // must still be in the window. At two rows a second, the tolerance of 0.05 covers a timing error
  // of 0.025 s.
  EXPECT_NEAR(map->edgeLine, 23.0f + 2.0f * 3.9f, 0.05f);
  EXPECT_NE((*map)[cell].tileType, TileType::HOLE);
  EXPECT_FALSE(leader->IsFallingOrDead());
  EXPECT_TRUE(map->activeVisibleRect.ContainsPoint(cell));
  TickFor(0.2);
  EXPECT_FALSE(map->activeVisibleRect.ContainsPoint(cell)) << "the row left the window";
  // The line now stands near 31.2. The window's lower edge counts from the leader's row, so it is
  // 31 - 30 = 1, which puts the leader just outside.
  EXPECT_EQ(map->visibleRectMin.y, 1);
  TickFor(2.5);
  EXPECT_EQ((*map)[cell].tileType, TileType::HOLE);
  EXPECT_TRUE(leader->IsFalling()) << "the leader reacted to its sunken cell";
}

TEST_F(MapDynamicsTest, AHaltedGroupIsNotChasedAndTheLineNeverLagsMoreThanSevenRows) {
  MakeMap();
  MakeLeader(Global::startPos, /*controlStarted=*/false);
  // With control started the line would have moved 20 rows in this time. The flag alone holds it
  // back.
  TickFor(10.0);
  EXPECT_FLOAT_EQ(map->edgeLine, 23.0f);
  // Relative to the leader's row: 23 - 30 = -7.
  EXPECT_EQ(map->visibleRectMin.y, -7);
  EXPECT_NE((*map)[Global::startPos].tileType, TileType::HOLE);

  // Far ahead, the line catches up to 7 rows behind in one frame.
  controller->controlStarted = true;
  PlaceLeader(Global::startPos + IntVec2(0, 20));
  // The leader jumps 20 rows instead of walking them, so the window is moved to its new cell by
  // hand before the frame runs.
  map->ShowMapAt(Global::startPos + IntVec2(0, 20));
  Tick();
  // 30 + 20 - 7 = 43. At two rows a second the line would need ten seconds to get there from 23,
  // so this value proves the jump.
  EXPECT_FLOAT_EQ(map->edgeLine, static_cast<float>(Global::startPos.y + 20 - 7));
  EXPECT_EQ(map->visibleRectMin.y, -7);
}

TEST_F(MapDynamicsTest, TheStagesRollFactorReachesTheController) {
  const Stage slow = FlatStage("slow", 100, 0, 0, 0, StageEvent::None, 1.25f);
  MakeFlatMap({&slow});
  MakeLeader(Global::startPos);
  // Starts from a value other than the stage's 1.25, so the check can only pass if the frame wrote
  // it.
  controller->stageRollFactor = 1.0f;
  Tick();
  EXPECT_FLOAT_EQ(controller->stageRollFactor, 1.25f);
}

// --- Sea ---------------------------------------------------------------------------------

TEST_F(MapDynamicsTest, TheSeaPlanesLeapfrogEveryThousandRows) {
  MakeMap();
  map->sea1 = MakeSea("sea1", Vec3(0, -0.4f, 0));
  // Both planes start at z 0, so the first entry of the table also shows the map moving sea2 1000
  // rows beyond sea1.
  map->sea2 = MakeSea("sea2", Vec3(0, -0.4f, 0));
  MakeLeader(Global::startPos);
  struct Row {
    int leaderRow;
    float sea1z;
    float sea2z;
  };
  // Each plane moves 2000 rows at a time, so the two alternate: at row 1000 sea1 goes from 0 to
  // 2000, at row 2000 sea2 goes from 1000 to 3000. Rows 999 and 1999 are the last ones before a
  // move. The step from 2000 to 3500 shows that passing row 3000 without stopping on it still
  // moves sea1 to 4000.
  for (const Row& row : {Row{30, 0, 1000}, Row{999, 0, 1000}, Row{1000, 2000, 1000}, Row{1999, 2000, 1000},
                         Row{2000, 2000, 3000}, Row{3500, 4000, 3000}}) {
    PlaceLeader(IntVec2(0, row.leaderRow));
    Tick();
    EXPECT_FLOAT_EQ(map->sea1->transform().position().z, row.sea1z) << row.leaderRow;
    EXPECT_FLOAT_EQ(map->sea2->transform().position().z, row.sea2z) << row.leaderRow;
    EXPECT_FLOAT_EQ(map->sea2->transform().position().y, -0.4f);
  }
}

// --- Stage changes --------------------------------------------------------------------------

TEST_F(MapDynamicsTest, EnteringAStageOffersAFriendAheadWhenItsChanceAllows) {
  // friendProb 2 beats any draw (at most 1.1); 0 never does.
  const Stage first = FlatStage("first", 40, 0, 0, 2.0f);
  const Stage none = FlatStage("none", 40, 0, 0, 0.0f);
  const Stage third = FlatStage("third", 200, 0, 0, 2.0f);
  MakeFlatMap({&first, &none, &third});
  MakeLeader(IntVec2(0, 10));

  // Collects the offered cubes among the map's direct children. The leader is left out in case it
  // hangs there too, and so are cubes already marked for destruction, which would otherwise
  // inflate the count.
  auto cubes = [&] {
    std::vector<Cube*> out;
    for (GameObject* child : map->gameObject()->children()) {
      Cube* c = child->GetComponent<Cube>();
      if (c && c != leader && !child->destroyRequested()) out.push_back(c);
    }
    return out;
  };

  Tick();
  ASSERT_EQ(map->currentStage, &first);
  std::vector<Cube*> offered = cubes();
  ASSERT_EQ(offered.size(), 1u);
  Cube* guest = offered[0];
  const Vec3 p = guest->transform().position();
  // The leader is on row 10 and the offer covers 15 to 17 rows ahead, so rows 25 to 27. The column
  // bounds below allow a starting column from -3 to 2 and a search of four columns to either side,
  // hence -7 to 6.
  EXPECT_GE(p.z, 10 + 15);
  EXPECT_LE(p.z, 10 + 17);
  EXPECT_GE(p.x, -3 - 4);
  EXPECT_LE(p.x, 2 + 4);
  EXPECT_FLOAT_EQ(p.y, 0.5f) << "lifted onto the ground";
  EXPECT_EQ(guest->map.Get(), map);
  EXPECT_NE(CubeSpec::Find(guest->spec.resId), nullptr) << "a catalog cube";
  EXPECT_NEAR(guest->transform().forward().z, -1.0f, 1e-4f) << "facing the player";
  GameObject* help = guest->gameObject()->Find("HelpMe");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->transform().localPosition(), Vec3(0, 1, 0));

  // Staying in the stage offers nothing more.
  Tick(30);
  EXPECT_EQ(cubes().size(), 1u);
  // A stage without a chance offers nothing.
  PlaceLeader(IntVec2(0, 50));
  // Each of the first two stages is 40 rows long, so row 50 lies in the second and row 90 in the
  // third.
  Tick();
  EXPECT_EQ(map->currentStage, &none);
  EXPECT_EQ(cubes().size(), 1u);
  PlaceLeader(IntVec2(0, 90));
  Tick();
  EXPECT_EQ(map->currentStage, &third);
  // The first guest is still there, so the third stage's offer makes two.
  EXPECT_EQ(cubes().size(), 2u);
}

TEST_F(MapDynamicsTest, NoFriendIsOfferedWithoutFloorAheadOrOnAStageOfTheSameName) {
  const Stage a = FlatStage("same", 40, 0, 0, 2.0f);
  const Stage b = FlatStage("same", 40, 0, 0, 2.0f);
  const Stage c = FlatStage("other", 200, 0, 0, 2.0f);
  MakeFlatMap({&a, &b, &c});
  MakeLeader(IntVec2(0, 10));
  Tick();
  // The first stage's offer is already included. The later checks compare the whole number of
  // children, so any other object hung directly on the map would show up as well.
  const size_t afterFirst = map->gameObject()->children().size();
  // The next stage has the same name: no change, no offer.
  PlaceLeader(IntVec2(0, 45));
  Tick();
  // Row 45 belongs to the second stage, yet the pointer still names the first: a stage change is
  // recognised by comparing names, so two neighbours with equal names count as one.
  EXPECT_EQ(map->currentStage, &a) << "noticed by name";
  EXPECT_EQ(map->gameObject()->children().size(), afterFirst);
  // Water 15 to 17 rows ahead: the offer finds no cell.
  for (int y = 80 + 15; y <= 80 + 17; ++y) {
    // A full block width is turned to water, because the search may start from different columns.
    // The stage's chance of 2 always allows an offer, so only the missing floor can prevent it.
    for (int x = 0; x < Map::mapBlockWidth; ++x) (*map)[IntVec2(x, y)].tileType = TileType::HOLE;
  }
  PlaceLeader(IntVec2(0, 80));
  Tick();
  EXPECT_EQ(map->currentStage, &c);
  EXPECT_EQ(map->gameObject()->children().size(), afterFirst);
}

// The frog rain and the bunny king wait for 9 effective games, as generation does.
struct EventCase {
  int games;
  bool starts;
};

// Keeps the map helpers of the base fixture and adds the parameter, so the same test body covers a
// player below the threshold and one on it.
class StageEventGate : public MapDynamicsTest, public ::testing::WithParamInterface<EventCase> {};

TEST_P(StageEventGate, FrogRainStartsOnlyForExperiencedPlayers) {
  SetEffectiveGames(GetParam().games);
  // The event's stage comes second. The first frame settles on this plain one, and the move to row
  // 45 then causes a real stage change.
  const Stage before = FlatStage("before", 40);
  const Stage rain = FlatStage("rain", 300, 0, 0, 0, StageEvent::FrogRain);
  MakeFlatMap({&before, &rain});
  MakeLeader(IntVec2(0, 10));
  Tick();
  PlaceLeader(IntVec2(0, 45));
  Tick();
  // The field is None whether the event began or was refused, so the weather checked next is what
  // tells the two apart.
  EXPECT_EQ(map->currentStageEvent, StageEvent::None) << "started or dropped in the frame it was noticed";
  EXPECT_EQ(weather->weather(), GetParam().starts ? WeatherSystem::Weather::Rainy : WeatherSystem::Weather::Sunny);
  TickFor(3.0);
  const size_t frogs = Pooled("frog").size();
  if (!GetParam().starts) {
    EXPECT_EQ(frogs, 0u);
    return;
  }
  // One frog every 0.3 to 0.5 s, the first at once.
  EXPECT_GE(frogs, 7u);
  // The first frog comes at once. Waits of 0.5 s over 3 s then give 1 + 6 = 7 frogs, and waits of
  // 0.3 s give 1 + 10 = 11.
  EXPECT_LE(frogs, 11u);
  for (GameObject* frog : Pooled("frog")) {
    const IntVec2 at = RoundToInt(frog->transform().position());
    EXPECT_GE(at.x, -5);
    EXPECT_LT(at.x, 5);
    EXPECT_GE(at.y, 45);
    EXPECT_LT(at.y, 45 + 16);
    const Vec3 f = frog->transform().forward();
    // Along an axis one component is 1 and the other 0, so the sum is 1. A diagonal direction
    // would give about 1.41.
    EXPECT_NEAR(std::abs(f.x) + std::abs(f.z), 1.0f, 1e-4f) << "an axis direction";
  }
  // 65 frogs in all, then the sun comes back.
  TickFor(32.0);  // 64 waits of at most 0.5 s and a frame
  // The 3 s already run count too: 35 s in all, against at most 32 s of waits. The 3 s to spare
  // absorb the extra frame that each of the 64 waits may take.
  EXPECT_EQ(Pooled("frog").size(), 65u);
  EXPECT_EQ(weather->weather(), WeatherSystem::Weather::Sunny);
}

TEST_P(StageEventGate, TheBunnyKingWaitsSixteenRowsAheadFacingTheLeader) {
  SetEffectiveGames(GetParam().games);
  const Stage before = FlatStage("before", 40);
  const Stage land = FlatStage("bunny_king_land", 300, 0, 0, 0, StageEvent::BunnyGiant);
  MakeFlatMap({&before, &land});
  MakeLeader(IntVec2(0, 10));
  Tick();
  // Column 3 instead of 0, so the position check below shows that the king takes the leader's
  // column and not the middle of the map.
  PlaceLeader(IntVec2(3, 45));
  Tick();
  GameObject* king = map->gameObject()->Find("bunny_king");
  if (!GetParam().starts) {
    EXPECT_EQ(king, nullptr);
    return;
  }
  ASSERT_NE(king, nullptr);
  EXPECT_EQ(king->transform().parent(), &map->transform());
  EXPECT_EQ(king->transform().position(), Vec3(3, 0, 45 + 16));
  EXPECT_NEAR(king->transform().forward().z, -1.0f, 1e-4f);
  // Only once per entry.
  Tick(10);
  size_t kings = 0;
  // Counts by name across all children, because a single successful Find could not reveal a second
  // king.
  for (GameObject* child : map->gameObject()->children()) kings += child->name() == "bunny_king" ? 1 : 0;
  EXPECT_EQ(kings, 1u);
}

// 8 and 9 are the two sides of the threshold, so an off-by-one in the comparison fails one of the
// two runs.
INSTANTIATE_TEST_SUITE_P(Games, StageEventGate, ::testing::Values(EventCase{8, false}, EventCase{9, true}),
                         [](const ::testing::TestParamInfo<EventCase>& param) { return "Games" + std::to_string(param.param.games); });

TEST_F(MapDynamicsTest, TheCataloguedRainySwampRainsForAnExperiencedPlayer) {
  SetEffectiveGames(20);
  const Stage* swamp = MapData::FindStage("rainny_swamp");
  ASSERT_NE(swamp, nullptr);
  // Gives the leader a plain stage to leave. The swamp then begins at row 40, and row 41 is inside
  // it.
  const Stage pad = FlatStage("pad", 40);
  MakeFlatMap({&pad, swamp});
  MakeLeader(IntVec2(0, 10));
  Tick();
  PlaceLeader(IntVec2(0, 41));
  Tick();
  EXPECT_EQ(weather->weather(), WeatherSystem::Weather::Rainy);
}

TEST_F(MapDynamicsTest, TheRainStopsWhenTheGroupHasNoLeader) {
  SetEffectiveGames(9);
  const Stage rain = FlatStage("rain", 300, 0, 0, 0, StageEvent::FrogRain);
  MakeFlatMap({&rain});
  MakeLeader(IntVec2(0, 10));
  Tick();
  EXPECT_EQ(weather->weather(), WeatherSystem::Weather::Rainy);
  TickFor(1.0);
  const size_t frogs = Pooled("frog").size();
  // Removes the leader in the middle of the rain. The frog count taken just before must not grow
  // afterwards, and the weather must turn back without the remaining frogs.
  controller->leaderCube = nullptr;
  TickFor(1.0);
  EXPECT_EQ(weather->weather(), WeatherSystem::Weather::Sunny);
  EXPECT_EQ(Pooled("frog").size(), frogs);
  // Fewer than 65 frogs proves that the rain was cut short and did not simply run out.
  EXPECT_LT(frogs, 65u);
}

// --- Spawn timers ------------------------------------------------------------------------------

TEST_F(MapDynamicsTest, BeesComeAfterExactlyTheStagesIntervalAndTheTimerRestarts) {
  // The map's timer is a 32-bit float, so the frame time is narrowed in the same way before the
  // expected frames are worked out.
  const float dt = static_cast<float>(kTick);
  for (float interval : {FREQ::LOTS, FREQ::MANY, FREQ::SOME, FREQ::FEW, FREQ::RARE}) {
    SCOPED_TRACE(interval);
    const Stage stage = FlatStage("bees", 200, interval);
    MakeFlatMap({&stage});
    float after = 0;
    const int first = FramesToExceed(interval, dt, 0, &after);
    // The timer restarts at 0, so every spawn takes the same number of frames.
    std::vector<int> spawnFrames;
    size_t seen = 0;
    // Ends on the very frame in which the third bee is due, so a late spawn leaves the list short
    // and an early one changes its numbers.
    for (int frame = 1; frame <= 3 * first; ++frame) {
      Time::BeginFrame(kTick);
      // Only the spawn step runs, with no leader and no scene update, so the timer moves once per
      // loop and the bees stay where they are put.
      map->UpdateBeeSpawn(stage, Global::startPos);
      if (Pooled("bee").size() != seen) {
        seen = Pooled("bee").size();
        spawnFrames.push_back(frame);
        EXPECT_EQ(map->beeTime, 0.0f);
        // Out of the way, so the next bee always finds room.
        for (GameObject* bee : Pooled("bee")) bee->transform().SetPosition(Vec3(500, 0, 500));
      }
    }
    EXPECT_EQ(spawnFrames, (std::vector<int>{first, 2 * first, 3 * first}));
    // Checks the expected count itself against real time: `first` frames must reach the interval
    // and one frame fewer must not pass it. The 1e-4 allows for float rounding on an exact hit.
    EXPECT_GT(static_cast<double>(first) * kTick, interval - 1e-4);
    EXPECT_LE(static_cast<double>(first - 1) * kTick, interval + 1e-4);
    // `seen` starts at 0 again for the next interval, so bees left over from this one would be
    // taken for a spawn on its first frame.
    map->Clear();
  }
}

TEST_F(MapDynamicsTest, SnakesKeepTheTimersRemainderToTheFrame) {
  // Quarter-second frames are exact in binary: a timer of exactly 1 is not
  // over the interval, so the first snake comes at 1.25 s; the 0.25 s left
  // over counts towards the next one, which comes a second later.
  const Stage stage = FlatStage("snakes", 200, 0, 1.0f);
  MakeFlatMap({&stage});
  std::vector<int> spawnFrames;
  size_t seen = 0;
  for (int frame = 1; frame <= 16; ++frame) {
    Time::BeginFrame(0.25);
    map->UpdateScorpionSpawn(Global::startPos.ToVector3(0.5f), stage);
    if (Pooled("snake").size() != seen) {
      seen = Pooled("snake").size();
      spawnFrames.push_back(frame);
      // Frees the spawn area. A snake refused because its cell is taken would leave a gap in the
      // recorded frames that has nothing to do with the timer.
      for (GameObject* snake : Pooled("snake")) snake->transform().SetPosition(Vec3(500, 0, 500));
    }
  }
  EXPECT_EQ(spawnFrames, (std::vector<int>{5, 9, 13})) << "at 1.25 s, 2.25 s and 3.25 s";
  // The timer stands exactly on the interval after frame 16, and the strict comparison still holds
  // the fourth snake back.
  EXPECT_FLOAT_EQ(map->scorpionTime, 1.0f) << "three frames after the last spawn: 0.25 + 3 x 0.25";

  // At 1/60 s the remainder carries over the same way.
  map->Clear();
  // Rebuilt after Clear, so neither the timer's 1.0 nor the earlier snakes reach the second count.
  MakeFlatMap({&stage});
  const float dt = static_cast<float>(kTick);
  std::vector<int> expected;
  float t = 0;
  for (int frame = 1; frame <= 240; ++frame) {
    t += dt;
    // Keeps what is left over after each spawn, unlike the bee timer, so the gaps between spawns
    // need not all be equal. One subtraction per frame is enough, because a frame is far shorter
    // than the interval.
    if (t > 1.0f) {
      t -= 1.0f;
      expected.push_back(frame);
    }
  }
  spawnFrames.clear();
  seen = 0;
  for (int frame = 1; frame <= 240; ++frame) {
    Time::BeginFrame(kTick);
    map->UpdateScorpionSpawn(Global::startPos.ToVector3(0.5f), stage);
    if (Pooled("snake").size() != seen) {
      seen = Pooled("snake").size();
      spawnFrames.push_back(frame);
      for (GameObject* snake : Pooled("snake")) snake->transform().SetPosition(Vec3(500, 0, 500));
    }
  }
  EXPECT_EQ(spawnFrames, expected);
}

TEST_F(MapDynamicsTest, StagesWithoutIntervalsSpawnNothingAndTheirTimersStayStill) {
  // The intervals are left at their default here, which must mean "never" and not "every frame".
  // The timers must not gather time meanwhile either, or the next stage with an interval could
  // spawn too early.
  const Stage calm = FlatStage("calm", 200);
  MakeFlatMap({&calm});
  MakeLeader(Global::startPos);
  TickFor(10.0);
  EXPECT_TRUE(Pooled("bee").empty());
  EXPECT_TRUE(Pooled("snake").empty());
  EXPECT_EQ(map->beeTime, 0.0f);
  EXPECT_EQ(map->scorpionTime, 0.0f);
}

TEST_F(MapDynamicsTest, BeesAndSnakesAppearWhereTheRulesPutThem) {
  const Stage busy = FlatStage("busy", 200, 0.25f, 0.25f);
  MakeFlatMap({&busy});
  MakeLeader(IntVec2(0, 40));
  map->ShowMapAt(IntVec2(0, 40));
  TickFor(20.0);
  // Without a leader the map stands still and the last snakes finish growing.
  controller->leaderCube = nullptr;
  TickFor(0.5);
  const std::vector<GameObject*> bees = Pooled("bee");
  const std::vector<GameObject*> snakes = Pooled("snake");
  // Five tries each; cells already taken turn some spawns away.
  ASSERT_GT(bees.size(), 20u);
  ASSERT_GT(snakes.size(), 20u);
  std::set<std::string> beeKinds;
  for (GameObject* bee : bees) {
    const Vec3 p = bee->transform().position();
    // The leader never leaves (0, 40), so this offset is the bee's place relative to it.
    const IntVec2 d = RoundToInt(p) - IntVec2(0, 40);
    const Vec3 f = bee->transform().forward();
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    // A bee's place tells its kind: 17 rows ahead is the front, and otherwise column 6 or -8 is a
    // side. Each kind must fly inwards, so the direction is checked together with the place.
    if (d.y == 17) {
      beeKinds.insert("front");
      EXPECT_GE(d.x, -4);
      EXPECT_LT(d.x, 4);
      EXPECT_NEAR(f.z, -1.0f, 1e-4f);
    } else if (d.x == 6) {
      beeKinds.insert("east side");
      EXPECT_NEAR(f.x, -1.0f, 1e-4f) << "flies West";
    } else {
      beeKinds.insert("west side");
      EXPECT_EQ(d.x, -8);
      EXPECT_NEAR(f.x, 1.0f, 1e-4f) << "flies East";
    }
    if (d.y != 17) {
      EXPECT_GE(d.y, 2);
      EXPECT_LT(d.y, 16);
    }
  }
  // The set keeps each name once, so this fails if any of the three kinds never appeared.
  EXPECT_EQ(beeKinds.size(), 3u);
  for (GameObject* snake : snakes) {
    const IntVec2 d = RoundToInt(snake->transform().position()) - IntVec2(0, 40);
    EXPECT_GE(d.y, 3);
    EXPECT_LT(d.y, 14);
    EXPECT_TRUE(std::abs(d.x) == 2 || std::abs(d.x) == 3) << d.x;
    const Vec3 f = snake->transform().forward();
    // The sign of the column matters: only the offset (3, 3) turns the snake sideways, while one
    // at (-3, 3) is expected to face the player like the rest.
    if (d.y == 3 && d.x == 3) {
      EXPECT_NEAR(f.x, -1.0f, 1e-4f) << "level with the leader's diagonal: faces its column";
    } else {
      EXPECT_NEAR(f.z, -1.0f, 1e-4f) << "faces the player";
    }
  }
  // The tails moved under the map and grew with their snakes.
  size_t tails = 0;
  for (GameObject* child : map->gameObject()->children()) {
    // Tails are siblings of their snakes under the map, not children of them, so they are found by
    // name and matched by number only.
    if (child->name() != "snake_tail") continue;
    ++tails;
    EXPECT_EQ(child->transform().localScale(), Vec3(1));
  }
  EXPECT_EQ(tails, snakes.size());
}

// --- Cells for spawning ---------------------------------------------------------------------------

TEST_F(MapDynamicsTest, IsHollowAtIsWaterOrLeafWithoutACorpse) {
  const Stage flat = FlatStage("flat", 200);
  MakeFlatMap({&flat});
  GameObject* corpse = GameObject::Create(scene, "corpse", &map->transform());
  const std::vector<TileType> kinds{TileType::HOLE, TileType::FLOOR, TileType::FLOWER, TileType::TREE, TileType::TRUNK,
                                    TileType::NAIL_BOARD, TileType::NAIL_BOARD_CRUSHED, TileType::UNSTABLE_FLOOR,
                                    TileType::UNSTABLE_FLOOR_SHAKING, TileType::LOTUS_LEAF, TileType::FLOAT_LOG,
                                    TileType::SHOOTER_FLOWER, TileType::BOOSTER_AXE, TileType::BOOSTER_LOG,
                                    TileType::CHEST, TileType::KEY};
  int x = 0;
  for (TileType kind : kinds) {
    for (bool withCorpse : {false, true}) {
      // Twelve kinds share a pair of rows, the even row without a corpse and the odd row with one.
      // The first kind uses (0, 60) and (0, 61), and the thirteenth starts again at (0, 62) and
      // (0, 63).
      const IntVec2 p(x % 12, 60 + 2 * (x / 12) + (withCorpse ? 1 : 0));
      (*map)[p].tileType = kind;
      if (withCorpse) {
        corpse->transform().SetPosition(p.ToVector3(-0.5f));
        map->AddFloatingCorpse(corpse);
      }
      // A floating log is left out on purpose: of the kinds listed, only open water and a leaf
      // count as hollow, and a corpse makes either of them solid.
      const bool water = kind == TileType::HOLE || kind == TileType::LOTUS_LEAF;
      EXPECT_EQ(map->IsHollowAt(p), water && !withCorpse) << ToString(kind) << (withCorpse ? " with corpse" : "");
    }
    ++x;
  }
  EXPECT_TRUE(map->IsHollowAt(IntVec2(0, -1))) << "below the map";
  EXPECT_TRUE(map->HasCorpseAt(RoundToInt(corpse->transform().position())));
}

struct SpawnCase {
  // Becomes the test's name suffix, so it must be unique in the table and hold only characters
  // that GoogleTest accepts in names.
  const char* what;
  TileType cell;
  int actorType;  // -1: nothing stands there
  bool corpse;
  bool valid;
};

class SpawnPointTable : public MapDynamicsTest, public ::testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnPointTable, OnlyGroundWithNothingSolidOnIt) {
  const SpawnCase& c = GetParam();
  const Stage flat = FlatStage("flat", 200);
  MakeFlatMap({&flat});
  const IntVec2 p(4, 50);
  (*map)[p].tileType = c.cell;
  if (c.corpse) {
    GameObject* corpse = GameObject::Create(scene, "corpse", &map->transform());
    corpse->transform().SetPosition(p.ToVector3(-0.5f));
    map->AddFloatingCorpse(corpse);
  }
  // A ground tile under everything, as in the window.
  GameObject* ground = GameObject::Create(scene, "ground", &map->transform());
  ground->transform().SetPosition(p.ToVector3(0));
  // The ground has a trigger box but no Actor, so a spawn check that rejected every collider would
  // wrongly fail the empty cell.
  ground->AddComponent<BoxCollider>()->SetIsTrigger(true);
  if (c.actorType >= 0) {
    GameObject* thing = GameObject::Create(scene, "thing", &ground->transform());
    thing->transform().SetPosition(p.ToVector3(0.5f));
    thing->AddComponent<BoxCollider>()->SetIsTrigger(true);
    // The table holds plain integers so that -1 can mean "no actor"; the cast is reached only for
    // values from 0 up.
    thing->AddComponent<Actor>()->actorType = static_cast<ActorType>(c.actorType);
  }
  EXPECT_EQ(map->IsValidSpawnPoint(p.ToVector3(0)), c.valid);
  // Shows that the verdict covers one cell only: neither the tile kind nor the actor's box may
  // spill over to the next column.
  EXPECT_TRUE(map->IsValidSpawnPoint((p + IntVec2(1, 0)).ToVector3(0))) << "the neighbour is free";
}

INSTANTIATE_TEST_SUITE_P(
    Cells, SpawnPointTable,
    ::testing::Values(SpawnCase{"Empty", TileType::FLOOR, -1, false, true},
                      SpawnCase{"Hole", TileType::HOLE, -1, false, false},
                      SpawnCase{"Leaf", TileType::LOTUS_LEAF, -1, false, false},
                      SpawnCase{"LeafWithCorpse", TileType::LOTUS_LEAF, -1, true, true},
                      SpawnCase{"FloatLog", TileType::FLOAT_LOG, -1, false, true},
                      SpawnCase{"Cube", TileType::FLOOR, 1, false, false},
                      SpawnCase{"Bee", TileType::FLOOR, 2, false, false},
                      SpawnCase{"Snake", TileType::FLOOR, 3, false, false},
                      SpawnCase{"Scorpion", TileType::FLOOR, 4, false, true},
                      SpawnCase{"Frog", TileType::FLOOR, 5, false, false},
                      SpawnCase{"ShooterFlower", TileType::SHOOTER_FLOWER, 6, false, false},
                      SpawnCase{"Bullet", TileType::FLOOR, 7, false, true},
                      SpawnCase{"Trunk", TileType::TRUNK, 9, false, false},
                      SpawnCase{"Tree", TileType::TREE, 10, false, false},
                      SpawnCase{"NailBoard", TileType::NAIL_BOARD, 11, false, false},
                      SpawnCase{"Key", TileType::KEY, 12, false, true},
                      SpawnCase{"Booster", TileType::BOOSTER_AXE, 13, false, true},
                      SpawnCase{"Chest", TileType::CHEST, 14, false, false},
                      SpawnCase{"Flower", TileType::FLOWER, 15, false, true}),
    [](const ::testing::TestParamInfo<SpawnCase>& param) { return std::string(param.param.what); });

TEST_F(MapDynamicsTest, FriendSpawnPositionIsTheNearestRowThenTheLeftmostFloor) {
  const Stage flat = FlatStage("flat", 200);
  MakeFlatMap({&flat});
  const IntVec2 p(3, 60);
  struct Case {
    const char* what;
    std::vector<IntVec2> floors;  // offsets from p; every other cell nearby is water
    // An offset from p like `floors`, or empty when no cell may be found.
    std::optional<IntVec2> found;
  };
  const std::vector<Case> cases{
      {"none", {}, std::nullopt},
      {"far corner", {{4, 3}}, IntVec2(4, 3)},
      {"nearest row first", {{-4, 2}, {0, 1}}, IntVec2(0, 1)},
      {"leftmost in the row", {{-1, 2}, {-3, 2}, {2, 2}}, IntVec2(-3, 2)},
      {"its own row is not looked at", {{0, 0}}, std::nullopt},
      {"four rows ahead is too far", {{0, 4}}, std::nullopt},
      {"five columns aside is too far", {{5, 1}, {-5, 2}}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Clears the floors of the previous case. The area reaches one cell beyond the farthest offset
    // in the table on each side, so leftover ground cannot be found by mistake.
    for (int dy = -1; dy <= 5; ++dy) {
      for (int dx = -6; dx <= 6; ++dx) (*map)[p + IntVec2(dx, dy)].tileType = TileType::HOLE;
    }
    for (const IntVec2& d : c.floors) (*map)[p + d].tileType = TileType::FLOOR;
    const std::optional<IntVec2> found = map->FindFriendSpawnPosition(p);
    // Stops the test on a mismatch, because the lines below read both optionals once `found` has a
    // value.
    ASSERT_EQ(found.has_value(), c.found.has_value()) << c.what;
    if (found) {
      EXPECT_EQ(*found, p + *c.found) << c.what;
    }
  }
  // Other kinds are not ground for a waiting cube.
  (*map)[p + IntVec2(0, 1)].tileType = TileType::FLOWER;
  // The floors of the last case lie five columns aside, out of reach, so the flower is the only
  // candidate left and must be refused.
  EXPECT_FALSE(map->FindFriendSpawnPosition(p).has_value());
}

TEST_F(MapDynamicsTest, SpawnFriendCubeMakesAWaitingCubeWithItsSign) {
  const Stage flat = FlatStage("flat", 200);
  MakeFlatMap({&flat});
  const CubeSpec& cat = *CubeSpec::Find("cat");
  GameObject* o = map->SpawnFriendCube(cat, Vec3(2, 0.5f, 44));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->transform().parent(), &map->transform());
  EXPECT_EQ(o->transform().position(), Vec3(2, 0.5f, 44));
  Cube* cube = o->GetComponent<Cube>();
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->spec.resId, "cat");
  EXPECT_EQ(cube->maxHp, 2) << "initialised with its own skill (Quantum)";
  ASSERT_NE(o->Find("HelpMe"), nullptr);
  EXPECT_EQ(o->Find("HelpMe")->transform().parent(), &o->transform());
}

TEST_F(MapDynamicsTest, AFriendsSignComesFromItsPoolAndGoesBackToIt) {
  const Stage flat = FlatStage("flat", 200);
  MakeFlatMap({&flat});
  MapPoolManager* pools = MapPoolManager::Inst();
  // Puts one sign in the pool before any friend exists, so the first spawn has one to take and the
  // count can drop from 1 to 0.
  pools->PrewarmWaiting(Map::kHelpMePath, 1);
  ASSERT_EQ(pools->PooledCount(Map::kHelpMePath), 1u);
  const CubeSpec& cat = *CubeSpec::Find("cat");
  GameObject* first = map->SpawnFriendCube(cat, Vec3(2, 0.5f, 44));
  ASSERT_NE(first, nullptr);
  GameObject* sign = first->Find("HelpMe");
  ASSERT_NE(sign, nullptr);
  EXPECT_EQ(pools->PooledCount(Map::kHelpMePath), 0u) << "the waiting sign was taken";
  EXPECT_TRUE(sign->activeInHierarchy());
  // Heard: back into the pool, and the next friend shows the same sign where a new one would be.
  pools->PoolDestroy(sign);
  EXPECT_EQ(pools->PooledCount(Map::kHelpMePath), 1u);
  EXPECT_EQ(first->Find("HelpMe"), nullptr);
  GameObject* second = map->SpawnFriendCube(cat, Vec3(-2, 0.5f, 46));
  ASSERT_NE(second, nullptr);
  // Compares pointers, so an equal-looking new sign would not pass. Parent, local position and
  // active state are checked again because a reused object could keep its old ones.
  EXPECT_EQ(second->Find("HelpMe"), sign);
  EXPECT_EQ(sign->transform().parent(), &second->transform());
  EXPECT_EQ(sign->transform().localPosition(), Vec3(0, 1, 0));
  EXPECT_TRUE(sign->activeInHierarchy());
  // With none waiting, the next friend's sign is built and still counted as the pool's.
  GameObject* third = map->SpawnFriendCube(cat, Vec3(0, 0.5f, 48));
  ASSERT_NE(third, nullptr);
  ASSERT_NE(third->Find("HelpMe"), nullptr);
  // The second friend's reused sign and the third friend's new one are out. The first friend's was
  // given back, so it does not add a third.
  EXPECT_EQ(pools->LentCount(Map::kHelpMePath), 2u);
}

}  // namespace
}  // namespace map_test
