// A steady frame of the engine allocates nothing: movers roll over a strip of
// trigger tiles (contacts begin and end every step), another crosses empty
// ground (grid cells come and go), tweens chain from their completions,
// routines wait, nest and toggle objects, and debris is destroyed late. Counted through
// AllocCounter by the engine's counting operator new, after a warm-up in
// which the buffers grow to their working size.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/core/alloc_counter.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/broad_phase_grid.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"

namespace engine {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kRows = 30;     // tile rows of the strip
constexpr int kColumns = 5;   // tiles per row
constexpr int kMovers = 6;
constexpr int kWarmUpFrames = 300;
constexpr int kMeasuredFrames = 600;
// Longer than the short-string buffer, as the game's own tags are.
constexpr const char* kTag = "steady-frame-routine-tag";

struct ContactCounter : Component {
  int enters = 0, exits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
};

// Rolls one cell at a time along z, each roll started from the last one's
// completion, turning round every few rolls.
struct Mover : Component {
  static constexpr int kRollsPerLeg = 12;
  int rolls = 0;
  void Roll() {
    Transform& t = gameObject()->transform();
    const float step = (rolls / kRollsPerLeg) % 2 == 0 ? 1.0f : -1.0f;
    TweenService::Main().Move(t, t.position() + Vec3(0, 0, step), 0.1f).OnComplete([this] {
      ++rolls;
      Roll();
    });
  }
};

Routine Blink(GameObject* target) {
  co_await WaitSeconds(0.05);
  target->SetActive(false);
  co_await NextFrame();
  target->SetActive(true);
}

// Waits, blinks a child (a nested routine that takes the parent's tag), goes on.
Routine Patrol(GameObject* mover, int* laps) {
  for (;;) {
    co_await WaitSeconds(0.2);
    co_await Blink(mover->children().front());
    ++*laps;
  }
}

class SteadyFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Random::SetGlobal(&random_);
    Scene::SetActive(&scene_);
    PhysicsWorld::Main().Reset();
    TweenService::Main().Reset();
    TweenService::Main().SetCapacity(64, 8);
    loop_.services().physicsStep = [] { PhysicsWorld::Main().Step(); };
    loop_.services().tweens = [](float dt, float unscaled) { TweenService::Main().Tick(dt, unscaled); };
  }
  void TearDown() override {
    RoutineScheduler::Main().StopAll();
    TweenService::Main().Reset();
    scene_.Clear();
    PhysicsWorld::Main().Step();
    PhysicsWorld::Main().Reset();
    Random::SetGlobal(nullptr);
    Scene::SetActive(nullptr);
  }

  GameObject* Trigger(const char* name, const Vec3& position, const Vec3& size, Transform* parent = nullptr) {
    GameObject* o = GameObject::Create(scene_, name, parent);
    o->transform().SetPosition(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(true);
    return o;
  }

  Scene scene_;
  Random random_{7};
  FrameLoop loop_{scene_};
};

TEST_F(SteadyFrameTest, ContactsTweensRoutinesAndDestroysAllocateNothingOnceWarm) {
  // A strip of tiles, each with an item on it, as the map lays them out.
  for (int z = 0; z < kRows; ++z) {
    for (int x = 0; x < kColumns; ++x) {
      GameObject* tile = Trigger("tile", Vec3(x, 0, z), Vec3(0.9f, 0.2f, 0.9f));
      GameObject* item = GameObject::Create(scene_, "item", &tile->transform());
      item->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
      item->AddComponent<SphereCollider>()->SetRadius(0.2f);
    }
  }
  int laps = 0;
  std::vector<ContactCounter*> counters;
  for (int i = 0; i < kMovers; ++i) {
    GameObject* mover = Trigger("mover", Vec3(i % kColumns, 0.3f, 2 + i), Vec3(0.8f));
    counters.push_back(mover->AddComponent<ContactCounter>());
    GameObject* eye = GameObject::Create(scene_, "eye", &mover->transform());
    eye->AddComponent<SphereCollider>()->SetRadius(0.1f);
    mover->AddComponent<Mover>()->Roll();
    RoutineScheduler::Main().Start(Patrol(mover, &laps), mover, kTag);
  }
  // Off the strip: the cells it passes through are made and emptied again.
  GameObject* wanderer = Trigger("wanderer", Vec3(10, 0, 10), Vec3(1.5f));
  TweenService::Main().MoveX(wanderer->transform(), 60.0f, 1.3f).SetLoops(-1, LoopType::Yoyo);
  // Debris goes one a frame, through a delayed destroy, while the frames run.
  // A first lot is made and destroyed at once: in a game spawning and
  // destroying alike, the engine's free lists have room for what goes.
  std::vector<GameObject*> debris;
  for (int lot = 0; lot < 2; ++lot) {
    debris.clear();
    for (int i = 0; i < kWarmUpFrames + kMeasuredFrames; ++i) {
      GameObject* d = Trigger("debris", Vec3(-5, 0, i % kRows), Vec3(0.5f));
      GameObject::Create(scene_, "part", &d->transform());
      debris.push_back(d);
    }
    if (lot == 0) {
      loop_.Step(kFrame);
      for (GameObject* d : debris) Destroy(d);
      loop_.Step(kFrame);
    }
  }
  size_t nextDebris = 0;
  auto frame = [&] {
    Destroy(debris[nextDebris++], 0.1f);
    loop_.Step(kFrame);
  };

  for (int i = 0; i < kWarmUpFrames; ++i) frame();
  int entersBefore = 0, exitsBefore = 0;
  for (const ContactCounter* c : counters) entersBefore += c->enters, exitsBefore += c->exits;
  const int lapsBefore = laps;
  const size_t objectsBefore = scene_.objectCount();

  const uint64_t before = AllocCounter::Count();
  for (int i = 0; i < kMeasuredFrames; ++i) frame();
  const uint64_t allocations = AllocCounter::Count() - before;

  int entersAfter = 0, exitsAfter = 0;
  for (const ContactCounter* c : counters) entersAfter += c->enters, exitsAfter += c->exits;
  // The frames did what they are meant to: contacts began and ended,
  // routines went round, debris went.
  EXPECT_GT(entersAfter - entersBefore, 200);
  EXPECT_GT(exitsAfter - exitsBefore, 200);
  EXPECT_GT(laps - lapsBefore, 20);
  EXPECT_LE(scene_.objectCount() + 2 * (kMeasuredFrames - 10), objectsBefore);
  EXPECT_EQ(allocations, 0u);

  // And the counter does see allocations.
  const uint64_t probe = AllocCounter::Count();
  GameObject::Create(scene_, "a new object allocates");
  EXPECT_GT(AllocCounter::Count(), probe);
}

TEST(BroadPhaseGridAllocationTest, AFreshGridFillsAWindowOfCellsWithoutAllocating) {
  // A window of tiles and the rows sinking behind it: cells of 2x2 tiles, each
  // holding four grounds, their items and a passer-by or two.
  constexpr int kCellsWide = 10;
  constexpr int kCellsLong = 30;
  constexpr uint32_t kPerCell = 10;
  BroadPhaseGrid grid;
  const uint64_t before = AllocCounter::Count();
  uint32_t proxy = 0;
  for (int x = 0; x < kCellsWide; ++x) {
    for (int z = 0; z < kCellsLong; ++z) {
      for (uint32_t i = 0; i < kPerCell; ++i) grid.Insert(proxy++, {x, z, x, z});
    }
  }
  EXPECT_EQ(AllocCounter::Count() - before, 0u);
  EXPECT_EQ(grid.cellCount(), static_cast<size_t>(kCellsWide * kCellsLong));
  ASSERT_NE(grid.Cell(3, 7), nullptr);
  EXPECT_EQ(grid.Cell(3, 7)->size(), kPerCell);
}

}  // namespace
}  // namespace engine
