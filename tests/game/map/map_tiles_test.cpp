// Tile objects and the visible window: the first window, moving it ahead and
// sideways, sinking rows, wrapped columns, tile kinds, Clear and the sink
// routine's care with objects that went away.
#include <map>
#include <set>

#include "game/actors/booster.h"
#include "game/actors/key.h"
#include "game/actors/lotus_leaf.h"
#include "game/actors/nail_board.h"
#include "game/actors/shooter_flower.h"
#include "game/core/global.h"
#include "game/map/prefab_root.h"
#include "map_fixture.h"

namespace map_test {
namespace {

// Moves the map's visible window about and checks which tile objects stand on which cells, and
// where each goes once it leaves. MakeMap lays the first window; a test then either shifts it with
// ShowMapAt and reads activeTiles, or makes a single tile with CreateTileFromCell on a cell ahead
// of the window. Tiles left behind sink in routines on the FuncRunner scheduler, so the tests step
// through delay, descent and rest with Frame and RunFor. Pool counts and the scheduler's count
// then show whether a tile was returned, destroyed or is still under way.
class MapTilesTest : public MapFixture {
 protected:
  // Compares by object identity: a cell whose tile was swapped for another of the same kind counts
  // as a change. Cells become pairs because std::map needs an ordered key.
  std::map<std::pair<int, int>, GameObject*> Snapshot() const {
    std::map<std::pair<int, int>, GameObject*> out;
    for (const auto& [k, ref] : map->activeTiles) out[{k.x, k.y}] = ref.Get();
    return out;
  }
  // Counts the waiting objects over all pools, not the lent ones, so an object taken or returned
  // shifts the sum by one.
  size_t PooledTotal() {
    size_t n = 0;
    for (const std::string& name : pools()->poolNames()) n += pools()->PooledCount(name);
    return n;
  }
  RoutineScheduler& deferred() { return FuncRunner::Inst()->scheduler(); }
  // The root's flag alone is not enough: the object must also be switched off and hang directly
  // under the pool manager. Null or an object without a root counts as not pooled.
  static bool InPool(GameObject* o) {
    auto* root = o ? o->GetComponent<PrefabRoot>() : nullptr;
    return root && root->inPool && !o->activeSelf() && o->transform().parent() == &MapPoolManager::Inst()->transform();
  }
};

// With the offsets (-10, -7) and (9, 16) that Clear restores, a start at (0, 30) gives columns -10
// to 9 and rows 23 to 46. Both corners belong to the window, hence 20 by 24 cells.
TEST_F(MapTilesTest, FirstWindowCoversTwentyByTwentyFourCellsAroundTheStart) {
  MakeMap();
  EXPECT_EQ(map->activeVisibleRect, IntRect(IntVec2(-10, 23), IntVec2(9, 46)));
  EXPECT_EQ(map->activeTiles.size(), 20u * 24u);
  for (int y = 23; y <= 46; ++y) {
    for (int x = -10; x <= 9; ++x) {
      auto it = map->activeTiles.find(IntVec2(x, y));
      ASSERT_NE(it, map->activeTiles.end()) << x << ", " << y;
      GameObject* tile = it->second.Get();
      ASSERT_NE(tile, nullptr);
      EXPECT_EQ(tile->transform().parent(), &map->transform());
      const Vec3 p = tile->transform().position();
      EXPECT_FLOAT_EQ(p.x, static_cast<float>(x));
      EXPECT_FLOAT_EQ(p.z, static_cast<float>(y));
      const TileType kind = (*map)[IntVec2(x, y)].tileType;
      // Height depends on the kind: a log lies below ground level, a lotus leaf slightly above it,
      // and the rest at zero.
      const float height = kind == TileType::FLOAT_LOG ? -0.4f : kind == TileType::LOTUS_LEAF ? 0.05f : 0.0f;
      EXPECT_FLOAT_EQ(p.y, height) << ToString(kind);
      EXPECT_TRUE(tile->activeInHierarchy());
    }
  }
  // Nothing was left behind or removed.
  EXPECT_EQ(deferred().Count(), 0u);
}

// MakeMap has already shown the start cell, so the old and new windows are equal and no cell
// enters or leaves. Tiles, pools and scheduler must all stay as they were.
TEST_F(MapTilesTest, ShowingAtTheSameCellAgainChangesNothing) {
  MakeMap();
  const auto before = Snapshot();
  const size_t pooled = PooledTotal();
  map->ShowMapAt(Global::startPos);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(PooledTotal(), pooled);
  EXPECT_EQ(deferred().Count(), 0u);
}

// The window goes from rows 23 to 46 to rows 24 to 47: 20 cells leave at the back, 20 enter in
// front, and the total stays 480.
TEST_F(MapTilesTest, OneRowAheadAddsTheFrontRowAndSinksTheBackRow) {
  MakeMap();
  // Taken before the move, because the window drops these entries from activeTiles while their
  // objects live on and sink.
  std::vector<Ref<GameObject>> backRow;
  for (int x = -10; x <= 9; ++x) {
    backRow.push_back(map->activeTiles.at(IntVec2(x, 23)));
    // The padding stage has no water, so every back cell has ground to lose.
    ASSERT_NE((*map)[IntVec2(x, 23)].tileType, TileType::HOLE);
  }
  map->ShowMapAt(Global::startPos + IntVec2(0, 1));
  EXPECT_EQ(map->activeTiles.size(), 480u);
  for (int x = -10; x <= 9; ++x) {
    EXPECT_EQ(map->activeTiles.count(IntVec2(x, 23)), 0u);
    EXPECT_EQ(map->activeTiles.count(IntVec2(x, 47)), 1u);
  }
  // One routine runs for each tile left behind, and the map's own count of sinking tiles must
  // agree with the scheduler.
  EXPECT_EQ(deferred().Count(), 20u);
  EXPECT_EQ(map->sinkingCount(), 20u);
  for (const auto& tile : backRow) EXPECT_TRUE(tile->activeSelf()) << "they sink first";

  // Within 2.5 s every back cell is water; the tiles then take 1.5 s to go down.
  RunFor(2.5 + 2 * kFrame);
  // The cell turns to water when its delay ends, before its tile has gone down. For the length of
  // the descent the grid says HOLE while the ground can still be seen.
  for (int x = -10; x <= 9; ++x) EXPECT_EQ((*map)[IntVec2(x, 23)].tileType, TileType::HOLE) << x;
  RunFor(1.5 + 2 * kFrame);
  for (const auto& tile : backRow) {
    ASSERT_TRUE(tile);
    EXPECT_NEAR(tile->transform().position().y, -2.5f, 1e-4f);
  }
  // Then 1.5 s at the bottom, and back to the pools.
  RunFor(1.5 + 2 * kFrame);
  for (const auto& tile : backRow) EXPECT_TRUE(InPool(tile.Get())) << tile->name();
  EXPECT_EQ(deferred().Count(), 0u);
  EXPECT_EQ(map->sinkingCount(), 0u);
}

// The columns wrap after 12 cells, so x = -10 shares its grid cell with x = 2, which stays in view
// after this move. Sinking the left column would turn cells to water under tiles that are still
// shown, so tiles leaving sideways skip the routine and the cell keeps its kind.
TEST_F(MapTilesTest, ATileLeavingSidewaysGoesStraightBackAndItsCellKeepsItsKind) {
  MakeMap();
  std::vector<std::pair<Ref<GameObject>, TileType>> leftColumn;
  for (int y = 23; y <= 46; ++y) {
    leftColumn.push_back({map->activeTiles.at(IntVec2(-10, y)), (*map)[IntVec2(-10, y)].tileType});
  }
  map->ShowMapAt(Global::startPos + IntVec2(1, 0));
  EXPECT_EQ(deferred().Count(), 0u) << "nothing sinks";
  // The pools hand the returned objects straight out again for the new right
  // column, so each is either waiting in its pool or part of that column now.
  std::set<GameObject*> rightColumn;
  for (int y = 23; y <= 46; ++y) {
    GameObject* tile = map->activeTiles.at(IntVec2(10, y)).Get();
    rightColumn.insert(tile);
    // An item hangs under its ground and has no entry of its own in activeTiles, so children are
    // collected too.
    for (GameObject* child : tile->children()) rightColumn.insert(child);
  }
  for (size_t i = 0; i < leftColumn.size(); ++i) {
    // leftColumn was filled from row 23 upwards, so index 0 is row 23 and index 23 is row 46.
    const int y = 23 + static_cast<int>(i);
    GameObject* tile = leftColumn[i].first.Get();
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(InPool(tile) || rightColumn.count(tile)) << y;
    EXPECT_EQ((*map)[IntVec2(-10, y)].tileType, leftColumn[i].second);
    EXPECT_EQ(map->activeTiles.count(IntVec2(-10, y)), 0u);
    EXPECT_EQ(map->activeTiles.count(IntVec2(10, y)), 1u);
  }
}

// Tiles are kept by world position, cells by wrapped column. Columns -10 to -3 are the ones whose
// partner 12 further right is also in the window: -3 pairs with 9, while -2 would pair with 10,
// outside it. Both places read one cell but need an object each.
TEST_F(MapTilesTest, ACellShownTwiceHasTwoTileObjects) {
  MakeMap();
  for (int y = 23; y <= 46; ++y) {
    for (int x = -10; x <= -3; ++x) {
      const IntVec2 a(x, y), b(x + 12, y);
      ASSERT_EQ(map->At(a), map->At(b)) << "the same cell of the grid";
      GameObject* ta = map->activeTiles.at(a).Get();
      GameObject* tb = map->activeTiles.at(b).Get();
      ASSERT_NE(ta, tb);
      EXPECT_FLOAT_EQ(ta->transform().position().x, static_cast<float>(x));
      EXPECT_FLOAT_EQ(tb->transform().position().x, static_cast<float>(x + 12));
    }
  }
}

TEST_F(MapTilesTest, AKindWithoutATileIsLoggedAndLeftOut) {
  MakeMap();
  // Ahead of the window, so its next showing makes the cell.
  (*map)[IntVec2(2, 47)].tileType = TileType::UNSTABLE_FLOOR;
  LogCapture log;
  // The kind comes from the Cell passed in, not from the grid, which holds UNSTABLE_FLOOR at this
  // place; the logged name shows which one was used.
  EXPECT_EQ(map->CreateTileFromCell(IntVec2(2, 47), Cell(TileType::UNSTABLE_FLOOR_SHAKING)), nullptr);
  EXPECT_TRUE(log.Contains("created tile is null, expected type is UNSTABLE_FLOOR_SHAKING"));
  map->ShowMapAt(Global::startPos + IntVec2(0, 1));
  EXPECT_TRUE(log.Contains("created tile is null, expected type is UNSTABLE_FLOOR"));
  // A failed tile leaves no null entry in the window, and the rest of the row is still laid, as
  // the next cell shows.
  EXPECT_EQ(map->activeTiles.count(IntVec2(2, 47)), 0u);
  EXPECT_EQ(map->activeTiles.count(IntVec2(3, 47)), 1u);
}

TEST_F(MapTilesTest, AWindowEntryWhoseObjectWasDestroyedIsReportedAndDropped) {
  MakeMap();
  Destroy(map->activeTiles.at(IntVec2(-10, 30)).Get());
  // Lets the destruction take effect while the window still holds its entry for the cell.
  Frame();
  LogCapture log;
  // Column -10 now leaves the window, so the dead entry comes up for removal. It must be erased
  // although there is no object to return.
  map->ShowMapAt(Global::startPos + IntVec2(1, 0));
  EXPECT_TRUE(log.Contains("invalid active old transform: -10, 30"));
  EXPECT_EQ(map->activeTiles.count(IntVec2(-10, 30)), 0u);
}

// Cells are passed in directly for a place ahead of the window, so the kinds do not depend on what
// the stages generated. Kinds that stand on ground come back as the ground tile, with the item as
// its first child.
TEST_F(MapTilesTest, EveryKindMakesItsTile) {
  MakeMap();
  // Null for a missing tile and for bare ground alike, so a kind that lost its item shows up as a
  // null item.
  auto item = [](GameObject* ground) -> GameObject* {
    return ground && !ground->children().empty() ? ground->children().front() : nullptr;
  };
  auto poolKey = [](GameObject* o) {
    auto* root = o ? o->GetComponent<PrefabRoot>() : nullptr;
    return root ? root->poolKey.str() : std::string("<none>");
  };
  const std::set<std::string> grounds{"grass_01", "grass_03", "grass_04"};
  const IntVec2 p(3, 60);

  GameObject* hole = map->CreateTileFromCell(p, Cell(TileType::HOLE));
  EXPECT_EQ(poolKey(hole), "hole");
  EXPECT_TRUE(hole->children().empty());

  GameObject* floor = map->CreateTileFromCell(p, Cell(TileType::FLOOR));
  EXPECT_TRUE(grounds.count(poolKey(floor)));
  const float turn = engine::math::ToEuler(floor->transform().rotation()).y;
  // The small offset keeps a turn just short of a multiple of 90 from wrapping the wrong way:
  // 89.998 becomes 90.008 and leaves 0.008, where the bare remainder would be 89.998.
  EXPECT_NEAR(std::fmod(turn + 0.01f, 90.0f), 0.01f, 0.05f) << "a quarter turn";

  GameObject* flower = item(map->CreateTileFromCell(p, Cell(TileType::FLOWER)));
  EXPECT_EQ(poolKey(flower), "flower_01_full");
  // Measured in world space, so the flower has to face this way whatever quarter turn its ground
  // was given.
  EXPECT_NEAR(engine::math::Angle(flower->transform().rotation(), map->facings[1]), 0.0f, 0.1f);
  EXPECT_EQ(flower->transform().localPosition(), Vec3(0, 0, 0));

  GameObject* tree = item(map->CreateTileFromCell(p, Cell(TileType::TREE)));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // accepts any of the tree variants.
  EXPECT_EQ(poolKey(tree).rfind("tree_0", 0), 0u);
  const Vec3 s = tree->transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 0.86f);
  EXPECT_FLOAT_EQ(s.z, 0.86f);
  // Width and depth are fixed, but the height may vary within these bounds.
  EXPECT_GE(s.y, 0.7f);
  EXPECT_LE(s.y, 1.3f);

  // The trunk's own template turn stays relative to its ground, also after a round through the pool.
  for (int round = 0; round < 2; ++round) {
    GameObject* ground = map->CreateTileFromCell(p, Cell(TileType::TRUNK));
    GameObject* trunk = item(ground);
    EXPECT_EQ(poolKey(trunk), "trunk_01");
    // The second round catches a turn that piles up: adding 90 degrees to what a reused trunk
    // already had would read 180.
    EXPECT_NEAR(engine::math::Angle(trunk->transform().localRotation(), engine::math::Euler(0, 90, 0)), 0.0f, 0.1f);
    pools()->PoolDestroy(ground);
  }

  // Both kinds use the same component and differ in which part is switched on; the tall part stays
  // off for either.
  for (bool crushed : {false, true}) {
    GameObject* board = item(map->CreateTileFromCell(p, Cell(crushed ? TileType::NAIL_BOARD_CRUSHED : TileType::NAIL_BOARD)));
    auto* nails = board->GetComponent<NailBoard>();
    ASSERT_NE(nails, nullptr);
    EXPECT_EQ(nails->upright->activeSelf(), !crushed);
    EXPECT_EQ(nails->crushed->activeSelf(), crushed);
    EXPECT_FALSE(nails->uprightTall->activeSelf());
  }

  GameObject* leafObject = map->CreateTileFromCell(p, Cell(TileType::LOTUS_LEAF));
  auto* leaf = leafObject->GetComponent<LotusLeaf>();
  ASSERT_NE(leaf, nullptr);
  // A leaf is the tile itself, a direct child of the map, not an item on a piece of ground.
  EXPECT_EQ(leafObject->transform().parent(), &map->transform());
  EXPECT_FLOAT_EQ(leafObject->transform().position().y, 0.05f);
  EXPECT_EQ(leaf->map.Get(), map);
  EXPECT_GE(leaf->frogInterval, 1.0f);
  EXPECT_LE(leaf->frogInterval, 3.0f);
  EXPECT_EQ(leaf->maxSpawn, 3);
  EXPECT_FALSE(leaf->active);

  GameObject* log = map->CreateTileFromCell(p, Cell(TileType::FLOAT_LOG));
  EXPECT_EQ(poolKey(log), "log");
  EXPECT_FLOAT_EQ(log->transform().position().y, -0.4f);

  GameObject* shooter = item(map->CreateTileFromCell(p, Cell(TileType::SHOOTER_FLOWER)));
  ASSERT_NE(shooter, nullptr);
  EXPECT_EQ(shooter->GetComponentInChildren<ShooterFlower>()->map.Get(), map);

  GameObject* keyObject = item(map->CreateTileFromCell(p, Cell(TileType::KEY)));
  EXPECT_EQ(poolKey(keyObject), "key");
  EXPECT_EQ(keyObject->transform().localPosition(), Vec3(0, 0.5f, 0));
  // A key whose trigger was switched off comes back with it on.
  keyObject->GetComponent<BoxCollider>()->SetEnabled(false);
  // Returning the ground takes the item on it back as well, which is why the next key tile can
  // hold the same key object.
  pools()->PoolDestroy(keyObject->transform().parent()->gameObject());
  GameObject* again = item(map->CreateTileFromCell(p, Cell(TileType::KEY)));
  // Without this the next check would prove little: a newly built key would have its trigger on
  // anyway.
  EXPECT_EQ(again, keyObject);
  EXPECT_TRUE(again->GetComponent<BoxCollider>()->enabled());

  GameObject* chest = item(map->CreateTileFromCell(p, Cell(TileType::CHEST)));
  EXPECT_EQ(poolKey(chest), "");
  EXPECT_NEAR(engine::math::Angle(chest->transform().rotation(), map->facings[2]), 0.0f, 0.1f);

  for (TileType kind : {TileType::BOOSTER_AXE, TileType::BOOSTER_LOG}) {
    GameObject* booster = item(map->CreateTileFromCell(p, Cell(kind)));
    ASSERT_NE(booster, nullptr) << ToString(kind);
    EXPECT_EQ(poolKey(booster), "");
    EXPECT_NE(booster->GetComponent<Booster>(), nullptr);
    EXPECT_EQ(booster->transform().localPosition(), Vec3(0, 0.5f, 0));
  }
}

TEST_F(MapTilesTest, AFloatingLogBobsUntilItGoesBackToItsPool) {
  MakeMap();
  const IntVec2 p(4, 70);
  (*map)[p].tileType = TileType::FLOAT_LOG;
  GameObject* log = map->CreateTileFromCell(p, (*map)[p]);
  map->LiftTile(p, log, 0.0f);
  EXPECT_FLOAT_EQ(log->transform().position().y, -0.4f);
  EXPECT_TRUE(TweenService::Main().IsTweening(log));
  // Starts below any height the log reaches. The peak is kept because the log bobs, so its height
  // at the last frame could be anywhere in the swing from -0.4 to -0.2.
  float highest = -1;
  for (int i = 0; i < 20; ++i) {
    Frame();
    highest = std::max(highest, log->transform().position().y);
  }
  EXPECT_NEAR(highest, -0.2f, 0.01f);
  pools()->PoolDestroy(log);
  // Going back to the pool must end the tween, or it would go on moving the object while it waits
  // or after it is handed out again.
  EXPECT_FALSE(TweenService::Main().IsTweening(log));
}

TEST_F(MapTilesTest, ClearResetsTheMap) {
  MakeMap();
  // The fields are first moved away from their starting values, so the checks after Clear cannot
  // pass on values that were left untouched.
  map->beeTime = 3;
  map->scorpionTime = 2;
  map->edgeLine = 80;
  map->visibleRectMin = IntVec2(-10, -3);
  map->visibleRectMax = IntVec2(9, 12);
  map->currentStage = map->mapStage[1];
  map->corpseTable[IntVec2(1, 2)] = map->gameObject();
  GameObject* extra = GameObject::Create("frog", &map->transform());
  map->ShowMapAt(Global::startPos + IntVec2(0, 1));  // a few tiles start sinking

  map->Clear();
  EXPECT_EQ(map->beeTime, 0.0f);
  EXPECT_EQ(map->scorpionTime, 0.0f);
  EXPECT_EQ(map->edgeLine, 23.0f);
  EXPECT_EQ(map->mapFrontEdgeY, 0);
  EXPECT_EQ(map->mapFrontStageDifficulty, -2);
  EXPECT_TRUE(map->corpseTable.empty());
  EXPECT_TRUE(map->activeTiles.empty());
  EXPECT_EQ(map->grid, nullptr);
  EXPECT_EQ(map->visibleRectMin, IntVec2(-10, -7));
  EXPECT_EQ(map->visibleRectMax, IntVec2(9, 16));
  EXPECT_EQ(map->currentStage, nullptr);
  EXPECT_EQ(map->activeVisibleRect, IntRect());
  EXPECT_EQ(Map::generatedStageCount, 0);
  EXPECT_EQ(deferred().Count(), 0u) << "the sinking stops";
  Ref<GameObject> extraRef(extra);
  // Counted after Clear, so the floors it hands back are already included; the destruction carried
  // out in the next frame must not add more.
  const size_t pooled = PooledTotal();
  Frame();
  EXPECT_FALSE(extraRef) << "children are destroyed, not pooled";
  EXPECT_TRUE(map->gameObject()->children().empty());
  EXPECT_EQ(PooledTotal(), pooled);

  // A cleared map shows itself again from scratch, cell (0, 0) included.
  map->Init();
  EXPECT_EQ(map->activeTiles.size(), 480u);
  // The window reaches from row 3 - 7 = -4 to row 3 + 16 = 19, which takes in the origin.
  map->ShowMapAt(IntVec2(0, 3));
  EXPECT_EQ(map->activeTiles.count(IntVec2(0, 0)), 1u);
}

// The next run's window is laid from the plain floor tiles the last one left,
// not built again; creatures and items are destroyed as before.
TEST_F(MapTilesTest, ClearHandsPlainFloorsBackToTheirPool) {
  MakeMap();
  map->ShowMapAt(Global::startPos + IntVec2(0, 2));  // two rows sinking
  const std::string floor = "grass_01";
  const size_t lent = pools()->LentCount(floor);
  // Lent and waiting are both noted before Clear, so their sum is what the pool must hold once
  // each lent floor, those in the sinking rows included, has come home.
  const size_t waiting = pools()->PooledCount(floor);
  ASSERT_GT(lent, 300u);
  const Ref<GameObject> bee(map->CreateBee(IntVec2(0, 30), IntVec2(1, 0)));
  ASSERT_TRUE(bee);
  // Read after the bee was made, so an unchanged count later means it was destroyed and not
  // returned.
  const size_t bees = pools()->PooledCount("bee");
  const size_t trunks = pools()->PooledCount("trunk_01");
  ASSERT_GT(pools()->LentCount("trunk_01"), 0u) << "the start fixtures stand on the map";

  map->Clear();
  Frame();
  EXPECT_EQ(pools()->LentCount(floor), 0u);
  EXPECT_EQ(pools()->PooledCount(floor), waiting + lent);
  EXPECT_FALSE(bee);
  EXPECT_EQ(pools()->PooledCount("bee"), bees);
  EXPECT_EQ(pools()->LentCount("bee"), 0u);
  EXPECT_EQ(pools()->PooledCount("trunk_01"), trunks) << "an item on a floor goes with the run";
  EXPECT_EQ(pools()->LentCount("trunk_01"), 0u);
  EXPECT_TRUE(map->gameObject()->children().empty());

  // The bare grounds lend to each other when one runs dry: counted together.
  const auto bareGrounds = [this] {
    size_t n = 0;
    // Lending moves an object from one count to the other and leaves the sum alone; building a new
    // one raises it.
    for (const char* key : {"grass_01", "grass_03", "grass_04"}) n += pools()->PooledCount(key) + pools()->LentCount(key);
    return n;
  };
  const size_t grounds = bareGrounds();
  map->Init();
  EXPECT_EQ(bareGrounds(), grounds) << "no floor tile was built";
}

// The sink routine meets an object that went away at each of its waits:
// it must neither touch it nor return it, nor change the cell afterwards.
TEST_F(MapTilesTest, TheSinkRoutineLeavesAloneATileThatWentAway) {
  enum class Gone { Destroyed, Recycled, Reused };
  struct Case {
    double at;  // seconds after the start
    Gone how;
    bool cellTurned;
  };
  // With a delay of 0.5 s the tile sinks until 2.0 s and rests until 3.5 s. So 0.2 falls in the
  // delay, 1.0 in the descent and 2.5 in the rest, and the cell has turned to water in the last
  // two.
  for (const Case& c : {Case{0.2, Gone::Destroyed, false}, Case{1.0, Gone::Destroyed, true},
                        Case{2.5, Gone::Destroyed, true}, Case{0.2, Gone::Recycled, false},
                        Case{0.2, Gone::Reused, false}, Case{1.0, Gone::Recycled, true},
                        Case{1.0, Gone::Reused, true}, Case{2.5, Gone::Reused, true}}) {
    MakeMap();
    const IntVec2 k(5, 70);
    (*map)[k].tileType = TileType::FLOOR;
    GameObject* tile = map->CreateTileFromCell(k, (*map)[k]);
    // Copied now, since the object may be gone by the time the pool is asked for its count.
    const std::string key = tile->GetComponent<PrefabRoot>()->poolKey;
    FuncRunner::Inst()->StartRoutine(map->RandomDelayThenDropTile(0.5f, k, tile), Map::kSinkTag);
    RunFor(c.at);
    LogCapture log;
    Ref<GameObject> ref(tile);
    if (c.how == Gone::Destroyed) {
      Destroy(tile);
    } else {
      pools()->PoolDestroy(tile);
      if (c.how == Gone::Reused) {
        // The new use has the same address as the old one, so the routine cannot tell them apart
        // by pointer alone.
        ASSERT_EQ(pools()->Get(key), tile) << "the pool hands it out again";
        tile->transform().SetParent(&map->transform());
        tile->transform().SetPosition(Vec3(8, 0, 80));
      }
    }
    // Taken after the object met its fate, so a later change could only come from the routine
    // returning it a second time.
    const size_t pooled = pools()->PooledCount(key);
    // Longer than the whole 3.5 s course, so each wait the routine could still be in has run out.
    RunFor(5.0);
    EXPECT_EQ(deferred().Count(), 0u);
    // A tile lost during the delay leaves its cell as floor; one lost later does not turn the
    // water back.
    EXPECT_EQ((*map)[k].tileType, c.cellTurned ? TileType::HOLE : TileType::FLOOR) << c.at;
    EXPECT_EQ(pools()->PooledCount(key), pooled) << "not returned again";
    if (c.how == Gone::Reused) {
      EXPECT_TRUE(ref->activeSelf());
      EXPECT_FLOAT_EQ(ref->transform().position().y, 0.0f) << "the new use is not sunk";
    }
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
    Destroy(map->gameObject());
    Frame();
  }
}

// A tile without its pool root (none, or the component gone on its own while
// the object stays) still sinks to the bottom, then goes.
TEST_F(MapTilesTest, ATileWithoutItsRootStillSinksAndGoes) {
  for (const bool hadRoot : {false, true}) {
    MakeMap();
    const IntVec2 k(5, 70);
    (*map)[k].tileType = TileType::FLOOR;
    GameObject* tile = hadRoot ? map->CreateTileFromCell(k, (*map)[k])
                               : GameObject::Create(*map->gameObject()->scene(), "bare", &map->transform());
    ASSERT_NE(tile, nullptr);
    tile->transform().SetPosition(k.ToVector3(0));
    FuncRunner::Inst()->StartRoutine(map->RandomDelayThenDropTile(0.2f, k, tile), Map::kSinkTag);
    // Removed after the routine has started, so the root goes missing under a running routine; the
    // bare object never had one.
    if (hadRoot) Destroy(tile->GetComponent<PrefabRoot>());
    Ref<GameObject> ref(tile);
    // The delay and descent end at 0.2 + 1.5 = 1.7 s and the rest at 3.2 s. This stops at 1.9 s,
    // on the bottom, and the next run goes on to 3.5 s, past the end.
    RunFor(0.3 + Map::kSinkSeconds + 0.1);
    ASSERT_TRUE(ref) << hadRoot;
    EXPECT_NEAR(ref->transform().position().y, Map::kSinkDepth, 1e-4f) << hadRoot;
    EXPECT_EQ((*map)[k].tileType, TileType::HOLE) << hadRoot;
    RunFor(Map::kSinkSeconds + 0.1);
    // With no root there is no pool to return to, so the object is destroyed.
    EXPECT_FALSE(ref) << "gone after its rest; " << hadRoot;
    EXPECT_EQ(deferred().Count(), 0u) << hadRoot;
    Destroy(map->gameObject());
    Frame();
  }
}

// Tiles left behind at different times each keep their own times; the end of
// a run stops them all and hands their rows back, and a tile left behind after
// that sinks as the first did.
TEST_F(MapTilesTest, TilesLeftBehindAtDifferentTimesEachSinkOnTheirOwnClock) {
  MakeMap();
  const IntVec2 first(2, 70), second(3, 70), third(4, 70);
  std::map<int, GameObject*> tiles;
  for (IntVec2 k : {first, second, third}) {
    (*map)[k].tileType = TileType::FLOOR;
    tiles[k.x] = map->CreateTileFromCell(k, (*map)[k]);
  }
  const std::string key = tiles[first.x]->GetComponent<PrefabRoot>()->poolKey;
  FuncRunner::Inst()->StartRoutine(map->RandomDelayThenDropTile(1.0f, first, tiles[first.x]), Map::kSinkTag);
  RunFor(0.5);
  // Started at 0.5 s with no delay, so it overtakes the first tile, which is not due until 1.0 s.
  FuncRunner::Inst()->StartRoutine(map->RandomDelayThenDropTile(0.0f, second, tiles[second.x]), Map::kSinkTag);
  EXPECT_EQ((*map)[second].tileType, TileType::FLOOR) << "a wait lasts a frame at least";
  Frame();
  EXPECT_EQ((*map)[second].tileType, TileType::HOLE);
  EXPECT_EQ((*map)[first].tileType, TileType::FLOOR);
  RunFor(0.5 + 2 * kFrame);
  EXPECT_EQ((*map)[first].tileType, TileType::HOLE);
  // The second is down after 1.5 s and back in its pool 1.5 s later; the first half a second after it.
  RunFor(2.5 + 4 * kFrame);
  // About 3.5 s have passed. The second tile started at 0.5 and needed 3 s, so it is back; the
  // first reached the bottom at 2.5 and rests until 4.0.
  EXPECT_TRUE(InPool(tiles[second.x]));
  EXPECT_FALSE(InPool(tiles[first.x]));
  EXPECT_NEAR(tiles[first.x]->transform().position().y, Map::kSinkDepth, 1e-4f);
  EXPECT_EQ(map->sinkingCount(), 1u);

  // Stopped with the end of a run: the first tile stays where it is.
  FuncRunner::Inst()->KillFuncs(Map::kSinkTag);
  EXPECT_EQ(map->sinkingCount(), 0u);
  // Carries the clock past 4.0 s, when the first tile would have gone back had its routine still
  // been running.
  RunFor(1.0);
  EXPECT_FALSE(InPool(tiles[first.x]));

  FuncRunner::Inst()->StartRoutine(map->RandomDelayThenDropTile(0.2f, third, tiles[third.x]), Map::kSinkTag);
  RunFor(0.2 + 3.0 + 4 * kFrame);
  EXPECT_TRUE(InPool(tiles[third.x]));
  EXPECT_EQ(deferred().Count(), 0u);
  EXPECT_TRUE(pools()->PooledCount(key) > 0);
}

}  // namespace
}  // namespace map_test
