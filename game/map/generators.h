// The tile generators the stage catalog is written with. Each fills part of a
// cell block in place; row 0 is the block's row nearest the player. Columns
// wrap modulo size.x, so a run that leaves one side continues on the other.
// Cells are visited columns outer, rows inner, so a seeded source gives the
// same block every time. Tables are cumulative (KeyProb::ToAdditive applied).
#pragma once

#include <vector>

#include "engine/core/random.h"
#include "game/map/cell.h"
#include "game/map/int_vec2.h"
#include "game/map/key_prob.h"
#include "game/map/tile_type.h"

namespace dapple {

using TileTable = std::vector<KeyProb<TileType>>;

// Builds a table from weights in list order and normalises it.
TileTable MakeTileTable(std::vector<KeyProb<TileType>> weights);

// Stores a new Cell of `type` at (x, y).
void PlaceCell(CellBlock& cells, int x, int y, TileType type);

// Every cell of the size.x by size.y area becomes a new `type` cell.
void FillGen(CellBlock& cells, IntVec2 size, TileType type);

// One pick from the table for every cell.
void RandomGen(CellBlock& cells, IntVec2 size, const TileTable& table, engine::Random& random = engine::Random::Global());

// A pick at every (x, y) with y even and (y / 2 + x) even: a diagonal lattice.
void DotGridGen(CellBlock& cells, IntVec2 size, const TileTable& table,
                engine::Random& random = engine::Random::Global());

// A walk up the block placing `type` every step of [yMin, yMax) rows, jumping
// [xMin, xMax) columns to a random side each time. Never places in rows below yMin.
void SparseGen(CellBlock& cells, IntVec2 size, TileType type, int xMin, int xMax, int yMin, int yMax,
               engine::Random& random = engine::Random::Global());

// A wandering line: 1 or 2 rows and one column to a random side per step.
void DenseGen(CellBlock& cells, IntVec2 size, const TileTable& table, engine::Random& random = engine::Random::Global());

// A 4-connected blob of ten cells that wraps on both axes.
void IslandGen(CellBlock& cells, IntVec2 size, const TileTable& table,
               engine::Random& random = engine::Random::Global());

// A path with at least one cell in every row and short sideways runs; it links
// the first row to the last through vertically adjacent cells.
void BridgeGen(CellBlock& cells, IntVec2 size, TileType type, engine::Random& random = engine::Random::Global());

// Up to size.x * size.y random tries to find a FLOOR cell and put `tileType` there.
void RandomReplaceOne(CellBlock& cells, IntVec2 size, TileType tileType,
                      engine::Random& random = engine::Random::Global());

// A chest with chance 0.25, then independently a key with chance 0.125, each on FLOOR.
// `type` has no effect.
void ChestAndKeySpawn(CellBlock& cells, IntVec2 size, TileType type, engine::Random& random = engine::Random::Global());

// A short trickle of 3 to 6 steps from a random cell; `length` has no effect.
void FlowGen(CellBlock& cells, IntVec2 size, TileType type, int length,
             engine::Random& random = engine::Random::Global());

// Two overlapping rectangles of picks, 3 or 4 cells a side, the second offset by two cells diagonally.
void JiggerRectGen(CellBlock& cells, IntVec2 size, const TileTable& tileTable,
                   engine::Random& random = engine::Random::Global());

}  // namespace dapple
