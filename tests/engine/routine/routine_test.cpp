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

// A routine that goes on as a job: a target keeping a log, each row a job
// that steps a given number of frames.
struct JobTarget : Object {
  std::vector<std::string> log;
  std::vector<int> framesLeft;  // by row
  std::vector<uint32_t> stopped;
  void Leave() { MarkDestroyRequested(); }
  static bool Step(Object& target, uint32_t row, WaitRequest& next) {
    auto& t = static_cast<JobTarget&>(target);
    t.log.push_back("job" + std::to_string(row));
    if (--t.framesLeft[row] <= 0) return false;
    next = NextFrame().request;
    return true;
  }
  static void Stopped(Object& target, uint32_t row) { static_cast<JobTarget&>(target).stopped.push_back(row); }
};

Routine BecomeJob(JobTarget* target, uint32_t row, double firstWait) {
  target->log.push_back("start" + std::to_string(row));
  co_await ContinueAsJob(RoutineJob{&JobTarget::Step, &JobTarget::Stopped, Ref<Object>(target), row},
                         WaitSeconds(firstWait));
  target->log.push_back("never");
}

Routine LogEachFrame(std::vector<std::string>* log, const char* name, int frames) {
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame();
    log->push_back(name);
  }
}

TEST_F(RoutineTest, AJobKeepsItsPlaceAmongRoutinesAndItsFirstWait) {
  JobTarget target;
  target.framesLeft = {2, 3};
  scheduler.Start(BecomeJob(&target, 0, 0.0));
  scheduler.Start(LogEachFrame(&target.log, "co", 3));
  scheduler.Start(BecomeJob(&target, 1, 0.05));  // three frames of 1/60 s
  EXPECT_EQ(scheduler.Count(), 3u);
  for (int i = 0; i < 6; ++i) Frame();
  const std::vector<std::string> expected = {"start0", "start1",                  // the starts
                                             "job0", "co",                        // frame 1
                                             "job0", "co",                        // frame 2: job 0 done
                                             "co", "job1",                        // frame 3: job 1's wait ends
                                             "job1", "job1"};                     // frames 4, 5
  EXPECT_EQ(target.log, expected);
  EXPECT_EQ(scheduler.Count(), 0u);
  EXPECT_TRUE(target.stopped.empty()) << "a job that finished is not told it was stopped";
}

TEST_F(RoutineTest, AStoppedJobHandsItsRowBackAndOneWhoseTargetWentEnds) {
  JobTarget target;
  target.framesLeft = {100, 100, 100};
  const RoutineHandle a = scheduler.Start(BecomeJob(&target, 0, 0.0), nullptr, "sink");
  scheduler.Start(BecomeJob(&target, 1, 0.0), nullptr, "sink");
  Owner owner;
  scheduler.Start(BecomeJob(&target, 2, 0.0), &owner);
  Frame();
  scheduler.Stop(a);
  EXPECT_EQ(target.stopped, std::vector<uint32_t>{0});
  scheduler.StopTag("sink");
  EXPECT_EQ(target.stopped, (std::vector<uint32_t>{0, 1}));
  owner.alive = false;  // its owner no longer keeps routines: freed like a routine, told it stopped
  Frame();
  EXPECT_EQ(target.stopped, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(scheduler.Count(), 0u);

  // A target on its way out ends its jobs at their next step, without a call.
  JobTarget going;
  going.framesLeft = {100};
  scheduler.Start(BecomeJob(&going, 0, 0.0));
  going.Leave();
  Frame();
  EXPECT_EQ(scheduler.Count(), 0u);
  EXPECT_EQ(going.log, std::vector<std::string>{"start0"});
  EXPECT_TRUE(going.stopped.empty());
}

namespace {
// A frame of a size no other routine here has: its own size class.
Routine HoldsALargeFrame(int* done) {
  volatile char pad[1200] = {};
  co_await NextFrame();
  pad[0] = 1;
  *done += pad[0];
}
}  // namespace

TEST_F(RoutineTest, FramesToppedUpBetweenRunsServeABusierStretchWithoutMakingMore) {
  int done = 0;
  const auto stretch = [&](int atOnce) {
    for (int i = 0; i < atOnce; ++i) scheduler.Start(HoldsALargeFrame(&done));
    Frame();
  };
  stretch(40);
  ASSERT_EQ(done, 40);
  const size_t madeBefore = Routine::FramesMade();
  stretch(41);  // one past the peak: a frame has to be made
  EXPECT_EQ(Routine::FramesMade(), madeBefore + 1);

  Routine::KeepFramesForPeaks();
  const size_t made = Routine::FramesMade();
  EXPECT_GE(made, madeBefore + 1 + 20);
  stretch(61);  // half again the peak of 41
  EXPECT_EQ(Routine::FramesMade(), made);
  EXPECT_EQ(done, 40 + 41 + 61);
  Routine::KeepFramesForPeaks();  // the peak grew by 20: 30 more kept
  EXPECT_EQ(Routine::FramesMade(), made + (61 + 30) - (41 + 20));
}
