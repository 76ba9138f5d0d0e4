// Tween service cost per frame: 2,000 running moves (the game's capacity),
// the same under parents, a sequence-heavy frame, and creation churn.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"

namespace {

using namespace engine;

// One frame at 60 per second. The benchmarks pass it as both scaled and unscaled time, so time
// scale plays no part.
constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween finishes while the benchmark runs.
constexpr float kLongSeconds = 1.0e6f;

// The tween service is shared by the whole process, so each tween benchmark starts from an emptied
// one and doesn't tick leftovers of the benchmark before it.
void PrepareService() {
  TweenService& tweens = TweenService::Main();
  tweens.Reset();
  tweens.SetCapacity(2000, 200);
}

// Creating the objects and tweens happens before the timed loop, which measures nothing but Tick.
void BM_TickMoveTweens(benchmark::State& state) {
  PrepareService();
  TweenService& tweens = TweenService::Main();
  Scene scene;
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count; ++i) {
    GameObject* o = GameObject::Create(scene, "mover");
    // Lays the movers out in rows of 50. The integer division is intended: mover 123 starts at x
    // 23, z 2 and heads for y 1, z 102.
    o->transform().SetPosition(Vec3(i % 50, 0, i / 50));
    tweens.Move(o->transform(), Vec3(i % 50, 1, i / 50 + 100), kLongSeconds).SetEase(Ease::OutQuad);
  }
  for (auto _ : state) tweens.Tick(kFrame, kFrame);
  // Read after the loop and before Reset, so the reported number is what was still running at the
  // end.
  state.counters["tweens"] = tweens.activeTweenCount();
  // The service outlives the local scene, so its tweens are dropped while the transforms they move
  // still exist.
  tweens.Reset();
}
BENCHMARK(BM_TickMoveTweens)->Arg(2000)->Unit(benchmark::kMicrosecond);

// Tiles and creatures sit under the map object: world moves go through the parent's matrices.
void BM_TickMoveTweensUnderParents(benchmark::State& state) {
  PrepareService();
  TweenService& tweens = TweenService::Main();
  Scene scene;
  GameObject* map = GameObject::Create(scene, "Map");
  map->transform().SetPosition(Vec3(0, -0.5f, 0));
  std::vector<GameObject*> rows;
  for (int r = 0; r < 40; ++r) rows.push_back(GameObject::Create(scene, "row", &map->transform()));
  // 2,000 tiles over 40 rows is 50 per row; tile 83 goes under row 3. As 40 is even, odd tiles
  // share odd rows and even tiles share even rows, so a row holds either world moves or local
  // moves, not both.
  for (int i = 0; i < 2000; ++i) {
    GameObject* o = GameObject::Create(scene, "tile", &rows[i % 40]->transform());
    if (i % 2) {
      tweens.Move(o->transform(), Vec3(i % 50, 1, i / 50), kLongSeconds);
    } else {
      tweens.MoveLocalY(o->transform(), 1.0f, kLongSeconds);
    }
  }
  for (auto _ : state) tweens.Tick(kFrame, kFrame);
  tweens.Reset();
}
BENCHMARK(BM_TickMoveTweensUnderParents)->Unit(benchmark::kMicrosecond);

// The same placements written directly, no tweens: what the transforms cost on their own.
void BM_SetPositionUnderParentsBaseline(benchmark::State& state) {
  Scene scene;
  GameObject* map = GameObject::Create(scene, "Map");
  map->transform().SetPosition(Vec3(0, -0.5f, 0));
  std::vector<GameObject*> rows, tiles;
  for (int r = 0; r < 40; ++r) rows.push_back(GameObject::Create(scene, "row", &map->transform()));
  for (int i = 0; i < 2000; ++i) tiles.push_back(GameObject::Create(scene, "tile", &rows[i % 40]->transform()));
  float y = 0;
  for (auto _ : state) {
    // The height changes a little on each pass, so the writes are not repeats of the position
    // already stored.
    y += 1e-6f;
    for (int i = 0; i < 2000; ++i) {
      Transform& t = tiles[i]->transform();
      if (i % 2) {
        t.SetPosition(Vec3(i % 50, y, i / 50));
      } else {
        // Even tiles keep their local x and z and replace the height, the counterpart of
        // MoveLocalY in the tween version; odd tiles match its world moves.
        Vec3 p = t.localPosition();
        p.y = y;
        t.SetLocalPosition(p);
      }
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SetPositionUnderParentsBaseline)->Unit(benchmark::kMicrosecond);

// 200 endless sequences of five tweens, two callbacks and an interval, plus 1,000 loose moves.
void BM_TickSequenceHeavy(benchmark::State& state) {
  PrepareService();
  TweenService& tweens = TweenService::Main();
  Scene scene;
  long callbacks = 0;
  for (int i = 0; i < 200; ++i) {
    GameObject* o = GameObject::Create(scene, "actor");
    SequenceHandle s = tweens.CreateSequence();
    // The joined punch runs alongside the jump, so one pass lasts 0.25 + 0.2 + 0.15 + 0.1 + 0.1 =
    // 0.8 seconds, or 48 frames of kFrame.
    s.Append(tweens.Jump(o->transform(), Vec3(1, 0, 0), 0.5f, 1, 0.25f))
        .Join(tweens.PunchScale(o->transform(), Vec3(0.2f), 0.25f))
        .AppendCallback([&callbacks] { ++callbacks; })
        .Append(tweens.RotateLocal(o->transform(), math::AngleAxis(90, math::kUp), 0.2f))
        .Append(tweens.MoveY(o->transform(), 0.5f, 0.15f))
        .AppendInterval(0.1f)
        .Append(tweens.Scale(o->transform(), 1.0f, 0.1f))
        .AppendCallback([&callbacks] { ++callbacks; });
    // Half the sequences play back and forth and half start over, so both ways of looping are in
    // the measured cost.
    s.SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart);
  }
  for (int i = 0; i < 1000; ++i) {
    GameObject* o = GameObject::Create(scene, "mover");
    tweens.Move(o->transform(), Vec3(0, 0, 100), kLongSeconds);
  }
  for (auto _ : state) tweens.Tick(kFrame, kFrame);
  // The count is divided by the number of iterations, and one iteration is one frame.
  state.counters["callbacks/frame"] =
      benchmark::Counter(static_cast<double>(callbacks), benchmark::Counter::kAvgIterations);
  tweens.Reset();
}
BENCHMARK(BM_TickSequenceHeavy)->Unit(benchmark::kMicrosecond);

// 200 tweens created, played for one frame and completed, every frame.
void BM_CreateCompleteChurn(benchmark::State& state) {
  PrepareService();
  TweenService& tweens = TweenService::Main();
  Scene scene;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 200; ++i) objects.push_back(GameObject::Create(scene, "coin"));
  int completions = 0;
  for (auto _ : state) {
    for (GameObject* o : objects) {
      // Half a frame long, so the single Tick below carries each tween past its end. With a
      // duration above one frame, tweens would pile up from one iteration to the next.
      tweens.MoveY(o->transform(), 1.0f, kFrame * 0.5f).OnComplete([&completions] { ++completions; });
    }
    tweens.Tick(kFrame, kFrame);
  }
  benchmark::DoNotOptimize(completions);
  tweens.Reset();
}
BENCHMARK(BM_CreateCompleteChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
