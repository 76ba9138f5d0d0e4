// Engine core per-frame costs: every-frame callbacks of many scene objects,
// many waiting routines, routines against jobs stepped each frame (warm and
// with the caches evicted, as after drawing), and a whole headless frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

struct Spinner : Component {
  float angle = 0;
  void Update() override {
    angle += 90.0f * Time::deltaTime();
    transform().SetLocalRotation(math::AngleAxis(angle, math::kUp));
  }
};

void BM_ThousandObjectsUpdate(benchmark::State& state) {
  Time::Reset();
  Scene scene;
  GameObject* root = GameObject::Create(scene, "root");
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = GameObject::Create(scene, "o", &root->transform());
    o->AddComponent<Spinner>();
  }
  scene.RunStarts();
  for (auto _ : state) {
    Time::BeginFrame(1.0 / 60);
    scene.RunUpdate();
    scene.EndFrame();
  }
  state.SetLabel("1000 objects, one callback each, per frame");
}
BENCHMARK(BM_ThousandObjectsUpdate)->Unit(benchmark::kMicrosecond);

Routine Waiter() {
  for (;;) co_await WaitSeconds(1000.0);
}

void BM_ThousandWaitingRoutines(benchmark::State& state) {
  Time::Reset();
  RoutineScheduler scheduler;
  for (int i = 0; i < 1000; ++i) scheduler.Start(Waiter());
  for (auto _ : state) {
    Time::BeginFrame(1.0 / 60);
    scheduler.Tick();
  }
  state.SetLabel("1000 routines waiting, per frame");
}
BENCHMARK(BM_ThousandWaitingRoutines)->Unit(benchmark::kMicrosecond);

Routine EveryFrame(int* counter) {
  for (;;) {
    ++*counter;
    co_await NextFrame();
  }
}

void BM_ThousandRoutinesResumedEachFrame(benchmark::State& state) {
  Time::Reset();
  RoutineScheduler scheduler;
  int counter = 0;
  for (int i = 0; i < 1000; ++i) scheduler.Start(EveryFrame(&counter));
  for (auto _ : state) {
    Time::BeginFrame(1.0 / 60);
    scheduler.Tick();
  }
  benchmark::DoNotOptimize(counter);
  state.SetLabel("1000 routines resumed, per frame");
}
BENCHMARK(BM_ThousandRoutinesResumedEachFrame)->Unit(benchmark::kMicrosecond);

// The same count of per-frame jobs, continued as plain rows stepped in place
// (as sinking tiles are); arg 1 evicts the caches between frames, as drawing a
// frame does, which is where the compact rows pay.
struct JobRows : Object {
  std::vector<int> counters;
  static bool Step(Object& target, uint32_t row, WaitRequest& next) {
    ++static_cast<JobRows&>(target).counters[row];
    next = NextFrame().request;
    return true;
  }
};

Routine BecomeRow(JobRows* rows, uint32_t row) {
  co_await ContinueAsJob(RoutineJob{&JobRows::Step, nullptr, Ref<Object>(rows), row}, NextFrame());
}

void EvictCaches(std::vector<char>& buffer) {
  for (size_t i = 0; i < buffer.size(); i += 64) buffer[i] = static_cast<char>(buffer[i] + 1);
  benchmark::ClobberMemory();
}

// One scheduler frame per iteration; cold empties the caches first, untimed.
void TickEachIteration(benchmark::State& state, RoutineScheduler& scheduler, bool cold) {
  std::vector<char> buffer(cold ? 16u << 20 : 0);
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      EvictCaches(buffer);
      state.ResumeTiming();
    }
    Time::BeginFrame(1.0 / 60);
    scheduler.Tick();
  }
}

void BM_ThousandRoutinesOrJobsEachFrame(benchmark::State& state) {
  const bool jobs = state.range(0) != 0;
  const bool cold = state.range(1) != 0;
  Time::Reset();
  RoutineScheduler scheduler;
  int counter = 0;
  JobRows rows;
  rows.counters.resize(1000);
  for (uint32_t i = 0; i < 1000; ++i) {
    if (jobs) scheduler.Start(BecomeRow(&rows, i));
    else scheduler.Start(EveryFrame(&counter));
  }
  TickEachIteration(state, scheduler, cold);
  benchmark::DoNotOptimize(counter);
  benchmark::DoNotOptimize(rows.counters.data());
  state.SetLabel(std::string(jobs ? "1000 jobs" : "1000 coroutines") + (cold ? ", cold caches" : "") + ", per frame");
}
BENCHMARK(BM_ThousandRoutinesOrJobsEachFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// A thousand routines, each owned by an object of its own and most of them
// waiting seconds, as the game's are: a frame checks every owner and wait but
// resumes only a few. Arg 1 evicts the caches between frames, as drawing does:
// there the cost is the lines a frame touches, owners included.
Routine WaitAWhile(int* counter, double seconds) {
  for (;;) {
    co_await WaitSeconds(seconds);
    ++*counter;
  }
}

void BM_OwnedWaitingRoutinesEachFrame(benchmark::State& state) {
  const bool cold = state.range(0) != 0;
  Time::Reset();
  Scene scene;
  RoutineScheduler scheduler;
  int counter = 0;
  for (int i = 0; i < 1000; ++i) {
    GameObject* owner = GameObject::Create(scene, "owner");
    owner->AddComponent<Spinner>();
    // One in twenty every frame, the rest every one to three seconds.
    const double seconds = i % 20 == 0 ? 0.0 : 1.0 + (i % 7) * 0.3;
    scheduler.Start(WaitAWhile(&counter, seconds), i % 2 ? static_cast<Object*>(owner->GetComponent<Spinner>()) : owner);
  }
  TickEachIteration(state, scheduler, cold);
  benchmark::DoNotOptimize(counter);
  scheduler.StopAll();
  state.SetLabel(std::string("1000 owned routines, 50 due a frame") + (cold ? ", cold caches" : "") + ", per frame");
}
BENCHMARK(BM_OwnedWaitingRoutinesEachFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameLoopThousandObjects(benchmark::State& state) {
  Time::Reset();
  Scene scene;
  for (int i = 0; i < 1000; ++i) GameObject::Create(scene, "o")->AddComponent<Spinner>();
  FrameLoop loop(scene);
  for (auto _ : state) loop.StepLogic(1.0 / 60);
  state.SetLabel("whole logic frame: input, fixed steps, callbacks, routines, end of frame");
}
BENCHMARK(BM_FrameLoopThousandObjects)->Unit(benchmark::kMicrosecond);

}  // namespace
