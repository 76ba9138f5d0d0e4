// The named pools: hand-out, taking a tile apart on return, warm-up.
#include <algorithm>

#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/resources/component_registry.h"
#include "game/actors/creature_common.h"
#include "game/map/prefab_root.h"
#include "map_fixture.h"

namespace map_test {
namespace {

using MapPoolManagerTest = MapFixture;

// Counts its callbacks, to tell an object warmed ahead from one built when asked for.
class WakeProbe : public engine::Component {
 public:
  // Awake counts the first waking and OnEnable each switching on, so both staying at zero means
  // the object has never been active.
  int awakes = 0;
  int enables = 0;
  void Awake() override { ++awakes; }
  void OnEnable() override { ++enables; }
};

// The order is part of the check, so a pool added or moved in the registration has to be changed
// here too.
TEST_F(MapPoolManagerTest, PoolsAreRegisteredInOrder) {
  const std::vector<std::string> expected{
      "tree_01", "tree_02", "tree_03", "tree_04", "grass_01", "grass_02", "grass_03", "grass_04", "hole",
      "flower_01_full", "shooter_flower_animated", "bee", "frog", "snake", "nail_board", "trunk_01", "log",
      "lotus_leaf", "chest", "key"};
  EXPECT_EQ(pools()->poolNames(), expected);
}

TEST_F(MapPoolManagerTest, GetHandsOutAnActiveMarkedObjectAndReusesReturnedOnes) {
  GameObject* a = pools()->Get("grass_01");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->activeInHierarchy());
  EXPECT_EQ(a->name(), "grass_01");
  EXPECT_EQ(a->GetComponent<PrefabRoot>()->poolKey, "grass_01");
  GameObject* hole = pools()->Get("hole");
  // The marker is the one component, so a hole draws nothing of its own.
  EXPECT_TRUE(hole->components().size() == 1u) << "a hole is an empty object with its marker";
  pools()->PoolDestroy(a);
  EXPECT_EQ(pools()->PooledCount("grass_01"), 1u);
  EXPECT_FALSE(a->activeSelf());
  // The same pointer comes back, which proves reuse, and taking it leaves the pool empty again.
  EXPECT_EQ(pools()->Get("grass_01"), a);
  EXPECT_EQ(pools()->PooledCount("grass_01"), 0u);

  LogCapture log;
  // An unknown name yields null and a log line, unlike a known pool whose template is missing,
  // which still yields an object.
  EXPECT_EQ(pools()->Get("no_such_pool"), nullptr);
  EXPECT_TRUE(log.Contains("no pool named 'no_such_pool'"));
}

// A tile is a ground object with a pooled prop as its child. Returning the ground must part the
// two and send each to its own pool, or the ground would later be handed out with a flower still
// on it.
TEST_F(MapPoolManagerTest, PoolDestroySeparatesNestedPooledObjects) {
  MakeMap();
  GameObject* ground = map->CreateFlower(IntVec2(2, 60));
  GameObject* flower = ground->children().front();
  // The ground's pool is read from its marker, so the test does not depend on which ground the map
  // chose.
  const std::string groundKey = ground->GetComponent<PrefabRoot>()->poolKey;
  // Building the map may already have left objects waiting, so the counts are compared with these
  // starting values.
  const size_t grounds = pools()->PooledCount(groundKey);
  const size_t flowers = pools()->PooledCount("flower_01_full");
  pools()->PoolDestroy(ground);
  EXPECT_EQ(pools()->PooledCount(groundKey), grounds + 1);
  EXPECT_EQ(pools()->PooledCount("flower_01_full"), flowers + 1);
  EXPECT_EQ(flower->transform().parent(), &pools()->transform());
  EXPECT_TRUE(ground->children().empty());
  EXPECT_FALSE(ground->activeSelf());
  EXPECT_FALSE(flower->activeSelf());
}

// Tiles with a chest are taken apart as well, but the chest is destroyed instead of kept, even
// though a pool of that name exists.
TEST_F(MapPoolManagerTest, PoolDestroyPoolsTheGroundAndDestroysTheChest) {
  MakeMap();
  GameObject* ground = map->CreateChest(IntVec2(2, 60));
  Ref<GameObject> chest(ground->children().front());
  const std::string groundKey = ground->GetComponent<PrefabRoot>()->poolKey;
  const size_t grounds = pools()->PooledCount(groundKey);
  pools()->PoolDestroy(ground);
  EXPECT_EQ(pools()->PooledCount(groundKey), grounds + 1);
  EXPECT_EQ(pools()->PooledCount("chest"), 0u);
  // Destruction is requested at once and carried out in the next frame, so the Ref turns false
  // after Frame and not before.
  EXPECT_TRUE(chest->destroyRequested());
  Frame();
  EXPECT_FALSE(chest);
}

TEST_F(MapPoolManagerTest, AnUnmarkedObjectIsDestroyedAndItsPooledChildrenReturned) {
  GameObject* holder = GameObject::Create(scene, "holder");
  GameObject* bee = pools()->Get("bee");
  bee->transform().SetParent(&holder->transform());
  Ref<GameObject> holderRef(holder);
  pools()->PoolDestroy(holder);
  EXPECT_EQ(pools()->PooledCount("bee"), 1u);
  Frame();
  EXPECT_FALSE(holderRef);
  // The bee was taken off the holder before the holder was destroyed; a child left on it would
  // have gone with it.
  EXPECT_TRUE(Exists(bee));
}

// Were the frog stored twice, two later calls would hand the same object to two owners. The last
// two checks rule that out: the second Get must give a different frog.
TEST_F(MapPoolManagerTest, ReturningAnObjectTwiceIsRefused) {
  GameObject* frog = pools()->Get("frog");
  pools()->PoolDestroy(frog);
  LogCapture log;
  pools()->PoolDestroy(frog);
  EXPECT_TRUE(log.Contains("already back in pool 'frog'"));
  EXPECT_EQ(pools()->PooledCount("frog"), 1u);
  EXPECT_EQ(pools()->Get("frog"), frog);
  EXPECT_NE(pools()->Get("frog"), frog);
}

TEST_F(MapPoolManagerTest, AMissingTemplateGivesAnEmptyStandIn) {
  // The file is removed before the pool is first asked, so no earlier copy can serve the request.
  std::filesystem::remove(assets.Path() / "Floors/snake.json");
  LogCapture log;
  GameObject* snake = pools()->Get("snake");
  ASSERT_NE(snake, nullptr);
  EXPECT_EQ(snake->name(), "snake");
  EXPECT_TRUE(log.Contains("pool 'snake' made no object"));
}

TEST_F(MapPoolManagerTest, APoolKeepsNoMoreThanItsCapWaiting) {
  struct Case {
    const char* pool;
    size_t cap;
  };
  // Holes are the cheapest to make again and keep fewer.
  for (const Case& c : {Case{"log", MapPoolManager::kMaxWaitingCeiling}, Case{"hole", MapPoolManager::kHoleCeiling}}) {
    SCOPED_TRACE(c.pool);
    // Three more than the cap are out at once, so the high count of lent objects cannot raise the
    // limit past the ceiling. Returned in order, the first ones fill the pool and the last three
    // are destroyed.
    const size_t lent = c.cap + 3;
    std::vector<GameObject*> out;
    for (size_t i = 0; i < lent; ++i) out.push_back(pools()->Get(c.pool));
    for (GameObject* o : out) pools()->PoolDestroy(o);
    EXPECT_EQ(pools()->PooledCount(c.pool), c.cap);
    EXPECT_TRUE(out.back()->destroyRequested()) << "the ones over the cap go";
    EXPECT_FALSE(out.front()->destroyRequested());
  }
}

// What a pool keeps grows with the most it has had out at one time. Here that is 40 above
// kMaxWaiting, so all of them stay, provided the sum is within kMaxWaitingCeiling.
TEST_F(MapPoolManagerTest, APoolKeepsWhatItOnceLentOutSoTheNextSurgeLoadsNothing) {
  const size_t lent = MapPoolManager::kMaxWaiting + 40;
  std::vector<GameObject*> logs;
  for (size_t i = 0; i < lent; ++i) logs.push_back(pools()->Get("log"));
  for (GameObject* o : logs) pools()->PoolDestroy(o);
  EXPECT_EQ(pools()->PeakLent("log"), lent);
  EXPECT_EQ(pools()->PooledCount("log"), lent);
  for (GameObject* o : logs) EXPECT_FALSE(o->destroyRequested());
  // The same surge again is served from the pool: the very same objects.
  std::vector<GameObject*> again;
  for (size_t i = 0; i < lent; ++i) again.push_back(pools()->Get("log"));
  EXPECT_EQ(pools()->PooledCount("log"), 0u);
  // The pool may hand objects out in another order than they came in, so both lists are sorted and
  // compared as sets of pointers.
  std::sort(logs.begin(), logs.end());
  std::sort(again.begin(), again.end());
  EXPECT_EQ(logs, again);
}

TEST_F(MapPoolManagerTest, AnObjectDestroyedWhileLentGivesItsPlaceBack) {
  // Killed creatures and cut trees are destroyed while out: the count must
  // not grow with every one, or every pool would end up keeping its ceiling.
  for (int round = 0; round < 3; ++round) {
    std::vector<GameObject*> bees;
    for (int i = 0; i < 5; ++i) bees.push_back(pools()->Get("bee"));
    EXPECT_EQ(pools()->LentCount("bee"), 5u);
    engine::Destroy(bees[0]);
    engine::Destroy(bees[1]);
    pools()->PoolDestroy(bees[2]);
    Frame();
    // Of five lent, two were destroyed and one returned, which leaves two. The destroyed ones are
    // counted off once the frame has run.
    EXPECT_EQ(pools()->LentCount("bee"), 2u) << "round " << round;
    pools()->PoolDestroy(bees[3]);
    pools()->PoolDestroy(bees[4]);
    EXPECT_EQ(pools()->LentCount("bee"), 0u);
  }
  // If destroyed bees stayed on the books, two would be left over per round and the peak would
  // climb from 5 to 7 to 9.
  EXPECT_EQ(pools()->PeakLent("bee"), 5u);
  // One lent by its maker and then handed out again is counted once.
  GameObject* own = GameObject::Create(scene, "own");
  // Lending is tied to the object: marking the same one a second time must not add to the count,
  // or its single destruction could not bring it back to zero.
  pools()->Lend(own, "bee");
  pools()->Lend(own, "bee");
  EXPECT_EQ(pools()->LentCount("bee"), 1u);
  engine::Destroy(own);
  Frame();
  EXPECT_EQ(pools()->LentCount("bee"), 0u);
}

// The number is a target for how many wait, not an amount to add: 5 after 7 changes nothing, and 9
// after 7 builds two more.
TEST_F(MapPoolManagerTest, PrewarmLeavesAtLeastThatManyWaiting) {
  pools()->Prewarm("tree_02", 7);
  EXPECT_EQ(pools()->PooledCount("tree_02"), 7u);
  pools()->Prewarm("tree_02", 5);
  EXPECT_EQ(pools()->PooledCount("tree_02"), 7u);
  pools()->Prewarm("tree_02", 9);
  EXPECT_EQ(pools()->PooledCount("tree_02"), 9u);
}

// When a pool is empty, a waiting object of a related pool can be turned into the one wanted,
// which saves building it. The sibling must have more than kFamilyKeeps waiting to give one away.
TEST_F(MapPoolManagerTest, ADryPoolTakesAWaitingSiblingOfItsKindAndShowsItsOwnModel) {
  // The look of each: a renderer of its own model.
  for (const std::string key : {"grass_01", "grass_03", "tree_02", "tree_04"}) {
    // The key is captured by value because the creator runs long after this loop variable is gone.
    pools()->SetCreator(key, [this, key] {
      GameObject* o = GameObject::Create(scene, key, &pools()->transform());
      o->AddComponent<MeshRenderer>()->SetModel("Floors/" + key);
      return o;
    });
  }
  struct Case {
    const char* dry;
    const char* sibling;
  };
  for (const Case& c : {Case{"grass_03", "grass_01"}, Case{"tree_02", "tree_04"}}) {
    SCOPED_TRACE(c.dry);
    // A sibling keeps a few for itself.
    const int spare = static_cast<int>(MapPoolManager::kFamilyKeeps);
    // The sibling holds exactly what it keeps for itself, so this first Get has to build a new
    // object.
    pools()->Prewarm(c.sibling, spare);
    ASSERT_EQ(pools()->PooledCount(c.dry), 0u);
    ASSERT_NE(pools()->Get(c.dry), nullptr);
    EXPECT_EQ(pools()->PooledCount(c.sibling), MapPoolManager::kFamilyKeeps) << "took from a sibling without any to spare";
    pools()->Prewarm(c.sibling, spare + 2);
    // The scene's object count tells the two ways apart: taking the sibling leaves it unchanged,
    // while building would raise it.
    const size_t objects = scene.objectCount();
    GameObject* o = pools()->Get(c.dry);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(scene.objectCount(), objects) << "built a new one instead of taking the waiting sibling";
    // Of the two to spare one was taken, so kFamilyKeeps + 1 are left.
    EXPECT_EQ(pools()->PooledCount(c.sibling), MapPoolManager::kFamilyKeeps + 1);
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_EQ(o->name(), c.dry);
    // The name, the pool key and the model must all change over, since a later return goes by the
    // key.
    EXPECT_EQ(o->GetComponent<PrefabRoot>()->poolKey, c.dry);
    ASSERT_NE(o->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(o->GetComponent<MeshRenderer>()->model, std::string("Floors/") + c.dry);
    // Two are out: the one built above, never returned, and the converted sibling.
    EXPECT_EQ(pools()->LentCount(c.dry), 2u);
    // It now belongs to the pool it was lent from.
    pools()->PoolDestroy(o);
    EXPECT_EQ(pools()->PooledCount(c.dry), 1u);
  }
  // Pools of other kinds never lend to each other, and warming always builds.
  const int spareFrogs = static_cast<int>(MapPoolManager::kFamilyKeeps) + 4;
  // The frogs are plentiful and the bee pool is empty, so only the difference in kind keeps a frog
  // from being handed out as a bee.
  pools()->Prewarm("frog", spareFrogs);
  pools()->Prewarm("tree_01", 1);
  // tree_04 had one to spare when tree_01 was warmed. Its unchanged count shows that warming did
  // not take it.
  EXPECT_EQ(pools()->PooledCount("tree_04"), MapPoolManager::kFamilyKeeps + 1);
  GameObject* bee = pools()->Get("bee");
  EXPECT_EQ(bee->name(), "bee");
  EXPECT_EQ(pools()->PooledCount("frog"), static_cast<size_t>(spareFrogs));
}

TEST_F(MapPoolManagerTest, PlayedEffectsGoBackToTheirPoolWhenDoneAndComeOutAgain) {
  // The component types must be registered before the template below can be built from their
  // names.
  RegisterRenderComponents();
  // A burst on a child, removing itself once played, as the real effects are.
  assets.Write("Effects/Puff.json", R"({"name": "Puff", "components": [{"type": "ParticleAutoDestroy"}],
      "children": [{"name": "burst", "components": [{"type": "ParticleSystem", "duration": 0.5, "burstCount": 10,
      "startLifetime": 0.4}]}]})");
  const std::string path = "Effects/Puff";
  (void)pools();
  GameObject* effect = creature::PlayEffect(path, Vec3(1, 0, 60));
  ASSERT_NE(effect, nullptr);
  EXPECT_EQ(effect->GetComponent<PrefabRoot>()->poolKey, path);
  auto* autoDestroy = effect->GetComponentInChildren<ParticleAutoDestroy>(true);
  ASSERT_NE(autoDestroy, nullptr);
  // The template asks for the effect to remove itself after playing. The pool switches that off
  // and brings the object back itself.
  EXPECT_FALSE(autoDestroy->enabled()) << "a pooled effect must not destroy itself";
  auto* system = effect->GetComponentInChildren<ParticleSystem>(true);
  ASSERT_NE(system, nullptr);
  // The size of the first burst is noted, to be compared with the replay further down.
  const size_t burst = system->particleCount();
  EXPECT_GT(burst, 0u);
  const float seconds = system->duration;

  RunFor(seconds * 0.5);
  EXPECT_TRUE(effect->activeSelf());
  // 0.6 s in all, just past the 0.5 s duration, and the effect is already back in its pool.
  RunFor(seconds * 0.5 + 0.1);
  EXPECT_FALSE(effect->activeSelf());
  EXPECT_EQ(pools()->PooledCount(path), 1u);
  EXPECT_EQ(effect->transform().parent(), &pools()->transform());
  // Waits well beyond the end of the effect, so a self-destruction still pending would show up
  // here.
  RunFor(seconds + 1.0);
  EXPECT_TRUE(Exists(effect)) << "waiting in its pool, not destroyed";

  // Played again: the same object, its old particles gone, as big a burst as a new one.
  EXPECT_EQ(creature::PlayEffect(path, Vec3(2, 0, 61)), effect);
  // Leftover particles would make this larger and a burst that did not restart would make it
  // smaller, so equality proves a clean replay.
  EXPECT_EQ(system->particleCount(), burst);
  EXPECT_EQ(effect->transform().position(), Vec3(2, 0, 61));
}

TEST_F(MapPoolManagerTest, AMissingEffectTemplateIsNoEffect) {
  LogCapture log;
  (void)pools();
  // The pools' empty stand-in: it shows nothing and goes when its time is up.
  GameObject* effect = pools()->GetEffect("Effects/no_such_effect");
  ASSERT_NE(effect, nullptr);
  const Ref<GameObject> ref(effect);
  pools()->ReturnEffectIn(effect, 0.1f);
  RunFor(0.5);
  EXPECT_FALSE(ref);
  EXPECT_TRUE(log.Contains("no_such_effect"));
}

// Warm-up is spread over frames by a routine, so the test counts frames as well as objects. One
// more or one fewer prewarm in Init changes the number expected here.
TEST_F(MapPoolManagerTest, InitWarmsEveryPoolOneFrameAfterEachPrewarm) {
  MapPoolManager* manager = pools();
  RoutineScheduler& scheduler = RoutineScheduler::Main();
  const RoutineHandle warm = scheduler.Start(manager->Init(), manager);
  // 2 large pools and 15 normal ones four times each, then chest and key once.
  const int prewarms = 2 * 4 + 15 * 4 + 2;
  // The prewarms come to 8 + 60 + 2 = 70. After 69 frames the routine must still be running, and
  // the 70th ends it.
  for (int i = 0; i < prewarms - 1; ++i) Frame();
  EXPECT_TRUE(scheduler.IsRunning(warm)) << "still waiting for its last frame";
  Frame();
  EXPECT_FALSE(scheduler.IsRunning(warm));

  // The plain floor is warmed to a whole window of meadow.
  EXPECT_EQ(manager->PooledCount("grass_01"), static_cast<size_t>(MapPoolManager::kWarmFloor));
  EXPECT_EQ(manager->PooledCount("hole"), 50u);
  for (const char* name : {"grass_03", "grass_04", "bee", "frog", "snake", "lotus_leaf", "log", "nail_board"}) {
    EXPECT_EQ(manager->PooledCount(name), 20u) << name;
  }
  // Shooter flowers stand in rows of more than that.
  EXPECT_EQ(manager->PooledCount("shooter_flower_animated"), static_cast<size_t>(MapPoolManager::kWarmShooters));
  // Forests and meadows hold more of these at once.
  for (const char* name : {"tree_01", "tree_02", "tree_03", "tree_04"}) {
    EXPECT_EQ(manager->PooledCount(name), static_cast<size_t>(MapPoolManager::kWarmTrees)) << name;
  }
  EXPECT_EQ(manager->PooledCount("flower_01_full"), static_cast<size_t>(MapPoolManager::kWarmFlowers));
  EXPECT_EQ(manager->PooledCount("trunk_01"), static_cast<size_t>(MapPoolManager::kWarmTrunks));
  for (const char* name : {"chest", "key"}) EXPECT_EQ(manager->PooledCount(name), 10u) << name;
  // Of the twenty pools this is the one Init leaves cold; the other nineteen are the 2 + 15 + 2
  // counted above.
  EXPECT_EQ(manager->PooledCount("grass_02"), 0u);
}

// Objects warmed this way are built without ever becoming active. Their start-up code then runs
// when the taker places them, just as with a freshly built object.
TEST_F(MapPoolManagerTest, ObjectsWarmedAheadForTakersWakeOnlyWhenTakenAsNewOnesDo) {
  engine::ComponentRegistry::Main().Register<WakeProbe>("WakeProbe");
  const std::string path = "Floors/probe";
  assets.Write(path + ".json", R"({"name": "probe", "components": [{"type": "WakeProbe"}], "children": [{"name": "default"}]})");
  pools()->PrewarmWaiting(path, 3);
  EXPECT_EQ(pools()->PooledCount(path), 3u);
  // Waiting objects are not on loan; the count rises when one is taken.
  EXPECT_EQ(pools()->LentCount(path), 0u);
  Frame();  // the warm-up's holder goes; what it built stays waiting
  GameObject* o = pools()->TakeWaiting(path);
  ASSERT_NE(o, nullptr);
  EXPECT_FALSE(o->activeSelf()) << "still the taker's to place";
  WakeProbe* probe = o->GetComponent<WakeProbe>();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->awakes, 0) << "nothing of it ran while it waited";
  EXPECT_EQ(probe->enables, 0);
  // The object is moved out of the pool's hierarchy first and switched on second, so it wakes
  // where the taker wants it.
  o->transform().SetParent(nullptr, false);
  o->SetActive(true);
  EXPECT_EQ(probe->awakes, 1) << "woken on first use, as a new one";
  EXPECT_EQ(probe->enables, 1);
  EXPECT_EQ(o->GetComponent<PrefabRoot>()->poolKey, path);
  EXPECT_EQ(pools()->LentCount(path), 1u);

  // Every run's loading warms again: only what is missing is built.
  pools()->PrewarmWaiting(path, 3);
  // Taking one had left two waiting, so this call built a single object to reach three again.
  EXPECT_EQ(pools()->PooledCount(path), 3u);
  pools()->PoolDestroy(o);
  // The returned object joins the three, and asking for three once more finds four and builds
  // nothing.
  EXPECT_EQ(pools()->PooledCount(path), 4u);
  pools()->PrewarmWaiting(path, 3);
  EXPECT_EQ(pools()->PooledCount(path), 4u);
  // A template that is not there warms nothing.
  pools()->PrewarmWaiting("Floors/no_such", 2);
  EXPECT_EQ(pools()->PooledCount("Floors/no_such"), 0u);
}

}  // namespace
}  // namespace map_test
