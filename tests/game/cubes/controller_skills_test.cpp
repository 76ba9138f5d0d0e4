// The skills the group applies outside a single move: boosters picked up,
// carried, blinking and expiring; chests and keys; the alien's warp and the
// lion's scream.
#include "controller_fixture.h"

#include <cmath>
#include <set>
#include <utility>

#include "engine/render/mesh_renderer.h"
#include "game/actors/actor.h"
#include "game/actors/booster.h"
#include "game/actors/chest.h"
#include "game/cubes/cube_contact_target.h"

namespace controller_test {
namespace {

using Skills = ControllerTest;

// One row for each approach. The test presses the key that matches `approach`, and it has keys for
// North, West and East; a South row would press nothing.
struct Pickup {
  const char* name;
  MapDir approach;  // the leader's move onto the booster
  TileType kind;
  CubeSkill lent;
};

// Joins the controller fixture with a row of the table, so each row runs as its own test with its
// own SetUp.
class BoosterPickups : public Skills, public ::testing::WithParamInterface<Pickup> {};

// The touch comes while the leader is still nearer the cell it leaves; the
// cell that empties is the booster's all the same, or a booster tile with no
// booster on it would stay on the map.
TEST_P(BoosterPickups, TheBoostersOwnCellEmptiesWhileTheLeaderRollsIn) {
  const Pickup& p = GetParam();
  Cube* leader = StartRun();
  const IntVec2 at = kStart + StepOf(p.approach);
  // The cell is set before ShowMapAt, because the tile object is made from the kind the cell has
  // at that moment.
  SetCell(at, p.kind);
  map->ShowMapAt(kStart);  // the booster tile is in the window, a trigger on its cell
  // Without a tile object there would be nothing to touch, and the wait below would fail for the
  // wrong reason.
  ASSERT_EQ(map->activeTiles.count(at), 1u);

  if (p.approach == MapDir::North) controller->OnForwardDown();
  if (p.approach == MapDir::West) controller->OnLeftDown();
  if (p.approach == MapDir::East) controller->OnRightDown();
  // One frame passes between press and release. Letting go of both sides serves the West and East
  // rows alike.
  Frames(1);
  controller->OnLeftUp();
  controller->OnRightUp();
  // Polling stops on the first frame that finds the booster held, which is what lets the next
  // check catch the leader in mid-roll.
  ASSERT_TRUE(FramesUntil([&] { return controller->booster.Get() != nullptr; }, 30)) << "picked on the way in";

  EXPECT_TRUE(leader->IsRolling()) << "touched before the roll ended";
  EXPECT_EQ(CellAt(at), TileType::FLOOR);
  EXPECT_EQ(controller->boosterSkill, p.lent);
  EXPECT_EQ(CellAt(kStart), TileType::FLOOR);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Approaches, BoosterPickups,
    ::testing::Values(Pickup{"LogAhead", MapDir::North, TileType::BOOSTER_LOG, CubeSkill::BridgeBuilder},
                      Pickup{"AxeToTheLeft", MapDir::West, TileType::BOOSTER_AXE, CubeSkill::TreeStomper},
                      Pickup{"LogToTheRight", MapDir::East, TileType::BOOSTER_LOG, CubeSkill::BridgeBuilder}),
    [](const ::testing::TestParamInfo<Pickup>& row) { return std::string(row.param.name); });

// A booster lying on `cell`, made as the map's template makes it.
Booster* LayBooster(Scene& scene, Map* map, IntVec2 cell, BoosterType type) {
  // The trigger box sits on the root and the single renderer on the icon child. The blinking test
  // finds that renderer through GetComponentInChildren.
  GameObject* o = GameObject::Create(scene, "booster", &map->transform());
  o->AddComponent<BoxCollider>()->SetIsTrigger(true);
  GameObject* icon = GameObject::Create(scene, "icon", &o->transform());
  icon->AddComponent<MeshRenderer>();
  auto* b = o->AddComponent<Booster>();
  b->boosterType = type;
  b->Init();
  o->transform().SetPosition(cell.ToVector3(0.5f));
  return b;
}

// In the 7.05 s row `blinking` is not compared with anything, since by then there is no booster
// left to ask.
struct CarryCase {
  double seconds;  // carried for this long
  bool carried;
  bool blinking;
};

TEST_F(Skills, ACarriedBoosterBlinksFromTwoThirdsOfItsTimeAndExpiresAtSeven) {
  // Default times: blinking from 7 x 0.67 = 4.69 s, gone at 7 s.
  const CarryCase table[] = {{4.6, true, false}, {4.75, true, true}, {6.9, true, true}, {7.05, false, false}};
  // Carrying time cannot be wound back, so each row starts a new run and lays a new booster.
  for (const CarryCase& c : table) {
    SCOPED_TRACE(c.seconds);
    Cube* leader = StartRun();
    Booster* b = LayBooster(scene, map, kStart + IntVec2(0, 3), BoosterType::Log);
    // The raw pointer dangles once the booster is destroyed; the Ref turns null instead and is
    // what the checks after the wait must use.
    const Ref<Booster> ref(b);
    controller->OnBoosterPickup(leader, b);
    EXPECT_TRUE(b->statusMode);
    EXPECT_FALSE(b->GetComponent<BoxCollider>()->enabled()) << "a carried booster cannot be touched again";
    Seconds(c.seconds);
    EXPECT_EQ(ref.Get() != nullptr, c.carried);
    EXPECT_EQ(controller->boosterSkill, c.carried ? CubeSkill::BridgeBuilder : CubeSkill::None);
    if (Booster* still = ref.Get()) {
      EXPECT_EQ(still->IsBlinking(), c.blinking);
      // Height and trailing are checked apart: y must equal the carry height, while the distance
      // to the leader is measured with both heights set to 0.
      EXPECT_NEAR(still->transform().position().y, Booster::kCarryHeight, 1e-4);
      EXPECT_LT(glm::distance(Utils::withY(still->transform().position(), 0), Utils::withY(leader->transform().position(), 0)), 0.01f)
          << "it trails the leader";
    }
    // Ends the row. A booster still carried is expired first, and a frame lets its delayed
    // destruction finish before the scene is cleared and set up again.
    if (b = ref.Get(); b) b->ForceExpire();
    Frames(1);
    scene.Clear();
    SetUp();
  }
}

TEST_F(Skills, BlinkingTogglesTheFirstRendererEveryTenthOfASecond) {
  Cube* leader = StartRun();
  Booster* b = LayBooster(scene, map, kStart, BoosterType::Axe);
  controller->OnBoosterPickup(leader, b);
  MeshRenderer* r = b->GetComponentInChildren<MeshRenderer>(true);
  b->AnimateBlinkFade();
  b->AnimateBlinkFade();  // a second start does not double the pace
  std::vector<bool> shown;
  // Sampling comes before waiting, so the samples fall at 0, 0.1, 0.2 and 0.3 s. The first is
  // already hidden, as blinking begins with a toggle. Two routines running at once would undo each
  // other's toggles and break the pattern.
  for (int i = 0; i < 4; ++i) {
    shown.push_back(r->enabled());
    Seconds(0.1);
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, true, false, true}));
}

TEST_F(Skills, ALyingBoosterTurnsInPlaceAndACarriedOneToo) {
  Cube* leader = StartRun();
  Booster* lying = LayBooster(scene, map, kStart + IntVec2(2, 2), BoosterType::Log);
  Booster* carried = LayBooster(scene, map, kStart + IntVec2(-2, 2), BoosterType::Axe);
  controller->OnBoosterPickup(leader, carried);
  const Vec3 at = lying->transform().position();
  // Half a second at 160 degrees a second gives 80 degrees. atan2(x, z) measures the turn from +Z,
  // so an unturned booster would read 0. The tolerance of 1.5 degrees is about 0.01 s of turning.
  Seconds(0.5);
  for (Booster* b : {lying, carried}) {
    const Vec3 forward = b->transform().rotation() * Vec3(0, 0, 1);
    EXPECT_NEAR(glm::degrees(std::atan2(forward.x, forward.z)), 80.0f, 1.5f) << "160 degrees a second";
  }
  // Exact equality is meant: turning must not move a lying booster at all.
  EXPECT_EQ(lying->transform().position(), at);
  EXPECT_FALSE(lying->statusMode);
}

TEST_F(Skills, TheAxeThenTheLogThreeSecondsLaterLendsTheLogForAFullSevenSeconds) {
  Cube* leader = StartRun();
  Booster* axe = LayBooster(scene, map, kStart, BoosterType::Axe);
  const Ref<Booster> axeRef(axe);
  int axeExpiries = 0;
  axe->OnBoosterExpired.push_back([&] { ++axeExpiries; });
  controller->OnBoosterPickup(leader, axe);
  EXPECT_EQ(controller->boosterSkill, CubeSkill::TreeStomper);
  Seconds(3.0);
  Booster* log = LayBooster(scene, map, kStart, BoosterType::Log);
  const Ref<Booster> logRef(log);
  // Taking the second booster expires the first inside this call, so the counter is already 1
  // before another frame runs.
  controller->OnBoosterPickup(leader, log);
  EXPECT_EQ(axeExpiries, 1);
  EXPECT_EQ(controller->boosterSkill, CubeSkill::BridgeBuilder);
  // The expired axe's object outlives the call and is gone after the next frame.
  Frames(1);
  EXPECT_EQ(axeRef.Get(), nullptr);
  // The log has now been carried for about 6.9 s and the axe was taken 9.9 s ago. Had the axe's
  // timer stayed in charge, the skill would have ended 4 s into the log's time.
  Seconds(6.9);
  EXPECT_EQ(controller->boosterSkill, CubeSkill::BridgeBuilder) << "its own seven seconds, not the axe's";
  EXPECT_NE(logRef.Get(), nullptr);
  Seconds(0.2);
  EXPECT_EQ(controller->boosterSkill, CubeSkill::None);
  EXPECT_EQ(logRef.Get(), nullptr);
  // The axe's own seven-second mark has passed as well, so an old timer left running would have
  // raised the event a second time.
  EXPECT_EQ(axeExpiries, 1);
}

TEST_F(Skills, ForceExpireStopsBlinkingRaisesTheEventOnceAndDestroysTheBooster) {
  Cube* leader = StartRun();
  Booster* b = LayBooster(scene, map, kStart, BoosterType::Log);
  const Ref<Booster> ref(b);
  int expiries = 0;
  b->OnBoosterExpired.push_back([&] { ++expiries; });
  controller->OnBoosterPickup(leader, b);
  b->AnimateBlinkFade();
  b->ForceExpire();
  // The booster still exists here, because destruction waits for the frame. The second call must
  // therefore notice that it has already expired.
  b->ForceExpire();
  EXPECT_EQ(expiries, 1);
  EXPECT_FALSE(b->IsBlinking());
  // The controller lets go of the booster and its skill at once, without waiting for the object to
  // disappear.
  EXPECT_EQ(controller->booster.Get(), nullptr);
  EXPECT_EQ(controller->boosterSkill, CubeSkill::None);
  Frames(1);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(Skills, ABoosterFollowsTheFriendWhoTakesOverAndExpiresWithTheLastCube) {
  Cube* leader = StartRun();
  std::vector<Cube*> queue = QueueBehind(leader, 1);
  Booster* b = LayBooster(scene, map, kStart, BoosterType::Log);
  const Ref<Booster> ref(b);
  controller->OnBoosterPickup(leader, b);
  Frames(2);
  // The carrier dies while a friend is queued. The booster belongs to the group and not to the
  // cube that touched it, so it must outlive this cube.
  leader->Die();
  Frames(6);
  ASSERT_EQ(controller->leaderCube.Get(), queue[0]);
  ASSERT_NE(ref.Get(), nullptr) << "the new leader carries it on";
  EXPECT_LT(std::abs(ref->transform().position().z - queue[0]->transform().position().z), 0.05f);
  // Now nobody is left to take over, and the booster has to go although its seven seconds are not
  // up.
  queue[0]->Die();
  Frames(2);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(controller->boosterSkill, CubeSkill::None);
}

// --- Chests ----------------------------------------------------------------------

TEST_F(Skills, OneKeyOpensTheFirstChestAndTheSecondShowsASingleNeedKeyMarker) {
  // The templates are written before ShowMapAt builds the chest tiles. "NeedKey" is also the
  // object name the count at the end looks for.
  assets.Write("NeedKey.json", R"({"name": "NeedKey"})");
  assets.Write("Floors/chest.json", map_test::TileTemplate("chest", R"({"type": "Chest"})"));
  assets.Write("Floors/gold_coin.json", R"({"name": "gold_coin"})");
  StartRun();
  const IntVec2 first = kStart + IntVec2(0, 1);
  const IntVec2 second = kStart + IntVec2(0, 2);
  SetCell(first, TileType::CHEST);
  SetCell(second, TileType::CHEST);
  map->ShowMapAt(kStart);
  manager->session->setKeyCount(1);
  // Events raised before this point are taken off by comparing with a baseline.
  const int coinsBefore = events[GE::ChangeCoin];
  // The cube argument is null, so opening a chest has to work from the cell alone.
  controller->OnLeaderGiftPickup(nullptr, first);
  EXPECT_EQ(CellAt(first), TileType::FLOOR);
  EXPECT_EQ(manager->session->keyCount(), 0);
  Seconds(2.0);
  EXPECT_GT(events[GE::ChangeCoin], coinsBefore) << "the chest pays";

  for (int i = 0; i < 5; ++i) controller->OnLeaderGiftPickup(nullptr, second);  // idle frames on the chest
  EXPECT_EQ(CellAt(second), TileType::CHEST);
  int markers = 0;
  // Markers are counted over every chest object in the scene, so one wrongly put on the first
  // chest would show up too.
  for (Chest* chest : scene.FindObjectsOfType<Chest>()) {
    for (int i = 0; i < chest->transform().childCount(); ++i) {
      if (chest->transform().GetChild(i)->gameObject()->name() == "NeedKey") ++markers;
    }
  }
  EXPECT_EQ(markers, 1);
}

// --- Alien warp --------------------------------------------------------------------

TEST_F(Skills, TheAlienWarpsFiveToSevenRowsAheadAndAlwaysThreeColumnsAside) {
  StartRun();
  std::set<std::pair<int, int>> seen;
  // Two sides times three rows make six targets. With even odds, the chance that 200 draws miss
  // one of them is far below one in a billion.
  for (int i = 0; i < 200; ++i) {
    const std::optional<IntVec2> p = controller->FindAlienWarpPosition(kStart);
    ASSERT_TRUE(p);
    const IntVec2 d = *p - kStart;
    EXPECT_EQ(std::abs(d.x), 3);
    EXPECT_GE(d.y, 5);
    EXPECT_LE(d.y, 7);
    seen.insert({d.x, d.y});
  }
  EXPECT_EQ(seen.size(), 6u) << "both sides, every row offset";
  // Only floor will do: with the East side blocked every warp goes West.
  for (int row = 5; row <= 7; ++row) SetCell(kStart + IntVec2(3, row), TileType::TREE);
  // A search that still tried East half of the time would show itself within 50 draws. West is
  // still floor, so each draw has a result to dereference.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(controller->FindAlienWarpPosition(kStart)->x, kStart.x - 3);
  for (int row = 5; row <= 7; ++row) SetCell(kStart + IntVec2(-3, row), TileType::HOLE);
  EXPECT_FALSE(controller->FindAlienWarpPosition(kStart)) << "no floor within reach: no warp";
}

// --- Dying scream ----------------------------------------------------------------

class FakeCreature : public Actor, public CubeContactTarget {
 public:
  explicit FakeCreature(ActorType type = ActorType::Frog) : Actor(type) {}
  // Only counts and leaves the object alive, so a creature that was killed can be told from one
  // that was removed.
  void Die() override { ++deaths; }
  int deaths = 0;
};

TEST_F(Skills, TheDyingScreamKillsEveryEnemyAndRemovesBulletsAndBunnyKings) {
  StartRun();
  // `dies` means that Die() was called, `removed` that the object itself was destroyed. The Key
  // row has neither and must come through untouched.
  struct Row {
    ActorType type;
    bool dies;
    bool removed;
  };
  const Row rows[] = {{ActorType::Frog, true, false},          {ActorType::Bee, true, false},
                      {ActorType::Scorpion, true, false},      {ActorType::Snake, true, false},
                      {ActorType::ShooterFlower, true, false}, {ActorType::BulletStraight, false, true},
                      {ActorType::BunnyKing, false, true},     {ActorType::Key, false, false}};
  std::vector<std::pair<Ref<FakeCreature>, Row>> made;
  for (const Row& r : rows) {
    GameObject* o = GameObject::Create(scene, "actor", &map->transform());
    auto* a = o->AddComponent<FakeCreature>(r.type);
    made.emplace_back(Ref<FakeCreature>(a), r);
  }
  controller->DyingScream();
  // Removal takes effect by the end of a frame, so the Refs are read after one.
  Frames(1);
  for (auto& [ref, r] : made) {
    SCOPED_TRACE(ToString(r.type));
    EXPECT_EQ(ref.Get() == nullptr, r.removed);
    if (FakeCreature* c = ref.Get()) {
      // Exactly one death is expected, so a scream that reached the same creature twice would
      // fail.
      EXPECT_EQ(c->deaths, r.dies ? 1 : 0);
    }
  }
}

}  // namespace
}  // namespace controller_test
