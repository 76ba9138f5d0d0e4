// The wrapping grid: every integer index addresses an element.
#include "game/map/circular_array_2d.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "engine/core/log.h"
#include "game/map/cell.h"

namespace dapple {
namespace {

// Each element holds x * 1000 + y, and y stays below 240, so a value names exactly one storage
// cell: 11239 can only come from (11, 239). A wrong wrap on either axis shows up as a wrong
// number.
class CircularArray2DTest : public ::testing::Test {
 protected:
  CircularArray2DTest() : grid(12, 240) {
    for (int x = 0; x < 12; ++x)
      for (int y = 0; y < 240; ++y) grid(x, y) = x * 1000 + y;
  }
  CircularArray2D<int> grid;
};

TEST_F(CircularArray2DTest, IndicesWrapOnBothAxes) {
  struct Case {
    IntVec2 index;
    IntVec2 storage;
  };
  const Case cases[] = {
      {{-1, -1}, {11, 239}}, {{12, 240}, {0, 0}},     {{-12, -240}, {0, 0}},  {{24, 480}, {0, 0}},
      {{25, 5}, {1, 5}},     {{-13, 241}, {11, 1}},   {{5, -481}, {5, 239}},  {{11, 239}, {11, 239}},
      {{INT_MIN, INT_MIN}, {PositiveMod(INT_MIN, 12), PositiveMod(INT_MIN, 240)}},
  };
  for (const Case& c : cases) {
    // The call form is checked against the stored number, then the bracket form against the call
    // form. For (-13, 241) both must read 11001.
    EXPECT_EQ(grid(c.index.x, c.index.y), c.storage.x * 1000 + c.storage.y) << c.index;
    EXPECT_EQ(grid[c.index], grid(c.index.x, c.index.y)) << c.index;
  }
}

TEST_F(CircularArray2DTest, WriteThroughAWrappedIndexChangesTheStorageCell) {
  grid(25, 5) = -1;
  EXPECT_EQ(grid(1, 5), -1);
  grid[IntVec2(-1, -1)] = -2;
  EXPECT_EQ(grid(11, 239), -2);
  // Column 95 is 11 modulo 12 and row -481 + 3 * 240 is 239, so this reads the cell just written.
  EXPECT_EQ(grid(11 + 12 * 7, 239 - 240 * 3), -2);
}

TEST_F(CircularArray2DTest, GetLength) {
  EXPECT_EQ(grid.GetLength(0), 12);
  EXPECT_EQ(grid.GetLength(1), 240);
  EXPECT_EQ(grid.GetLength(2), 12);
  EXPECT_EQ(grid.GetLength(-1), 12);
  EXPECT_EQ(grid.sizeX(), 12);
  EXPECT_EQ(grid.sizeY(), 240);
}

TEST(CircularArray2DStartTest, ElementsStartEmpty) {
  CircularArray2D<std::shared_ptr<Cell>> cells(3, 4);
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 4; ++y) EXPECT_EQ(cells(x, y), nullptr);
  CircularArray2D<int> numbers(2, 2);
  EXPECT_EQ(numbers(-1, 7), 0);
}

TEST(CircularArray2DStartTest, HoldsSharedCellsNotCopies) {
  CircularArray2D<CellRef> cells(2, 2);
  auto cell = std::make_shared<Cell>(TileType::FLOOR);
  cells(0, 1) = cell;
  // (2, 3) wraps to (0, 1), so the change must be visible through the local pointer.
  cells(2, 3)->tileType = TileType::TREE;
  EXPECT_EQ(cell->tileType, TileType::TREE);
}

TEST(CircularArray2DStartTest, SizeBelowOneIsLoggedAndTakenAsOne) {
  // The capture has to exist before the grid, since both errors, one per bad size, are logged
  // during construction.
  engine::LogCapture log;
  CircularArray2D<int> grid(0, -3);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2u);
  EXPECT_EQ(grid.GetLength(0), 1);
  EXPECT_EQ(grid.GetLength(1), 1);
  grid(5, -9) = 7;
  EXPECT_EQ(grid(0, 0), 7);
}

}  // namespace
}  // namespace dapple
