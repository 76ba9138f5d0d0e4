// What cubes and creatures do to cells: each interaction's effect on the
// cell's kind, on the tile objects of the window and the pools, on the coin
// event and on the session's keys, inside and outside the window; and the
// flying coins, which must be gone even when the end of a run stops the
// deferred calls that would have removed them.
#include <cmath>

#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/actors/chest.h"
#include "game/actors/key.h"
#include "game/actors/lotus_leaf.h"
#include "game/actors/nail_board.h"
#include "game/actors/tree.h"
#include "game/presentation/anim_lib.h"
#include "living_map_fixture.h"

namespace map_test {
namespace {

// Every test here starts on a flat map and writes the cell kinds it needs straight into the grid,
// then checks three things apart: the cell's kind, the tile object shown for it, and the coin or
// key side effects.
class MapInteractionsTest : public LivingMapFixture {
 protected:
  // The window spans rows 23..46 and columns -10..9 around the start cell.
  static constexpr IntVec2 kInside{2, 36};
  static constexpr IntVec2 kOutside{2, 48};  // two rows past the window's front

  void SetUp() override {
    // The base fixture is set up before the map is made. The map is given the address of flat_,
    // which is a member so that the stage stays valid for the whole test.
    LivingMapFixture::SetUp();
    MakeFlatMap({&flat_});
  }

  // Lays kinds into cells, then shows the window around the start cell.
  void Lay(std::initializer_list<std::pair<IntVec2, TileType>> cells) {
    // The kinds go in before the window is shown, so the tiles come out matching them. Columns
    // wrap every 12, so a kind written at column 2 is also seen at column -10, which the window
    // spans as well.
    for (const auto& [p, kind] : cells) (*map)[p].tileType = kind;
    map->ShowMapAt(Global::startPos);
  }
  // Reads the grid itself, so it answers for cells outside the window too.
  TileType KindAt(IntVec2 p) { return (*map)[p].tileType; }
  // Looks up the tile object shown at exactly this position. The table is keyed by unwrapped
  // columns, so (2, 47) and (-10, 47) are separate entries although they share one grid cell. A
  // cell with no entry gives null.
  GameObject* TileAt(IntVec2 p) {
    auto it = map->activeTiles.find(p);
    return it == map->activeTiles.end() ? nullptr : it->second.Get();
  }
  // Being inactive is not enough: the object must carry its pool marker and the marker must say it
  // was returned. Null counts as not pooled, so a lost object fails the check.
  static bool InPool(GameObject* o) {
    auto* root = o ? o->GetComponent<PrefabRoot>() : nullptr;
    return root && root->inPool && !o->activeSelf();
  }
  std::vector<GameObject*> Logs() { return Pooled("log"); }

  const Stage flat_ = FlatStage("flat", 300);
};

// --- Trees ---------------------------------------------------------------------------------

TEST_F(MapInteractionsTest, CutTreeInsideTheWindowFellsTheTreeAndKeepsTheGround) {
  // Both cells get the same kind, so the window alone accounts for the different results below.
  Lay({{kInside, TileType::TREE}, {kOutside, TileType::TREE}});
  GameObject* ground = TileAt(kInside);
  ASSERT_NE(ground, nullptr);
  Tree* tree = ground->GetComponentInChildren<Tree>();
  ASSERT_NE(tree, nullptr);
  // Held by Ref because the tree leaves its tile during the test and is looked at again
  // afterwards.
  const Ref<GameObject> treeObject(tree->gameObject());
  // The lean is measured from the tree's own starting rotation, not from an assumed upright one.
  const Quat upright = tree->transform().rotation();

  map->CutTree(kInside);
  EXPECT_EQ(KindAt(kInside), TileType::FLOOR) << "walkable at once";
  TickFor(0.3);
  EXPECT_EQ(treeObject->transform().parent(), &ground->transform()) << "still falling";
  EXPECT_GT(math::Angle(treeObject->transform().rotation(), upright), 10.0f);
  // Now 0.65 s after the cut. The cell became floor at once, while the tree object took this long
  // to fall and return to its pool.
  TickFor(0.35);
  EXPECT_TRUE(InPool(treeObject.Get())) << "back in its pool once it has fallen";
  EXPECT_EQ(TileAt(kInside), ground) << "the ground stays the cell's tile";
  EXPECT_TRUE(ground->activeInHierarchy());

  map->CutTree(kOutside);
  EXPECT_EQ(KindAt(kOutside), TileType::TREE) << "outside the window nothing happens";
}

// Planting outside the window is a change of data alone. Inside it, the whole tile is swapped for
// a new one with a tree on it, unlike cutting, which keeps the ground object.
TEST_F(MapInteractionsTest, PlantTreeChangesTheCellAlwaysAndGrowsATreeInTheWindow) {
  Lay({{kInside, TileType::FLOOR}});
  GameObject* old = TileAt(kInside);
  ASSERT_NE(old, nullptr);

  // With no tile shown there, the new kind is all that is left behind; the tile table gets no
  // entry.
  map->PlantTree(kOutside);
  EXPECT_EQ(KindAt(kOutside), TileType::TREE);
  EXPECT_EQ(TileAt(kOutside), nullptr);

  map->PlantTree(kInside);
  EXPECT_EQ(KindAt(kInside), TileType::TREE);
  EXPECT_TRUE(InPool(old)) << "the old tile went back to its pool";
  GameObject* tile = TileAt(kInside);
  ASSERT_NE(tile, nullptr);
  EXPECT_NE(tile, old);
  Tree* tree = tile->GetComponentInChildren<Tree>();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->transform().localScale(), Vec3(0)) << "grows from nothing";
  float peak = 0;
  // The scale is sampled after each tick because the overshoot is gone by the end: the peak must
  // pass 0.87, yet the last value must rest at 0.86.
  for (int i = 0; i < 40; ++i) {
    Tick();
    peak = std::max(peak, tree->transform().localScale().x);
  }
  EXPECT_NEAR(tree->transform().localScale().x, 0.86f, 1e-4f);
  EXPECT_GT(peak, 0.86f + 0.01f) << "with a short overshoot";

  // The window later hands the new tile back like any other (the pools may
  // give it straight out again for another cell; the tree stays in its pool).
  map->ShowMapAt(Global::startPos + IntVec2(30, 0));
  // Counts the entry itself rather than using TileAt, which gives null both for a missing entry
  // and for one whose object is gone.
  EXPECT_EQ(map->activeTiles.count(kInside), 0u);
  EXPECT_TRUE(InPool(tree->gameObject()));
}

// --- Nail boards, water, unstable floor ---------------------------------------------------------

TEST_F(MapInteractionsTest, CrushNailWorksOutsideTheWindowAndShowsWhenTheCellArrives) {
  Lay({{kInside, TileType::NAIL_BOARD}, {kOutside, TileType::NAIL_BOARD}});
  // The board is fetched before the crush and asked again after it, which shows that the same
  // object changes its look in place.
  NailBoard* board = TileAt(kInside)->GetComponentInChildren<NailBoard>();
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(board->isCrushed());
  map->CrushNail(kInside);
  EXPECT_EQ(KindAt(kInside), TileType::NAIL_BOARD_CRUSHED);
  EXPECT_TRUE(board->isCrushed());

  map->CrushNail(kOutside);
  EXPECT_EQ(KindAt(kOutside), TileType::NAIL_BOARD_CRUSHED);
  // Moving the window two rows takes its front from row 46 to row 48, just far enough to show
  // kOutside. Its tile is built from the kind stored earlier.
  map->ShowMapAt(Global::startPos + IntVec2(0, 2));
  GameObject* later = TileAt(kOutside);
  ASSERT_NE(later, nullptr);
  EXPECT_TRUE(later->GetComponentInChildren<NailBoard>()->isCrushed());
}

// The log is an extra object laid over the hole. The hole tile stays in the table, and the changed
// kind is what makes the cell walkable.
TEST_F(MapInteractionsTest, PutLogInWaterBridgesAHoleInTheWindowOnly) {
  Lay({{kInside, TileType::HOLE}, {kOutside, TileType::HOLE}});
  GameObject* hole = TileAt(kInside);
  ASSERT_TRUE(map->IsHollowAt(kInside));
  map->PutLogInWater(kInside);
  EXPECT_EQ(KindAt(kInside), TileType::FLOAT_LOG);
  EXPECT_FALSE(map->IsHollowAt(kInside)) << "walkable at once";
  EXPECT_EQ(TileAt(kInside), hole) << "the hole stays the cell's tile";
  const std::vector<GameObject*> logs = Logs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0]->transform().position(), kInside.ToVector3(-0.4f));

  // Outside the window the call must leave no trace at all: the cell stays a hole and the number
  // of logs stays at one.
  map->PutLogInWater(kOutside);
  EXPECT_EQ(KindAt(kOutside), TileType::HOLE);
  EXPECT_EQ(Logs().size(), 1u);
}

// The kind goes from unstable to shaking at once and to a hole later. The two waits bracket the
// countdown: still shaking at 1.4 s, water by 1.6 s.
TEST_F(MapInteractionsTest, UnstableFloorShakesThenTurnsToWater) {
  Lay({{kInside, TileType::UNSTABLE_FLOOR}, {kInside + IntVec2(1, 0), TileType::FLOOR}});
  map->FallUnstableFloor(kInside + IntVec2(1, 0));
  EXPECT_EQ(KindAt(kInside + IntVec2(1, 0)), TileType::FLOOR) << "only unstable floor gives way";
  map->FallUnstableFloor(kInside);
  EXPECT_EQ(KindAt(kInside), TileType::UNSTABLE_FLOOR_SHAKING);
  map->FallUnstableFloor(kInside);  // already shaking: no second countdown
  TickFor(1.4);
  EXPECT_EQ(KindAt(kInside), TileType::UNSTABLE_FLOOR_SHAKING);
  TickFor(0.2);
  EXPECT_EQ(KindAt(kInside), TileType::HOLE);
}

// --- Chests and coins -------------------------------------------------------------------------------

TEST_F(MapInteractionsTest, OpenChestSwingsTheLidAndPaysOneCoinAtATime) {
  Lay({{kInside, TileType::CHEST}, {kOutside, TileType::CHEST}});
  Chest* chest = TileAt(kInside)->GetComponentInChildren<Chest>();
  ASSERT_NE(chest, nullptr);
  GameObject* lid = chest->gameObject()->Find("top");
  ASSERT_NE(lid, nullptr);

  // Outside the window the chest stays shut and pays nothing, not even the coin event.
  map->OpenChest(5, kOutside);
  EXPECT_EQ(KindAt(kOutside), TileType::CHEST);
  EXPECT_TRUE(coinEvents.empty());

  map->OpenChest(5, kInside);
  EXPECT_EQ(KindAt(kInside), TileType::FLOOR);
  EXPECT_EQ(coinEvents, (std::vector<int>{1})) << "the first coin comes at once";
  TickFor(0.2);
  // The parentheses matter: this builds five elements of value 1, whereas braces would build the
  // two elements 5 and 1.
  EXPECT_EQ(coinEvents, (std::vector<int>(5, 1))) << "five events of +1 within 0.2 s";
  EXPECT_EQ(CountRoots("gold_coin"), 5u);
  TickFor(0.4);
  // By 0.6 s the lid has turned 120 degrees back about the right axis, to within half a degree.
  EXPECT_LT(math::Angle(lid->transform().localRotation(), math::AngleAxis(-120.0f, math::kRight)), 0.5f);
  EXPECT_EQ(chest->transform().localPosition(), Vec3(0)) << "the shake has settled";
  EXPECT_TRUE(chest->gameObject()->activeInHierarchy()) << "the opened chest stays on its tile";
  // One more second shows that the payout has ended: the count must still be five.
  TickFor(1.0);
  EXPECT_EQ(coinEvents.size(), 5u);
}

// The event carries the amount as given, zero and negative included, so listeners see -3 as -3.
// Coin objects appear for positive amounts alone.
TEST_F(MapInteractionsTest, GetCoinsReportsEveryAmountButMakesCoinsOnlyForPositiveOnes) {
  struct Case {
    int count;
    size_t coins;
  };
  for (const Case& c : {Case{0, 0}, Case{-3, 0}, Case{1, 1}, Case{4, 4}}) {
    coinEvents.clear();
    // No time passes between the cases, so coins from earlier ones are still in the scene. Each
    // case therefore compares the difference and not the total.
    const size_t before = CountRoots("gold_coin");
    map->GetCoins(c.count, Vec3(0, 1.5f, 30));
    EXPECT_EQ(coinEvents, (std::vector<int>{c.count})) << c.count;
    EXPECT_EQ(CountRoots("gold_coin") - before, c.coins) << c.count;
  }
}

TEST_F(MapInteractionsTest, CoinsBurstAndGoAfterTheirFlight) {
  map->GetCoins(3, Vec3(0, 1.5f, 30));
  EXPECT_EQ(CountRoots("gold_coin"), 3u);
  TickFor(0.5);
  EXPECT_EQ(CountRoots("gold_coin"), 3u) << "still flying";
  // At 0.6 s the coin bursts: 0.45 s of particles plus 0.1 s of emission.
  TickFor(0.8);
  // 1.3 s have passed, beyond the 0.6 + 0.45 + 0.1 = 1.15 s a coin needs to fly, burst and go.
  EXPECT_EQ(CountRoots("gold_coin"), 0u);
  // A coin someone else removed early is simply skipped.
  GameObject* coin = AnimLib::CreateCoin(Vec3(0, 1, 30), Vec2(90, 90), Vec2(3, 4));
  ASSERT_NE(coin, nullptr);
  Destroy(coin);
  // Runs past the 0.6 s at which the burst would have started, so the deferred call comes due with
  // its coin already destroyed.
  TickFor(1.0);
  EXPECT_EQ(CountRoots("gold_coin"), 0u);
}

// Coins normally go through a deferred burst. Once the runner is stopped that never comes, so
// their removal must rest on something KillAllFuncs does not reach.
TEST_F(MapInteractionsTest, CoinsAreGoneEvenWhenTheEndOfARunStopsTheDeferredCalls) {
  map->GetCoins(12, Vec3(0, 1.5f, 30));
  Lay({{kInside, TileType::CHEST}});
  map->OpenChest(6, kInside);
  Tick();
  // The run ends: every deferred call and timed routine of the runner stops.
  FuncRunner::Inst()->KillAllFuncs();
  // Counted after the stop, since the chest pays its coins over time and might have added more
  // before it. The exact number is left open, but the twelve from GetCoins must be among them.
  const size_t flying = CountRoots("gold_coin");
  EXPECT_GE(flying, 12u);
  TickFor(4.5);
  EXPECT_EQ(CountRoots("gold_coin"), flying) << "no burst came";
  // The coins were still there after 4.5 s and must be gone after 5.5 s, so the backstop acts
  // between the two.
  TickFor(1.0);
  EXPECT_EQ(CountRoots("gold_coin"), 0u) << "the backstop removed every coin";
}

TEST_F(MapInteractionsTest, TheCoinBackstopNeverCutsALongBurstShort) {
  // This coin's burst starts at 0.6 s, emits for 0.5 s and its particles live 5 s, so it ends at
  // 6.1 s, later than the ordinary backstop.
  assets.Write("Floors/gold_coin.json",
               R"({"name": "gold_coin", "children": [{"name": "pickBurst", "components": [{"type": "ParticleSystem",
                   "playOnAwake": false, "duration": 0.5, "startLifetime": 5}]}]})");
  // The resources are cleared and pointed at the test folder again so that the coin is built from
  // the template just written.
  Resources::Clear();
  Resources::SetRoot(assets.Path().string());
  GameObject* coin = AnimLib::CreateCoin(Vec3(0, 1, 30), Vec2(0, 360), Vec2(3, 4));
  ASSERT_NE(coin, nullptr);
  // At 5.5 s an ordinary coin would already have been removed, as the test before this one shows.
  TickFor(5.5);
  EXPECT_EQ(CountRoots("gold_coin"), 1u) << "its burst lasts until 6.1 s";
  auto* burst = coin->GetComponentInChildren<ParticleSystem>(true);
  ASSERT_NE(burst, nullptr);
  TickFor(1.0);
  EXPECT_EQ(CountRoots("gold_coin"), 0u);
}

// The shipped templates tag chests, flowers and trees with the plain actor
// kind only; the map gives them their prop behaviour when it first needs it.
TEST_F(MapInteractionsTest, TheShippedPropTemplatesOpenPickAndFall) {
  Resources::Clear();
  Resources::SetRoot(DD_TEST_ASSETS_DIR);
  const IntVec2 chestCell = kInside, flowerCell = kInside + IntVec2(1, 0), treeCell = kInside + IntVec2(2, 0),
                keyCell = kInside + IntVec2(3, 0);
  Lay({{chestCell, TileType::CHEST}, {flowerCell, TileType::FLOWER}, {treeCell, TileType::TREE}, {keyCell, TileType::KEY}});

  map->OpenChest(2, chestCell);
  // Looked up after OpenChest on purpose: the shipped template lacks the Chest behaviour until the
  // map needs it, so asking earlier could find nothing.
  Chest* chest = TileAt(chestCell)->GetComponentInChildren<Chest>();
  ASSERT_NE(chest, nullptr);
  EXPECT_EQ(chest->actorType, ActorType::Chest);
  GameObject* lid = chest->gameObject()->Find("top");
  ASSERT_NE(lid, nullptr);

  // The flower is taken from its tile before the pick, because picking moves it off the ground's
  // children.
  const Ref<GameObject> flower(TileAt(flowerCell)->children().front());
  map->PickFlower(flowerCell, 1);
  GameObject* tree = TileAt(treeCell)->children().front();
  map->CutTree(treeCell);
  map->PickKey(keyCell);
  // Long enough for the slowest of the four: the lid needs up to 0.6 s and the tree up to 0.65 s.
  TickFor(0.7);
  EXPECT_LT(math::Angle(lid->transform().localRotation(), math::AngleAxis(-120.0f, math::kRight)), 0.5f);
  EXPECT_TRUE(InPool(flower.Get()));
  EXPECT_TRUE(InPool(tree));
  EXPECT_EQ(manager->session->keyCount(), 1);
  // Two coins from the chest, paid as two events of 1, and one event of 1 from the flower. The key
  // adds none.
  EXPECT_EQ(coinEvents, (std::vector<int>{1, 1, 1}));
}

// --- Flowers, keys, boosters ---------------------------------------------------------------------------

TEST_F(MapInteractionsTest, PickFlowerRemovesTheFlowerAndPaysAtItsCell) {
  Lay({{kInside, TileType::FLOWER}, {kOutside, TileType::FLOWER}});
  GameObject* ground = TileAt(kInside);
  const Ref<GameObject> flower(ground->children().front());
  map->PickFlower(kOutside, 2);
  EXPECT_EQ(KindAt(kOutside), TileType::FLOWER);
  EXPECT_TRUE(coinEvents.empty());

  map->PickFlower(kInside, 2);
  EXPECT_EQ(KindAt(kInside), TileType::FLOOR);
  // A flower pays its whole amount in one event, unlike a chest, which sends one event per coin.
  EXPECT_EQ(coinEvents, (std::vector<int>{2}));
  EXPECT_EQ(CountRoots("gold_coin"), 2u);
  Tick();
  ASSERT_TRUE(flower.Alive());
  EXPECT_TRUE(InPool(flower.Get())) << "a picked flower waits in its pool, off its tile";
  EXPECT_TRUE(ground->children().empty());
  EXPECT_EQ(TileAt(kInside), ground);
}

TEST_F(MapInteractionsTest, PickKeyCountsOnceAndSendsTheKeyFlying) {
  Lay({{kInside, TileType::KEY}, {kOutside, TileType::KEY}});
  std::vector<GameObject*> flown;
  // Stands in for the listener that animates the key, recording which object each event carries.
  GameEventManager::Inst()->Subscribe(GE::KeyFlyOverAnimation, {this, "keys", [&](const EventArgs* a) {
                                                                  flown.push_back(a->Get<Ref<GameObject>>("o").Get());
                                                                }});
  Key* key = TileAt(kInside)->GetComponentInChildren<Key>();
  ASSERT_NE(key, nullptr);
  auto* trigger = key->GetComponent<BoxCollider>();
  ASSERT_TRUE(trigger->enabled());

  map->PickKey(kOutside);
  EXPECT_EQ(manager->session->keyCount(), 0);

  map->PickKey(kInside);
  EXPECT_EQ(manager->session->keyCount(), 1);
  EXPECT_EQ(KindAt(kInside), TileType::FLOOR);
  // The key is moved from its tile to the map itself, so returning the tile to its pool cannot
  // take the flying key along.
  EXPECT_EQ(key->transform().parent(), &map->transform()) << "off its tile";
  EXPECT_EQ(key->transform().position(), kInside.ToVector3(0.5f)) << "where it stood";
  EXPECT_FALSE(trigger->enabled());
  ASSERT_EQ(flown.size(), 1u);
  EXPECT_EQ(flown[0], key->gameObject());

  // The cell is floor by now, so a second pick finds no key: neither the count nor the events may
  // grow.
  map->PickKey(kInside);
  EXPECT_EQ(manager->session->keyCount(), 1) << "one key, one count";
  EXPECT_EQ(flown.size(), 1u);
}

// Two different booster kinds are used. The one inside the window turns to floor and the one
// outside keeps its kind.
TEST_F(MapInteractionsTest, PickBoosterClearsTheCellInTheWindowOnly) {
  Lay({{kInside, TileType::BOOSTER_AXE}, {kOutside, TileType::BOOSTER_LOG}});
  map->PickBooster(kInside);
  map->PickBooster(kOutside);
  EXPECT_EQ(KindAt(kInside), TileType::FLOOR);
  EXPECT_EQ(KindAt(kOutside), TileType::BOOSTER_LOG);
}

// --- Lotus leaves and corpses ---------------------------------------------------------------------------

TEST_F(MapInteractionsTest, AFallOntoALeafSinksItAndItsCellStopsLeadingToIt) {
  Lay({{kInside, TileType::LOTUS_LEAF}, {kInside + IntVec2(1, 0), TileType::FLOOR}});
  GameObject* leaf = TileAt(kInside);
  ASSERT_NE(leaf, nullptr);
  ASSERT_NE(leaf->GetComponent<LotusLeaf>(), nullptr);
  const size_t pooledBefore = pools()->PooledCount("lotus_leaf");

  // Falls elsewhere leave leaves alone.
  GameEventManager::Inst()->Dispatch(GE::StartingFalling, EventArgs{{"p", kInside + IntVec2(1, 0)}});
  EXPECT_EQ(KindAt(kInside + IntVec2(1, 0)), TileType::FLOOR);

  GameEventManager::Inst()->Dispatch(GE::StartingFalling, EventArgs{{"p", kInside}});
  // The cell turns to water at once, while the leaf object is still in place and needs about 0.65
  // s to sink.
  EXPECT_EQ(KindAt(kInside), TileType::HOLE);
  TickFor(0.3);
  EXPECT_LT(leaf->transform().position().y, 0.0f) << "sinking";
  EXPECT_EQ(TileAt(kInside), leaf);
  TickFor(0.35);
  EXPECT_TRUE(InPool(leaf));
  EXPECT_EQ(map->activeTiles.count(kInside), 0u) << "the entry went with the leaf";
  // Exactly one leaf came back. Column -10 shows the same grid cell with a leaf of its own, and
  // that one did not sink.
  EXPECT_EQ(pools()->PooledCount("lotus_leaf"), pooledBefore + 1);

  // The leaf goes back to work elsewhere; moving the window past the old cell
  // must not take it back a second time.
  (*map)[IntVec2(2, 47)].tileType = TileType::LOTUS_LEAF;
  // One row further brings row 47 into the window, so leaves are taken from the pool for both
  // columns that show it.
  map->ShowMapAt(Global::startPos + IntVec2(0, 1));
  // Columns wrap: (2, 47) and (-10, 47) are one grid cell, each with its own leaf.
  const IntVec2 newCell = TileAt(IntVec2(-10, 47)) == leaf ? IntVec2(-10, 47) : IntVec2(2, 47);
  ASSERT_EQ(TileAt(newCell), leaf) << "the pool hands the leaf out again";
  // The old cell falls behind the window: nothing may sink or return the leaf now.
  map->ShowMapAt(Global::startPos + IntVec2(0, 14));
  // The window now starts at row 37, so the old cell at row 36 has dropped out while row 47 is
  // still shown. The wait gives a late return time to do its damage.
  TickFor(5.0);
  EXPECT_EQ(TileAt(newCell), leaf);
  EXPECT_TRUE(leaf->activeInHierarchy());
  EXPECT_FALSE(InPool(leaf));
}

TEST_F(MapInteractionsTest, AFloatingCorpseMakesItsCellBearWeight) {
  Lay({{kInside, TileType::LOTUS_LEAF}});
  GameObject* corpse = GameObject::Create(scene, "corpse", &map->transform());
  // The offsets of 0.3 and -0.4 are less than half a cell, so rounding the position still gives
  // kInside.
  corpse->transform().SetPosition(kInside.ToVector3(-0.5f) + Vec3(0.3f, 0, -0.4f));
  EXPECT_TRUE(map->IsHollowAt(kInside));
  // The fall comes before the corpse, as in play: the leaf's cell becomes a hole first, and the
  // corpse then makes that hole bear weight.
  GameEventManager::Inst()->Dispatch(GE::StartingFalling, EventArgs{{"p", kInside}});
  map->AddFloatingCorpse(corpse);
  EXPECT_TRUE(map->HasCorpseAt(kInside)) << "registered under its rounded cell";
  EXPECT_FALSE(map->IsHollowAt(kInside)) << "a second cube can stand on the corpse";
  map->AddFloatingCorpse(nullptr);  // logged and ignored
  EXPECT_EQ(map->corpseTable.size(), 1u);
}

// The same chain as above, but started by a real cube: its own fall must announce the cell, sink
// the leaf and register the cube as a corpse.
TEST_F(MapInteractionsTest, AFallingCubeSinksTheLeafUnderItThroughTheBus) {
  Lay({{kInside, TileType::LOTUS_LEAF}});
  GameObject* leaf = TileAt(kInside);
  MakeLeader(kInside);
  Tick();  // the cube finds no ground and falls
  EXPECT_TRUE(leader->IsFalling());
  EXPECT_EQ(KindAt(kInside), TileType::HOLE);
  EXPECT_TRUE(map->HasCorpseAt(kInside));
  EXPECT_FALSE(map->IsHollowAt(kInside));
  TickFor(1.0);
  EXPECT_TRUE(InPool(leaf));
}

}  // namespace
}  // namespace map_test
