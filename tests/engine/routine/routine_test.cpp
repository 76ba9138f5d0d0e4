#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/routine/routine.h"

using namespace engine;

namespace {

struct Owner : Object {
  bool alive = true;
  bool KeepsRoutinesAlive() const override { return alive && !destroyRequested(); }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  void TearDown() override { Time::Reset(); }
  void Frame(double dt = 1.0 / 60) {
    Time::BeginFrame(dt);
    scheduler.Tick();
  }
  RoutineScheduler scheduler;
};

Routine WaitThenMark(double seconds, int* flag) {
  co_await WaitSeconds(seconds);
  *flag += 1;
}

Routine Steps(std::vector<std::string>* log) {
  log->push_back("begin");
  co_await NextFrame();
  log->push_back("frame");
  co_await WaitSeconds(0.1);
  log->push_back("end");
}

TEST_F(RoutineTest, RunsToFirstWaitAtOnceThenOncePerFrame) {
  std::vector<std::string> log;
  scheduler.Start(Steps(&log));
  EXPECT_EQ(log, std::vector<std::string>{"begin"});
  scheduler.Tick();  // same frame: no progress
  EXPECT_EQ(log.size(), 1u);
  Frame();
  EXPECT_EQ(log.back(), "frame");
  for (int i = 0; i < 6; ++i) Frame();
  EXPECT_EQ(log.back(), "end");
  EXPECT_EQ(scheduler.Count(), 0u);
}

TEST_F(RoutineTest, HalfSecondWaitEndsOnTheThirtiethFrameWithoutDrift) {
  int done = 0;
  scheduler.Start(WaitThenMark(0.5, &done));
  for (int i = 0; i < 29; ++i) Frame(0.016667);
  EXPECT_EQ(done, 0);
  Frame(0.016667);
  EXPECT_EQ(done, 1);
}

TEST_F(RoutineTest, ZeroSecondWaitStillDefers) {
  int done = 0;
  scheduler.Start(WaitThenMark(0, &done));
  EXPECT_EQ(done, 0);
  Frame();
  EXPECT_EQ(done, 1);
}

TEST_F(RoutineTest, TimeScaleZeroFreezesWaits) {
  int done = 0;
  scheduler.Start(WaitThenMark(0.1, &done));
  Time::SetTimeScale(0);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(done, 0);
  Time::SetTimeScale(1);
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_EQ(done, 1);
}

TEST_F(RoutineTest, StopByHandleTagAndAll) {
  int a = 0, b = 0, c = 0;
  const RoutineHandle ha = scheduler.Start(WaitThenMark(0.05, &a), nullptr, "x");
  scheduler.Start(WaitThenMark(0.05, &b), nullptr, "y");
  scheduler.Start(WaitThenMark(0.05, &c), nullptr, "y");
  scheduler.StopTag("y");
  EXPECT_TRUE(scheduler.IsRunning(ha));
  EXPECT_EQ(scheduler.Count(), 1u);
  scheduler.Stop(ha);
  scheduler.Stop(ha);  // stale handle: harmless
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(a + b + c, 0);

  RoutineScheduler other;
  int d = 0, e = 0;
  scheduler.Start(WaitThenMark(0.05, &d));
  other.Start(WaitThenMark(0.05, &e));
  scheduler.StopAll();  // stops only this scheduler's routines
  for (int i = 0; i < 10; ++i) {
    Time::BeginFrame(1.0 / 60);
    scheduler.Tick();
    other.Tick();
  }
  EXPECT_EQ(d, 0);
  EXPECT_EQ(e, 1);
}

TEST_F(RoutineTest, OwnerEndsItsRoutines) {
  int done = 0;
  auto* owner = new Owner();
  scheduler.Start(WaitThenMark(0.05, &done), owner);
  int hiddenDone = 0;
  Owner hidden;
  scheduler.Start(WaitThenMark(0.05, &hiddenDone), &hidden);
  hidden.alive = false;
  delete owner;
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(done, 0);
  EXPECT_EQ(hiddenDone, 0);
  EXPECT_EQ(scheduler.Count(), 0u);
}

Routine Child(std::vector<std::string>* log) {
  log->push_back("child");
  co_await WaitSeconds(0.05);
  log->push_back("child done");
}

Routine Parent(std::vector<std::string>* log) {
  co_await Child(log);
  log->push_back("parent done");
}

TEST_F(RoutineTest, AwaitingAnotherRoutineWaitsForItsEnd) {
  std::vector<std::string> log;
  scheduler.Start(Parent(&log));
  EXPECT_EQ(log, std::vector<std::string>{"child"});
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"child", "child done", "parent done"}));
}

TEST_F(RoutineTest, AParentGoesOnInTheFrameItsChildEndsWhateverTheSlotOrder) {
  // Free slots are reused last-in first-out: make the child take a lower slot than its parent.
  int dummy = 0;
  const RoutineHandle a = scheduler.Start(WaitThenMark(10, &dummy));
  const RoutineHandle b = scheduler.Start(WaitThenMark(10, &dummy));
  const RoutineHandle c = scheduler.Start(WaitThenMark(10, &dummy));
  scheduler.Stop(a);  // slot of a is reused last
  scheduler.Stop(c);  // slot of c is reused first: the parent takes c's slot, the child a's
  std::vector<std::string> log;
  scheduler.Start(Parent(&log));
  int frames = 0;
  while (log.size() < 2 && frames < 20) {
    Frame();
    ++frames;
  }
  ASSERT_EQ(log.size(), 3u) << "the parent went on a frame after its child";
  scheduler.Stop(b);
}

Routine StopsEverything(RoutineScheduler* s, int* after) {
  co_await NextFrame();
  s->StopAll();
  *after += 1;  // the body finishes its step; nothing of it runs again
  co_await NextFrame();
  *after += 100;
}

TEST_F(RoutineTest, StoppingAllFromInsideARoutineIsSafe) {
  int after = 0, other = 0;
  scheduler.Start(StopsEverything(&scheduler, &after));
  scheduler.Start(WaitThenMark(0.05, &other));
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(scheduler.Count(), 0u);
}

}  // namespace
