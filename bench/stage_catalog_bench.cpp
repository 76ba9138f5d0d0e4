// Generating one block of each catalog stage the way the map does: fill the
// shared 12 x 120 block with FLOOR over the stage's rows, then run the stage's
// generator. The argument is the stage's catalog index (0 padding, 1 starting,
// 2-6 easy, 7-15 medium, 16-24 hard).
#include <benchmark/benchmark.h>

#include "engine/core/random.h"
#include "game/map/generators.h"
#include "game/map/map_data.h"

namespace {

void BM_GenerateStage(benchmark::State& state) {
  const dapple::Stage& stage = *dapple::MapData::AllStages()[static_cast<size_t>(state.range(0))];
  const dapple::IntVec2 size(dapple::MapData::kStageWidth, stage.length);
  dapple::CellBlock cache(dapple::MapData::kStageWidth, 120);
  engine::Random random(12345);
  for (auto _ : state) {
    dapple::FillGen(cache, size, dapple::TileType::FLOOR);
    stage.Generate(cache, size, random);
    benchmark::DoNotOptimize(cache(0, 0).get());
  }
  state.SetLabel(stage.name);
  state.SetItemsProcessed(state.iterations() * size.x * size.y);
}
BENCHMARK(BM_GenerateStage)->DenseRange(0, dapple::MapData::kStageCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
