// Reactions: cells (flowers, hollows, nail boards, chests), damage and the
// Quantum hit points, the hit flash and its lifetime, death, the contact rules
// with creatures, bullets, the bunny king and keys, and the Shooter's arrows.
#include <set>

#include "cube_fixture.h"
#include "game/actors/key.h"
#include "game/core/global.h"
#include "game/cubes/cube_contact_target.h"
#include "game/map/prefab_root.h"

namespace cube_test {
namespace {

// A creature standing in for the real ones: its kind, harmlessness and deaths.
class FakeCreature : public Actor, public CubeContactTarget {
 public:
  explicit FakeCreature(ActorType kind) : Actor(kind) {}
  // Counts without destroying anything, so the tests can still read the creature after the
  // contact.
  void Die() override { ++deaths; }
  // The flag is set by each test after construction; a new creature counts as dangerous.
  bool IsHarmless() const override { return harmless; }
  int deaths = 0;
  bool harmless = false;
};

class CubeReactionsTest : public CubeFixture {
 protected:
  void SetUp() override {
    CubeFixture::SetUp();
    // Lays a 7 x 7 block of floor around the start, so that whatever the map put there cannot
    // react with the cubes. Only the cells are replaced here, not their tile objects.
    for (int dx = -3; dx <= 3; ++dx) {
      for (int dy = -3; dy <= 3; ++dy) SetCell(Global::startPos + IntVec2(dx, dy), TileType::FLOOR);
    }
    // Each dispatch adds one entry, so the size of `coins` counts events and its values are the
    // amounts. An event without arguments is stored as -1, which fails every range check that
    // starts at 1.
    GameEventManager::Inst()->Subscribe(
        GE::ChangeCoin, GameEventManager::Callback{this, "coins", [this](const EventArgs* a) {
                                                     coins.push_back(a ? a->Get<int>("deltaCount") : -1);
                                                   }});
  }

  // A cube with a recorded handler, damage allowed or not.
  Cube* Watched(CubeSkill skill, bool allowDamage, CallbackLog& log, IntVec2 cell = Global::startPos) {
    // The handler is attached after the cube is made, so nothing from its creation is logged. It
    // holds a plain pointer to `log`, which must therefore outlive the cube's callbacks.
    Cube* cube = MakeCube(skill, cell);
    cube->eventHandler = log.MakeHandler();
    cube->allowEnemyCollisionDamage = allowDamage;
    return cube;
  }

  // An object with a trigger box and, optionally, an actor component.
  template <class T, class... Args>
  std::pair<GameObject*, T*> Thing(const Vec3& position, Args&&... args) {
    // The collider is returned to the cube by hand: tests pass it to OnTriggerEnter themselves, so
    // a contact happens exactly when the test says so. Further arguments go to the component's
    // constructor.
    GameObject* o = GameObject::Create(scene, "thing");
    o->transform().SetPosition(position);
    o->AddComponent<BoxCollider>()->SetIsTrigger(true);
    T* t = o->AddComponent<T>(std::forward<Args>(args)...);
    return {o, t};
  }

  // The layer name is what makes the bullet an enemy's or a player's; everything else about it is
  // the same for both.
  BulletStraight* Bullet(const Vec3& position, const Vec3& direction, const char* layer) {
    GameObject* o = GameObject::Create(scene, "bullet");
    o->AddComponent<BoxCollider>()->SetSize(Vec3(0.1f));
    o->GetComponent<BoxCollider>()->SetIsTrigger(true);
    auto* bullet = o->AddComponent<BulletStraight>();
    bullet->Init(position, direction, 2.0f, 4, layer);
    return bullet;
  }

  static Collider& ColliderOf(GameObject* o) { return *o->GetComponent<Collider>(); }

  std::vector<int> coins;
};

// --- Cells -----------------------------------------------------------------------

TEST_F(CubeReactionsTest, EachCellKindHasItsReaction) {
  // `coinEvents` counts dispatches, not coins: a flower gives one event that carries 1 or 2 coins.
  struct Row {
    TileType kind;
    TileType after;  // the cell's kind after the reaction
    int coinEvents;  // "GE_ChangeCoin" dispatches
    int hurts;
    bool gift;
    CubeState state;
  };
  const Row rows[] = {
      {TileType::FLOWER, TileType::FLOOR, 1, 0, false, CubeState::Idle},
      {TileType::NAIL_BOARD, TileType::NAIL_BOARD, 0, 1, false, CubeState::Dead},
      {TileType::CHEST, TileType::CHEST, 0, 0, true, CubeState::Idle},
      {TileType::HOLE, TileType::HOLE, 0, 0, false, CubeState::Falling},
      {TileType::LOTUS_LEAF, TileType::HOLE, 0, 0, false, CubeState::Falling},  // the leaf sinks with it
      {TileType::FLOOR, TileType::FLOOR, 0, 0, false, CubeState::Idle},
      {TileType::TREE, TileType::TREE, 0, 0, false, CubeState::Idle},
      {TileType::NAIL_BOARD_CRUSHED, TileType::NAIL_BOARD_CRUSHED, 0, 0, false, CubeState::Idle},
      {TileType::FLOAT_LOG, TileType::FLOAT_LOG, 0, 0, false, CubeState::Idle},
  };
  // Nine rows take the columns -3 to 5, so no reaction can touch another row's cell. Columns 4 and
  // 5 lie outside the floor block, which does not matter because PlaceTile sets the cell itself.
  int column = -3;
  for (const Row& row : rows) {
    SCOPED_TRACE(ToString(row.kind));
    const IntVec2 cell = Global::startPos + IntVec2(column++, 2);
    PlaceTile(cell, row.kind);
    coins.clear();
    CallbackLog log;
    Cube* cube = Watched(CubeSkill::None, true, log, cell);
    // Called directly and with no frame stepped, so exactly one reaction is measured. A frame
    // would make an idle cube react again.
    cube->ReactToCurrentTile();
    EXPECT_EQ((*map)[cell].tileType, row.after);
    EXPECT_EQ(static_cast<int>(coins.size()), row.coinEvents);
    for (int c : coins) {
      EXPECT_GE(c, 1);
      EXPECT_LE(c, 2);
    }
    EXPECT_EQ(log.Count("OnHurt"), row.hurts);
    EXPECT_EQ(log.Count("OnGiftPuckup"), row.gift ? 1 : 0);
    if (row.gift) {
      EXPECT_EQ(log.giftCells.at(0), cell);
    }
    EXPECT_EQ(cube->state, row.state);
    // Falling reports a death just as dying does, so the nail board, the hole and the leaf each
    // give one OnDeath.
    EXPECT_EQ(log.Count("OnDeath"), row.state == CubeState::Idle ? 0 : 1);
  }
}

TEST_F(CubeReactionsTest, FlowerCoinsDependOnGoldCollector) {
  for (const CubeSkill skill : {CubeSkill::None, CubeSkill::GoldCollector}) {
    SCOPED_TRACE(CubeSkillName(skill));
    // The range is 1 to 5 with the skill and 1 to 2 without, so `most` is also the number of
    // different amounts that can come up.
    const int most = skill == CubeSkill::GoldCollector ? 5 : 2;
    std::set<int> seen;
    Cube* cube = MakeCube(skill);
    // With even odds, 80 draws miss one of five amounts about once in eleven million runs.
    for (int i = 0; i < 80; ++i) {
      // The reaction turns the flower into floor, so it has to be planted again for each draw.
      PlaceTile(Global::startPos, TileType::FLOWER);
      coins.clear();
      cube->ReactToCurrentTile();
      ASSERT_EQ(coins.size(), 1u);
      EXPECT_GE(coins[0], 1);
      EXPECT_LE(coins[0], most);
      seen.insert(coins[0]);
    }
    EXPECT_EQ(static_cast<int>(seen.size()), most);  // every amount comes up
    // The cube is removed before the next skill's turn, or it would stand on the same cell and
    // compete for the flowers.
    engine::Destroy(cube->gameObject());
    Step();
  }
}

TEST_F(CubeReactionsTest, LargePickupRadiusPicksTheWholeBlockEachPaidApart) {
  const IntVec2 c = Global::startPos;
  // Plants 5 x 5 = 25 flowers. The wide cube should take the inner 3 x 3 and leave the outer ring
  // of 16, which shows that its reach ends at one cell.
  for (int dx = -2; dx <= 2; ++dx) {
    for (int dy = -2; dy <= 2; ++dy) PlaceTile(c + IntVec2(dx, dy), TileType::FLOWER);
  }
  Cube* plain = MakeCube(CubeSkill::None, c);
  plain->ReactToCurrentTile();
  EXPECT_EQ(coins.size(), 1u);
  EXPECT_EQ((*map)[c].tileType, TileType::FLOOR);
  EXPECT_EQ((*map)[c + IntVec2(1, 0)].tileType, TileType::FLOWER);
  engine::Destroy(plain->gameObject());
  Step();

  // The plain cube has picked the middle flower, so it is replanted; otherwise the wide cube would
  // find eight instead of nine.
  PlaceTile(c, TileType::FLOWER);
  coins.clear();
  Cube* wide = MakeCube(CubeSkill::LargePickupRadius, c);
  wide->ReactToCurrentTile();
  EXPECT_EQ(coins.size(), 9u);
  for (int dx = -2; dx <= 2; ++dx) {
    for (int dy = -2; dy <= 2; ++dy) {
      const bool inner = std::abs(dx) <= 1 && std::abs(dy) <= 1;
      EXPECT_EQ((*map)[c + IntVec2(dx, dy)].tileType, inner ? TileType::FLOOR : TileType::FLOWER) << dx << ", " << dy;
    }
  }
}

TEST_F(CubeReactionsTest, AnIdleCubeReactsOnEveryFrame) {
  Cube* cube = MakeCube();
  // The cube is already standing idle when the flower appears under it, so no arrival can be the
  // cause of the pickup.
  Step();
  PlaceTile(Global::startPos, TileType::FLOWER);
  Step();
  EXPECT_EQ(coins.size(), 1u);
  EXPECT_EQ((*map)[Global::startPos].tileType, TileType::FLOOR);
  EXPECT_TRUE(cube->IsIdle());
}

// --- Damage, Quantum and the nail board -------------------------------------------------

TEST_F(CubeReactionsTest, QuantumHasTwoHitPointsAndRegainsOneAfterFiveSeconds) {
  CallbackLog log;
  Cube* cat = Watched(CubeSkill::Quantum, true, log);
  EXPECT_EQ(cat->maxHp, 2);
  EXPECT_EQ(cat->hp, 2);
  ASSERT_NE(cat->quantumRipple.Get(), nullptr);
  EXPECT_TRUE(cat->quantumRipple->activeSelf());
  cat->Hurt(1);
  EXPECT_EQ(cat->hp, 1);
  EXPECT_TRUE(cat->IsIdle());
  EXPECT_TRUE(cat->inQuantumState);
  // The ripple shows the spare hit point: it is visible at full strength and hidden while the cube
  // is in its quantum state.
  EXPECT_FALSE(cat->quantumRipple->activeSelf());
  Step(295);  // 4.92 s
  EXPECT_EQ(cat->hp, 1);
  // 305 frames make 5.08 s, so the hit point has to come back between 4.92 and 5.08 s after the
  // hit.
  Step(10);
  EXPECT_EQ(cat->hp, 2);
  EXPECT_FALSE(cat->inQuantumState);
  EXPECT_TRUE(cat->quantumRipple->activeSelf());
  // The ripple follows the cube, just above the ground.
  EXPECT_FLOAT_EQ(cat->quantumRipple->transform().position().y, Cube::kRippleHeight);
  // Two hits within five seconds kill it.
  cat->Hurt(1);
  // One second is too short to regain anything, so the hits take hp from 2 to 1 to 0.
  Step(60);
  cat->Hurt(1);
  EXPECT_TRUE(cat->IsDead());
  // One hit before the recovery and two after it make three.
  EXPECT_EQ(log.Count("OnHurt"), 3);
  EXPECT_EQ(log.Count("OnDeath"), 1);
}

TEST_F(CubeReactionsTest, PlainCubeDiesAtItsFirstDamage) {
  CallbackLog log;
  Cube* cube = Watched(CubeSkill::None, true, log);
  cube->Hurt(1);
  EXPECT_TRUE(cube->IsDead());
  EXPECT_EQ(cube->hp, 0);
  // A dead cube ignores damage. Comparing the whole list also fixes the order: the hurt is
  // reported before the death.
  cube->Hurt(1);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"OnHurt", "OnDeath"}));
}

// Mended: an idle cube reacts every frame, so a Quantum cube on a nail board
// used to lose its second hit point on the frame after the first.
TEST_F(CubeReactionsTest, QuantumCubeStandingOnANailBoardIsHurtOncePerArrival) {
  const IntVec2 board = Global::startPos;
  SetCell(board, TileType::NAIL_BOARD);
  CallbackLog log;
  Cube* cat = Watched(CubeSkill::Quantum, true, log, board);
  // No roll brought the cube here; the reaction of an idle cube to its own cell deals this first
  // hit.
  Step();
  EXPECT_EQ(cat->hp, 1);
  Step(120);
  EXPECT_EQ(cat->hp, 1);
  EXPECT_TRUE(cat->IsIdle());
  EXPECT_EQ(log.Count("OnHurt"), 1);
  // Still standing there when the hit point comes back: the board has had its go.
  Step(200);
  EXPECT_EQ(cat->hp, 2);
  // Leaving and coming back is a new arrival.
  cat->Move(MapDir::East);
  StepUntilIdle(cat);
  cat->Move(MapDir::West);
  StepUntilIdle(cat);
  EXPECT_EQ(cat->hp, 1);
  EXPECT_EQ(log.Count("OnHurt"), 2);
  // A second board right after the first hurts on arrival too, and kills.
  SetCell(board + IntVec2(0, 1), TileType::NAIL_BOARD);
  // The cube dies and is destroyed during the wait, so a Ref is needed; StepUntilIdle stops once
  // it turns null.
  const Ref<Cube> ref(cat);
  // The cube starts this roll with one hit point, and far less than five seconds pass before it
  // arrives, so the second board takes its last.
  cat->Move(MapDir::North);
  StepUntilIdle(ref, 30);
  EXPECT_FALSE(ref.Get());
  EXPECT_EQ(log.Count("OnDeath"), 1);
}

TEST_F(CubeReactionsTest, DeathRemovesTheCubeAndLeavesItsDeathEffectToFinish) {
  CallbackLog log;
  Cube* cube = Watched(CubeSkill::None, true, log);
  const Ref<GameObject> body(cube->gameObject());
  // The effects are remembered before the death, because after the next frame the cube can no
  // longer be asked for them.
  const Ref<GameObject> death(cube->deathParticle), grass(cube->grassParticle), hit(cube->hitParticle),
      water(cube->waterParticle);
  cube->Die();
  // A second death must change nothing: OnDeath is counted once below.
  cube->Die();
  EXPECT_EQ(log.Count("OnDeath"), 1);
  EXPECT_TRUE(cube->IsDead());
  // The body lives on until the frame ends, and the zero scale hides it for that time.
  EXPECT_EQ(cube->transform().localScale(), Vec3(0));
  ASSERT_TRUE(death.Get());
  EXPECT_TRUE(death->GetComponentInChildren<ParticleSystem>(true)->isPlaying());
  EXPECT_FLOAT_EQ(death->transform().position().y, Cube::kEffectHeight);
  // Effects from the pools go back there instead of being destroyed.
  const auto gone = [](const Ref<GameObject>& effect) {
    // An effect counts as gone if it was destroyed, or if it lies inactive in its pool.
    GameObject* o = effect.Get();
    if (!o) return true;
    const auto* root = o->GetComponent<PrefabRoot>();
    return root && root->inPool && !o->activeSelf();
  };
  Step();
  EXPECT_FALSE(body.Get());
  EXPECT_TRUE(gone(grass));
  EXPECT_TRUE(gone(hit));
  EXPECT_TRUE(gone(water));
  // The death effect must outlast the cube, so it cannot be destroyed along with the body as the
  // other three are put away.
  ASSERT_TRUE(death.Get());
  EXPECT_FALSE(gone(death));
  EXPECT_TRUE(death->activeInHierarchy());
  Step(180);  // its particles live about a second
  EXPECT_TRUE(gone(death));
}

// --- The hit flash ------------------------------------------------------------------

TEST_F(CubeReactionsTest, HitFlashShowsTheHitMaterialForFiftyMilliseconds) {
  Cube* cat = MakeCube(CubeSkill::Quantum);
  // Three hit points let the cube live through both hits below.
  cat->hp = cat->maxHp = 3;
  MeshRenderer* renderer = cat->cubeRenderer.Get();
  ASSERT_NE(renderer, nullptr);
  Material* normal = renderer->material();
  EXPECT_EQ(cat->defaultMaterial.Get(), normal);
  cat->Hurt(1);
  EXPECT_TRUE(cat->isHurting);
  EXPECT_EQ(renderer->material(), hitMaterial);
  EXPECT_FLOAT_EQ(cat->hitParticle->transform().position().y, Cube::kEffectHeight);
  // Two frames are 33 ms and the third reaches 50 ms. If the second hit restarted the flash, it
  // would last until about 83 ms, and the check after the third frame would fail.
  Step(2);
  cat->Hurt(1);  // during the flash: no second flash, no longer flash
  EXPECT_EQ(renderer->material(), hitMaterial);
  Step();
  EXPECT_FALSE(cat->isHurting);
  EXPECT_EQ(renderer->material(), normal);
}

// Mended: the revert is bound to the cube. Destroying the cube, its object or
// its default material during the flash leaves nothing behind that fires.
TEST_F(CubeReactionsTest, HitFlashRevertNeverReachesWhatIsGone) {
  // Routines of every scheduler a revert could sit on.
  auto routines = [] { return RoutineScheduler::Main().Count() + FuncRunner::Inst()->scheduler().Count(); };
  // Compared as a difference, since other routines may already be running before the first hit.
  const size_t routinesBefore = routines();
  {
    Cube* cat = MakeCube(CubeSkill::Quantum);
    cat->Hurt(1);
    // The hit adds exactly one routine, the pending revert.
    EXPECT_EQ(routines(), routinesBefore + 1);
    engine::Destroy(cat->gameObject());
    // Ten frames are 167 ms, well past the 50 ms at which the revert would have fired.
    Step(10);
    EXPECT_EQ(routines(), routinesBefore);
  }
  {
    // The preview and loading views strip the Cube off a model and keep the object.
    Cube* cat = MakeCube(CubeSkill::Quantum);
    GameObject* model = cat->gameObject();
    cat->Hurt(1);
    // Destroys the component alone. The model stays in the scene, so the revert cannot count on
    // the object's end to stop it.
    scene.Destroy(cat);
    Step(10);
    EXPECT_EQ(routines(), routinesBefore);
    EXPECT_TRUE(engine::Exists(model));
    engine::Destroy(model);
    Step();
  }
  {
    Cube* cat = MakeCube(CubeSkill::Quantum);
    // The unique_ptr owns this material; the cube and its renderer merely point at it.
    auto temporary = std::make_unique<Material>();
    cat->cubeRenderer->SetMaterial(temporary.get());
    cat->defaultMaterial = temporary.get();
    cat->Hurt(1);
    // The material to go back to disappears in mid-flash. The revert must notice this and fall
    // back on the renderer's named material.
    temporary.reset();
    Step(3);
    EXPECT_FALSE(cat->isHurting);
    Material* shown = cat->cubeRenderer->material();
    EXPECT_NE(shown, hitMaterial);
    EXPECT_EQ(shown, Materials::Get(cat->cubeRenderer->materialName));  // back to its named material
  }
  // The hit material is shared by all cubes and must survive everything done above.
  EXPECT_TRUE(engine::Exists(hitMaterial));
}

TEST_F(CubeReactionsTest, FallingDuringTheFlashEndsIt) {
  SetCell(Global::startPos + IntVec2(0, 1), TileType::HOLE);
  Cube* cat = MakeCube(CubeSkill::Quantum);
  cat->Hurt(1);
  // No frame is stepped after the hit, so the flash cannot have run out by itself: Fall has to end
  // it and put the material back.
  cat->Fall();
  EXPECT_FALSE(cat->isHurting);
  EXPECT_EQ(cat->cubeRenderer->material(), cat->defaultMaterial.Get());
  // A fallen cube has reported its death; damage cannot make it die again.
  CallbackLog log;
  // The log is attached after the fall, so any entry in it could come only from the damage that
  // follows.
  cat->eventHandler = log.MakeHandler();
  cat->Hurt(5);
  EXPECT_TRUE(cat->IsFalling());
  EXPECT_TRUE(log.calls.empty());
}

// --- Contacts with creatures ------------------------------------------------------------

TEST_F(CubeReactionsTest, CreatureContactsFollowKindSkillAndDamageRules) {
  struct Row {
    const char* name;
    ActorType kind;
    CubeSkill skill;
    bool allowDamage;
    bool harmless;
    bool markedBefore;
    int hurts;
    int creatureDeaths;
    bool markedAfter;
    int coinEvents;
  };
  // A creature already marked does nothing more. Otherwise a contact that takes effect marks and
  // kills the creature, even when the cube's skill or its waiting state spares the cube. A
  // harmless frog is left alone and unmarked, though FrogToGold still pays for it.
  const Row rows[] = {
      {"bee hurts", ActorType::Bee, CubeSkill::None, true, false, false, 1, 1, true, 0},
      {"bee on a waiting cube", ActorType::Bee, CubeSkill::None, false, false, false, 0, 1, true, 0},
      {"bee stomped", ActorType::Bee, CubeSkill::BeeStomper, true, false, false, 0, 1, true, 0},
      {"bee already hit", ActorType::Bee, CubeSkill::None, true, false, true, 0, 0, true, 0},
      {"snake hurts", ActorType::Snake, CubeSkill::None, true, false, false, 1, 1, true, 0},
      {"snake already hit", ActorType::Snake, CubeSkill::None, true, false, true, 0, 0, true, 0},
      {"scorpion left to itself", ActorType::Scorpion, CubeSkill::None, true, false, false, 0, 0, false, 0},
      {"harmless frog", ActorType::Frog, CubeSkill::None, true, true, false, 0, 0, false, 0},
      {"harmless frog to gold", ActorType::Frog, CubeSkill::FrogToGold, true, true, false, 0, 0, false, 1},
      {"dangerous frog", ActorType::Frog, CubeSkill::FrogToGold, true, false, false, 1, 1, true, 0},
      {"shooter flower hurts", ActorType::ShooterFlower, CubeSkill::None, true, false, false, 1, 1, true, 0},
      {"shooter flower eaten", ActorType::ShooterFlower, CubeSkill::Herbivore, true, false, false, 0, 1, true, 1},
  };
  int column = -3;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    coins.clear();
    CallbackLog log;
    // Twelve rows stand on the columns -3 to 8. No frames are stepped, so the contact made by hand
    // is the only one.
    const IntVec2 cell = Global::startPos + IntVec2(column++, 0);
    Cube* cube = Watched(row.skill, row.allowDamage, log, cell);
    cube->hp = cube->maxHp = 2;  // survives a hit, so the count shows
    auto [o, creature] = Thing<FakeCreature>(cell.ToVector3(0.5f), row.kind);
    creature->harmless = row.harmless;
    // Set before the contact, as if another cube had touched the creature earlier.
    creature->SetHitOnce(row.markedBefore);
    cube->OnTriggerEnter(ColliderOf(o));
    EXPECT_EQ(log.Count("OnAnyTriggerEnter"), 1);
    EXPECT_EQ(log.Count("OnHurt"), row.hurts);
    EXPECT_EQ(cube->hp, 2 - row.hurts);
    EXPECT_EQ(creature->deaths, row.creatureDeaths);
    EXPECT_EQ(creature->HitOnce(), row.markedAfter);
    EXPECT_EQ(static_cast<int>(coins.size()), row.coinEvents);
    for (int c : coins) {
      EXPECT_GE(c, 1);
      EXPECT_LE(c, 2);
    }
  }
}

TEST_F(CubeReactionsTest, FirstCubeToTouchABeeDecides) {
  CallbackLog first, second;
  Cube* a = Watched(CubeSkill::None, true, first);
  Cube* b = Watched(CubeSkill::None, true, second, Global::startPos + IntVec2(1, 0));
  // The bee is placed far from both cubes, so the two calls below are its only contacts and their
  // order is certain.
  auto [o, bee] = Thing<FakeCreature>(Vec3(0.5f, 0.5f, 30), ActorType::Bee);
  a->OnTriggerEnter(ColliderOf(o));
  // The first contact marked the bee, so the second cube is spared although it has the same skill
  // and allows damage.
  b->OnTriggerEnter(ColliderOf(o));
  EXPECT_TRUE(a->IsDead());
  EXPECT_TRUE(b->IsIdle());
  EXPECT_EQ(second.Count("OnHurt"), 0);
  EXPECT_EQ(bee->deaths, 1);
}

TEST_F(CubeReactionsTest, BunnyKingKillsALeadingCubeWhateverItsHitPoints) {
  for (const bool allowDamage : {true, false}) {
    SCOPED_TRACE(allowDamage);
    CallbackLog log;
    // A Quantum cube has two hit points, so dying at a single contact shows that the king kills
    // outright instead of dealing one damage.
    Cube* cat = Watched(CubeSkill::Quantum, allowDamage, log);
    auto [o, king] = Thing<Actor>(cat->transform().position(), ActorType::BunnyKing);
    (void)king;
    cat->OnTriggerEnter(ColliderOf(o));
    EXPECT_EQ(cat->IsDead(), allowDamage);
    EXPECT_EQ(log.Count("OnDeath"), allowDamage ? 1 : 0);
    engine::Destroy(o);
    // A dead cube leaves the scene by itself in the next step; one that survived has to be
    // destroyed here.
    if (!allowDamage) engine::Destroy(cat->gameObject());
    Step();
  }
}

TEST_F(CubeReactionsTest, ContactsWithoutAnActorOnlyReachTheOwnerAndDeadCubesIgnoreAll) {
  CallbackLog log;
  Cube* cube = Watched(CubeSkill::None, true, log);
  // Has a collider but no actor, so the owner hears of the contact and the cube itself does
  // nothing.
  GameObject* plain = GameObject::Create(scene, "wall");
  plain->AddComponent<BoxCollider>()->SetIsTrigger(true);
  cube->OnTriggerEnter(ColliderOf(plain));
  EXPECT_EQ(log.calls, std::vector<std::string>{"OnAnyTriggerEnter"});
  // A creature kind without the cube's side of the contact is ignored (with
  // one warning per kind and process, so not asserted here).
  auto [o, stray] = Thing<Actor>(cube->transform().position(), ActorType::Snake);
  (void)stray;
  // This actor is a snake by kind but does not implement CubeContactTarget, so the cube must leave
  // its hit points alone.
  cube->OnTriggerEnter(ColliderOf(o));
  EXPECT_TRUE(cube->IsIdle());
  EXPECT_EQ(cube->hp, 1);
  cube->Die();
  // Clears what the death itself reported, so the list shows the contact after it and nothing
  // else.
  log.calls.clear();
  cube->OnTriggerEnter(ColliderOf(plain));
  EXPECT_TRUE(log.calls.empty());
}

// --- Bullets -------------------------------------------------------------------------

TEST_F(CubeReactionsTest, EnemyBulletsHurtEvenWaitingCubesAndPlayerBulletsNone) {
  CallbackLog log;
  // Damage from creatures is switched off here; the enemy bullet below must hurt all the same.
  Cube* cat = Watched(CubeSkill::Quantum, false, log);
  const Vec3 at = cat->transform().position();
  cat->OnTriggerEnter(ColliderOf(Bullet(at, Vec3(0, 0, 1), BulletStraight::kPlayerLayer)->gameObject()));
  EXPECT_EQ(cat->hp, 2);
  cat->OnTriggerEnter(ColliderOf(Bullet(at, Vec3(0, 0, 1), BulletStraight::kEnemyLayer)->gameObject()));
  EXPECT_EQ(cat->hp, 1);
  EXPECT_EQ(log.Count("OnHurt"), 1);
}

TEST_F(CubeReactionsTest, BulletBouncerSendsEnemyBulletsBackAsPlayerBullets) {
  CallbackLog log;
  Cube* knight = Watched(CubeSkill::BulletBouncer, true, log);
  const Vec3 at = knight->transform().position();
  // Coming from the South at body height, above the ground tiles.
  BulletStraight* bullet = Bullet(at + Vec3(0, 0.1f, -0.6f), Vec3(0, 0, 1), BulletStraight::kEnemyLayer);
  knight->OnTriggerEnter(ColliderOf(bullet->gameObject()));
  EXPECT_EQ(log.Count("OnHurt"), 0);
  EXPECT_TRUE(bullet->IsOnLayer(BulletStraight::kPlayerLayer));
  EXPECT_NEAR(bullet->flightDirection().z, -1.0f, 1e-4f);
  // Measured after the bounce. In the next 30 frames, half a second, the bullet must travel more
  // than 0.5 to the South, so it really flies back and does not merely report a new direction.
  const float z0 = bullet->transform().position().z;
  Step(30);
  EXPECT_LT(bullet->transform().position().z, z0 - 0.5f);
}

// --- Keys ----------------------------------------------------------------------------

TEST_F(CubeReactionsTest, TouchingAKeyPicksItUpOnce) {
  const IntVec2 cell = Global::startPos + IntVec2(0, 1);
  GameObject* tile = PlaceTile(cell, TileType::KEY);
  ASSERT_NE(tile, nullptr);
  // The key is looked up through the tile's children, and the contact uses the collider beside it.
  Key* key = tile->GetComponentInChildren<Key>();
  ASSERT_NE(key, nullptr);
  Cube* cube = MakeCube();  // a waiting cube picks keys as well
  LogCapture capture;
  cube->OnTriggerEnter(*key->GetComponent<Collider>());
  EXPECT_EQ(keyCount(), 1);
  EXPECT_EQ((*map)[cell].tileType, TileType::FLOOR);
  // Switching the collider off keeps a key from being touched again while its object still exists.
  EXPECT_FALSE(key->GetComponent<Collider>()->enabled());
  EXPECT_TRUE(capture.Contains("key picking: " + cell.ToString()));
}

// --- Shooter ---------------------------------------------------------------------------

TEST_F(CubeReactionsTest, ShooterFiresOneArrowPerSecondWhileALeaderExists) {
  Cube* castle = MakeCube(CubeSkill::Shooter);
  std::set<uint32_t> known;
  std::vector<int> shotFrames;
  auto countNew = [&](int frame) {
    for (BulletStraight* arrow : scene.FindObjectsOfType<BulletStraight>()) {
      // Joins an object's index and generation into one number, so an arrow that reuses the slot
      // of a destroyed one still counts as new. Arrows seen before are skipped, so each is checked
      // once, on the frame it appears.
      if (!known.insert(arrow->id().index * 7919u + arrow->id().generation).second) continue;
      shotFrames.push_back(frame);
      EXPECT_NEAR(arrow->transform().position().y, 0.5f, 1e-4f);
      EXPECT_EQ(arrow->gameObject()->layer(), Layers::NameToLayer("PlayerBullet"));
      EXPECT_EQ(arrow->transform().parent(), &map->transform());
      EXPECT_GE(arrow->flightDirection().z, -1e-4f);  // within 90 degrees of North
      EXPECT_FLOAT_EQ(arrow->speed, 8.0f);
      EXPECT_FLOAT_EQ(arrow->duration, 4.0f);
    }
  };
  // No leader, no arrows.
  for (int f = 1; f <= 90; ++f) {
    Step();
    countNew(f);
  }
  EXPECT_TRUE(shotFrames.empty());
  CubeController::Inst()->SetCubeAsLeader(castle);
  // The timer ran on, so the first arrow comes at once.
  for (int f = 1; f <= 200; ++f) {
    Step();
    countNew(f);
  }
  // Shots come at frame 1 and then about every 60 frames, near 61, 121 and 181. The next would
  // fall near 241, beyond the 200 frames stepped.
  ASSERT_EQ(shotFrames.size(), 4u);
  EXPECT_EQ(shotFrames[0], 1);
  for (size_t i = 1; i < shotFrames.size(); ++i) {
    const int gap = shotFrames[i] - shotFrames[i - 1];
    // Sixty steps of 1/60 s may add up to slightly less than a second, in which case the shot
    // comes one frame later.
    EXPECT_GE(gap, 60);
    EXPECT_LE(gap, 61);
  }
}

}  // namespace
}  // namespace cube_test
