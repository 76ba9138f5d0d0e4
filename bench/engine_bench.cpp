// Engine core per-frame costs: every-frame callbacks of many scene objects,
// many waiting routines, and a whole headless frame of an empty scene.
#include <benchmark/benchmark.h>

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
