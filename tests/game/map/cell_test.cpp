// Map cells on their own free list: cells kept for the map stay kept.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/alloc_counter.h"
#include "engine/scene/object_blocks.h"
#include "game/map/cell.h"

namespace dapple {
namespace {

// Small blocks of other kinds (object lists, creature states) are as large as
// a cell's: taking them must not eat into the cells kept for the next stage.
TEST(CellTest, CellsKeptForTheMapAreNotTakenByOtherBlocksOfTheirSize) {
  constexpr size_t kCells = 200;
  {
    // A few already waiting (another map's leftovers) still leave room for all.
    std::vector<CellRef> leftovers;
    for (int i = 0; i < 3; ++i) leftovers.push_back(MakeCell(TileType::HOLE));
  }
  ReserveCells(kCells);
  ASSERT_GE(RecycledCellCount(), kCells);
  std::vector<void*> others;
  for (size_t i = 0; i < kCells; ++i) others.push_back(engine::object_blocks::Take(24));
  EXPECT_GE(RecycledCellCount(), kCells);

  engine::AllocCounter::CountOnlyThisThread();
  std::vector<CellRef> stage;
  stage.reserve(kCells);
  const uint64_t before = engine::AllocCounter::Count();
  for (size_t i = 0; i < kCells; ++i) stage.push_back(MakeCell(TileType::FLOOR));
  EXPECT_EQ(engine::AllocCounter::Count() - before, 0u);
  EXPECT_EQ(stage.back()->tileType, TileType::FLOOR);

  // Dropped, they wait for the next stage again.
  const size_t waiting = RecycledCellCount();
  stage.clear();
  EXPECT_EQ(RecycledCellCount(), waiting + kCells);
  for (void* block : others) engine::object_blocks::Give(block, 24);
}

}  // namespace
}  // namespace dapple
