/*
 * Checks four core helpers from the outside: singletons, delayed calls, the state machine and the
 * object pool. The first two need a live scene, so their tests share a fixture that owns one and
 * plays frames by hand; the state machine and pool tests run without it. Delayed calls and
 * routines move on only when a frame is played, so a test sets up its calls, plays frames and then
 * compares what was recorded. The state machine tests compare a log written by the states
 * themselves, which makes the order of enter, update and exit visible.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "game/core/fsm.h"
#include "game/core/func_runner.h"
#include "game/core/object_pool.h"
#include "game/core/singleton.h"

using namespace engine;
using namespace dapple;

namespace {

struct Service : Singleton<Service> {};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  // One frame of 1/60 s in a fixed order: the clock moves first, so the starts, updates and
  // routines that follow all see the new time, and the scene closes the frame last.
  void Frame() {
    Time::BeginFrame(1.0 / 60);
    scene.RunStarts();
    scene.RunUpdate();
    RoutineScheduler::TickAll();
    scene.EndFrame();
  }
  Scene scene;
};

TEST_F(CoreTest, SingletonIsCreatedOnceWithItsName) {
  LogCapture log;
  Service* a = Service::Inst();
  Service* b = Service::Inst();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->gameObject()->name(), "(singleton) Service");
  EXPECT_TRUE(a->gameObject()->persistent());
  EXPECT_EQ(scene.FindObjectsOfType<Service>().size(), 1u);
  EXPECT_TRUE(log.Contains("[Singleton] An instance of Service is needed in the scene, so '(singleton) Service' was created"));
}

struct Placed : Singleton<Placed> {};

TEST_F(CoreTest, SingletonFindsThePlacedOneAndReportsDuplicates) {
  LogCapture log;
  Placed* first = GameObject::Create(scene, "one")->AddComponent<Placed>();
  GameObject::Create(scene, "two")->AddComponent<Placed>();
  EXPECT_EQ(Placed::Inst(), first);
  EXPECT_TRUE(log.Contains("there should never be more than 1 singleton!"));
  EXPECT_EQ(scene.objectCount(), 2u);  // nothing made
}

// Both tagged calls are killed before any frame runs. The 0.1 s one could not come due in a single
// 1/60 s frame anyway, so it is the missing "next" that shows the kill worked.
TEST_F(CoreTest, FuncRunnerDefersEvenAZeroDelayAndKillsByTag) {
  std::vector<std::string> calls;
  FuncRunner* runner = FuncRunner::Inst();
  runner->Run(0, [&] { calls.push_back("zero"); });
  EXPECT_TRUE(calls.empty());  // not during the call
  runner->RunInNextFrame([&] { calls.push_back("next"); }, "t");
  runner->Run(0.1f, [&] { calls.push_back("killed"); }, "t");
  runner->KillFuncs("t");
  Frame();
  EXPECT_EQ(calls, std::vector<std::string>{"zero"});
}

TEST_F(CoreTest, KillAllFuncsLeavesOtherSchedulersAlone) {
  int funcs = 0, own = 0;
  FuncRunner* runner = FuncRunner::Inst();
  runner->Run(0.05f, [&] { ++funcs; });
  runner->Run(0.05f, [&] { ++funcs; }, "tagged");
  // The counter comes in as a parameter because a coroutine keeps its parameters in its own frame,
  // while captures would stay in the lambda object.
  auto body = [](int* n) -> Routine {
    co_await WaitSeconds(0.05);
    ++*n;
  };
  RoutineScheduler::Main().Start(body(&own));
  runner->KillAllFuncs();
  // Ten frames are about 0.167 s, well past the 0.05 s delays, so a count of zero means killed and
  // not merely pending.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(funcs, 0);
  EXPECT_EQ(own, 1);
}

// The two actions add 1 and 10, so the sum tells which of them ran: 10 is the second alone, 11
// would be both. Five frames, about 0.083 s, outlast the 0.02 s delay.
TEST_F(CoreTest, CoRunSkipsTheActionWhenItsTargetIsGone) {
  int calls = 0;
  GameObject* target = GameObject::Create(scene, "target");
  FuncRunner* runner = FuncRunner::Inst();
  runner->StartRoutine(FuncRunner::CoRun(target, true, 0.02f, [&] { ++calls; }));
  runner->StartRoutine(FuncRunner::CoRunInNextFrame(target, false, [&] { calls += 10; }));
  scene.Destroy(target);
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(calls, 10);  // the second does not need its target
}

// --- state machine ---

struct Owner {
  std::vector<std::string> log;
};
using Machine = FSM<Owner>;

// A state that writes each call to its owner's log. Enter returns `next`, so a state given one
// passes straight on to it; Update returns the state itself when `repeat` is set, and otherwise
// null, which asks for no change.
struct Named : Machine::State {
  explicit Named(std::string n, Machine::StatePtr onEnter = nullptr) : id(std::move(n)), next(std::move(onEnter)) {}
  Machine::StatePtr Enter(Owner& o) override {
    o.log.push_back("enter " + id);
    return next;
  }
  Machine::StatePtr Update(Owner& o) override {
    o.log.push_back("update " + id);
    return repeat ? Self() : nullptr;
  }
  void Exit(Owner& o) override { o.log.push_back("exit " + id); }
  std::string name() const override { return id; }
  std::string id;
  Machine::StatePtr next;
  bool repeat = false;
};

struct Nameless : Machine::State {};

TEST(FSM, ChangesFollowChainsAndNoneKeepsTheState) {
  Owner owner;
  Machine fsm;
  fsm.Run(owner, std::make_shared<Named>("A", std::make_shared<Named>("B")));
  EXPECT_EQ(fsm.runningState()->name(), "B");
  EXPECT_EQ(owner.log, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
  owner.log.clear();
  fsm.ChangeState(owner, nullptr);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_EQ(fsm.runningState()->name(), "B");
}

TEST(FSM, ReturningItselfReentersAndStopSkipsExit) {
  Owner owner;
  Machine fsm;
  auto a = std::make_shared<Named>("A");
  a->repeat = true;
  fsm.Run(owner, a);
  owner.log.clear();
  fsm.Update(owner);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"update A", "exit A", "enter A"}));
  owner.log.clear();
  // Stop writes no exit line, and the update after it reaches no state, so the log stays empty
  // through both.
  fsm.Stop();
  fsm.Update(owner);
  EXPECT_TRUE(owner.log.empty());
  EXPECT_EQ(fsm.runningState(), nullptr);
}

TEST(FSM, NamelessStateIsAnError) {
  Nameless state;
  try {
    (void)state.name();
    // Reached only if name() returns instead of throwing.
    FAIL() << "expected an error";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Unimplemented");
  }
}

TEST(ObjectPool, CreatesWhenEmptyAndHandsBackLastInFirstOut) {
  int made = 0;
  ObjectPool<int> pool([&] { return 100 + made++; });
  EXPECT_EQ(pool.Get(), 100);
  EXPECT_EQ(pool.Get(), 101);
  // The values 1 and 2 never came from the factory, so getting them back shows they are the
  // recycled ones. The factory has run twice by then, hence 102 once the pool is empty again.
  pool.Recycle(1);
  pool.Recycle(2);
  EXPECT_EQ(pool.Get(), 2);
  EXPECT_EQ(pool.Get(), 1);
  EXPECT_EQ(pool.Get(), 102);
}

}  // namespace
