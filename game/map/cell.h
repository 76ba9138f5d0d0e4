// Cell: one grid cell of the map. Cells are shared: the generators create
// them, the map grid holds the very same objects, and interactions change
// tileType in place, so every holder sees the change.
#pragma once

#include <cstddef>
#include <memory>

#include "game/map/array_2d.h"
#include "game/map/tile_type.h"

namespace dapple {

struct Cell {
  TileType tileType;
  explicit Cell(TileType type) : tileType(type) {}
};

using CellRef = std::shared_ptr<Cell>;

// A new cell whose storage comes from a free list of earlier cells: the map
// makes and drops whole stages of cells as it goes, and once the first stages
// have come and gone no new cell reaches the heap.
CellRef MakeCell(TileType type);

// Tops the free list up to `count` cells, so a map that fills its grid and
// generates its next stage takes nothing new from the heap.
void ReserveCells(size_t count);

// Cells in the free list (for tests and measurements).
size_t RecycledCellCount();

// A block of cells being generated: first index x (column), second y (row);
// row 0 is the block's row nearest the player.
using CellBlock = Array2D<CellRef>;

}  // namespace dapple
