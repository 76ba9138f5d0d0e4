// The tile generators: walks, lattices, islands, bridges and the pick-up placers.
#include "game/map/generators.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/log.h"
#include "game/map/grid_utils.h"
#include "game/map/map_data.h"

namespace dapple {
namespace {

// Checks the area a generator was given against its block. An empty area is
// refused; one larger than the block is cut to the block, so nothing is
// written out of bounds.
bool FitArea(const CellBlock& cells, IntVec2& size, const char* generator) {
  // The size is changed in place, so callers must loop over it after this check, not before. A 10
  // by 40 area on an 8 by 30 block becomes 8 by 30.
  if (size.x <= 0 || size.y <= 0) {
    engine::Log::Error(std::string(generator) + ": empty area " + size.ToString() + "; nothing generated");
    return false;
  }
  if (size.x > cells.sizeX() || size.y > cells.sizeY()) {
    const IntVec2 fitted(std::min(size.x, cells.sizeX()), std::min(size.y, cells.sizeY()));
    engine::Log::Error(std::string(generator) + ": area " + size.ToString() + " exceeds the block " +
                       IntVec2(cells.sizeX(), cells.sizeY()).ToString() + "; using " + fitted.ToString());
    size = fitted;
    // The block itself may be empty, and then the cut area is too.
    if (size.x <= 0 || size.y <= 0) return false;
  }
  return true;
}

// Uses one random value per pick. The table must come from MakeTileTable, since the lookup expects
// additive weights.
TileType Pick(const TileTable& table, engine::Random& random) {
  return KeyProb<TileType>::FetchKeyByProb(table, random.Value());
}

}  // namespace

TileTable MakeTileTable(std::vector<KeyProb<TileType>> weights) {
  KeyProb<TileType>::ToAdditive(weights);
  return weights;
}

// Puts a new cell in place instead of editing the old one, so a holder of the old cell does not
// see the change. Bounds are only asserted; callers keep x and y inside the area.
void PlaceCell(CellBlock& cells, int x, int y, TileType type) { cells(x, y) = MakeCell(type); }

void FillGen(CellBlock& cells, IntVec2 size, TileType type) {
  if (!FitArea(cells, size, "FillGen")) return;
  for (int x = 0; x < size.x; ++x) {
    for (int y = 0; y < size.y; ++y) PlaceCell(cells, x, y, type);
  }
}

void RandomGen(CellBlock& cells, IntVec2 size, const TileTable& table, engine::Random& random) {
  if (!FitArea(cells, size, "RandomGen")) return;
  for (int x = 0; x < size.x; ++x) {
    for (int y = 0; y < size.y; ++y) PlaceCell(cells, x, y, Pick(table, random));
  }
}

void DotGridGen(CellBlock& cells, IntVec2 size, const TileTable& table, engine::Random& random) {
  if (!FitArea(cells, size, "DotGridGen")) return;
  for (int x = 0; x < size.x; ++x) {
    // A checkerboard stretched over every second row: row 0 gets columns 0, 2, 4, row 2 gets 1, 3,
    // 5, and row 4 is like row 0. Other cells are left as they were.
    for (int y = 0; y < size.y; y += 2) {
      if ((y / 2 + x) % 2 == 0) PlaceCell(cells, x, y, Pick(table, random));
    }
  }
}

// Walks up the block placing one cell per step, each a few rows on and shifted sideways either
// way. Upper bounds are excluded. The step comes before the placing, so row 0 is never written:
// steps of 3 in 10 rows fill rows 3, 6 and 9.
void SparseGen(CellBlock& cells, IntVec2 size, TileType type, int xMin, int xMax, int yMin, int yMax,
               engine::Random& random) {
  if (!FitArea(cells, size, "SparseGen")) return;
  if (yMin < 1) {
    // A step of 0 rows (or fewer) would never reach the end of the block.
    engine::Log::Error("SparseGen: row step from " + std::to_string(yMin) + " never ends the walk; using 1");
    yMin = 1;
    // Keeps the range from being empty after the correction: 0 and 0 become 1 and 2, a step of one
    // row.
    yMax = std::max(yMax, yMin + 1);
  }
  int a = random.Range(0, size.x);
  int row = 0;
  while (true) {
    const int step = random.Range(yMin, yMax);
    const float s = random.Value();
    const int shift = random.Range(xMin, xMax);
    // Sideways the walk wraps: one step left of column 0 in a block 8 wide is column 7.
    a = s < 0.5f ? PositiveMod(a + shift, size.x) : PositiveMod(a - shift, size.x);
    row += step;
    if (row >= size.y) break;
    PlaceCell(cells, a, row, type);
  }
}

// The tighter form of SparseGen's walk: one or two rows up and one column sideways each time, so
// no more than one row is skipped between cells.
void DenseGen(CellBlock& cells, IntVec2 size, const TileTable& table, engine::Random& random) {
  if (!FitArea(cells, size, "DenseGen")) return;
  int a = random.Range(0, size.x);
  int row = 0;
  while (true) {
    const int step = random.Range(1, 3);
    const float s = random.Value();
    a = s < 0.5f ? PositiveMod(a + 1, size.x) : PositiveMod(a - 1, size.x);
    row += step;
    if (row >= size.y) break;
    PlaceCell(cells, a, row, Pick(table, random));
  }
}

// Grows a connected patch of up to ten cells: each new cell is drawn from the free neighbours of
// those already placed. Neighbours wrap at the edges, so an island may continue on the opposite
// side.
void IslandGen(CellBlock& cells, IntVec2 size, const TileTable& table, engine::Random& random) {
  if (!FitArea(cells, size, "IslandGen")) return;
  constexpr int kIslandCells = 10;
  const int a0 = random.Range(0, size.x);
  const int b0 = random.Range(0, size.y);
  IntVec2 at(a0, b0);
  // Both sets stay tiny (ten cells and their rim), so fixed lists in
  // insertion order do, on the stack: a stage laid out mid-run allocates
  // nothing here. The order also fixes which candidate an index picks.
  struct CellList {
    std::array<IntVec2, 4 * kIslandCells> cells;
    size_t size = 0;
    std::ptrdiff_t Count() const { return static_cast<std::ptrdiff_t>(size); }
    bool Contains(const IntVec2& p) const {
      return std::find(cells.begin(), cells.begin() + Count(), p) != cells.begin() + Count();
    }
    void Push(const IntVec2& p) { cells[size++] = p; }
    void Erase(size_t index) {
      // Closes the gap by shifting, not by moving the last entry in, to keep the insertion order.
      std::copy(cells.begin() + static_cast<std::ptrdiff_t>(index) + 1, cells.begin() + Count(),
                cells.begin() + static_cast<std::ptrdiff_t>(index));
      --size;
    }
  };
  CellList placed;
  CellList candidates;
  for (int i = 0; i < kIslandCells; ++i) {
    PlaceCell(cells, at.x, at.y, Pick(table, random));
    placed.Push(at);
    for (const IntVec2& d : MapData::FourWay) {
      const IntVec2 n(PositiveMod(at.x + d.x, size.x), PositiveMod(at.y + d.y, size.y));
      // Each step adds at most four and takes one: the list never overflows.
      if (!placed.Contains(n) && !candidates.Contains(n)) candidates.Push(n);
    }
    if (candidates.size == 0) {
      // Only a block of ten cells or fewer runs out of room; stop rather than pick from nothing.
      if (i + 1 < kIslandCells) {
        engine::Log::Warning("IslandGen: area " + size.ToString() + " holds only " + std::to_string(placed.size) +
                             " cells; island cut short");
      }
      break;
    }
    const int index = random.Range(0, static_cast<int>(candidates.size));
    at = candidates.cells[static_cast<size_t>(index)];
    candidates.Erase(static_cast<size_t>(index));
  }
}

// Lays an unbroken path from row 0 to the last row. Each row starts in the column where the
// previous one ended, so the two always touch.
void BridgeGen(CellBlock& cells, IntVec2 size, TileType type, engine::Random& random) {
  if (!FitArea(cells, size, "BridgeGen")) return;
  int a = random.Range(0, size.x);
  int row = 0;
  while (row < size.y) {
    int direction = 0;
    while (true) {
      PlaceCell(cells, a, row, type);
      // The first sidestep has a chance of 0.5 and each further one 0.3, giving about 1.7 cells
      // per row on average. The direction is drawn once per row, so the path does not double back.
      const float chance = direction == 0 ? 0.5f : 0.3f;
      if (!(random.Value() < chance)) {
        ++row;
        break;
      }
      if (direction == 0) direction = random.Value() < 0.5f ? 1 : -1;
      a = PositiveMod(a + direction, size.x);
    }
  }
}

// Tries random positions, as many as the area has cells, and replaces the first floor cell it
// hits. Positions can repeat, so it may place nothing: a single floor cell among 80 is missed
// about 37% of the time.
void RandomReplaceOne(CellBlock& cells, IntVec2 size, TileType tileType, engine::Random& random) {
  if (!FitArea(cells, size, "RandomReplaceOne")) return;
  const int attempts = size.x * size.y;
  for (int i = 0; i < attempts; ++i) {
    const int x = random.Range(0, size.x);
    const int y = random.Range(0, size.y);
    const CellRef& cell = cells(x, y);
    if (cell && cell->tileType == TileType::FLOOR) {
      PlaceCell(cells, x, y, tileType);
      return;
    }
  }
}

// Two independent draws, so a block can get both, one or neither. The key cannot replace the
// chest, because only floor is replaced.
void ChestAndKeySpawn(CellBlock& cells, IntVec2 size, TileType /*type*/, engine::Random& random) {
  if (random.Value() < 0.25f) RandomReplaceOne(cells, size, TileType::CHEST, random);
  if (random.Value() < 0.125f) RandomReplaceOne(cells, size, TileType::KEY, random);
}

// A short trail of at most 3 to 6 cells that moves either sideways, always the same way, or one
// row up. It moves before placing, so the starting cell is not written. Columns wrap, but the
// trail ends at the last row.
void FlowGen(CellBlock& cells, IntVec2 size, TileType type, int /*length*/, engine::Random& random) {
  if (!FitArea(cells, size, "FlowGen")) return;
  int a = random.Range(0, size.x);
  int row = random.Range(0, size.y - 4);
  const int count = random.Range(3, 7);
  const int direction = random.Value() < 0.5f ? 1 : -1;
  for (int i = 0; i < count; ++i) {
    if (random.Value() < 0.5f) {
      a = PositiveMod(a + direction, size.x);
    } else {
      ++row;
    }
    if (row >= size.y) break;
    PlaceCell(cells, a, row, type);
  }
}

// Two rectangles with sides of 3 or 4, the second shifted by 2 on both axes. As no side is below 3
// they always overlap: columns 4 to 6 and 6 to 8 share column 6.
void JiggerRectGen(CellBlock& cells, IntVec2 size, const TileTable& tileTable, engine::Random& random) {
  if (!FitArea(cells, size, "JiggerRectGen")) return;
  const int w1 = random.Range(3, 5);
  const int h1 = random.Range(3, 5);
  const int w2 = random.Range(3, 5);
  const int h2 = random.Range(3, 5);
  const int a = random.Range(0, size.x);
  const int b = random.Range(0, size.y);
  auto fillRect = [&](int left, int bottom, int w, int h) {
    for (int i = 0; i < w; ++i) {
      for (int j = 0; j < h; ++j) {
        // The shifted corner can be negative or past the edge, so both axes wrap. Cells in the
        // overlap are picked anew by the second rectangle.
        PlaceCell(cells, PositiveMod(left + i, size.x), PositiveMod(bottom + j, size.y), Pick(tileTable, random));
      }
    }
  };
  fillRect(a, b, w1, h1);
  const int ox = 2 * (random.Value() >= 0.5f ? 1 : -1);
  const int oy = 2 * (random.Value() >= 0.5f ? 1 : -1);
  fillRect(a + ox, b + oy, w2, h2);
}

}  // namespace dapple
