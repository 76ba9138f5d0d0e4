// The stage catalog: each stage's numbers and the generator steps that fill its block.
#include "game/map/map_data.h"

#include "game/map/frequency_levels.h"
#include "game/map/generators.h"

namespace dapple {
namespace {

using T = TileType;
using engine::Random;

// Sparse(kind): two to four rows apart, two or three columns to either side.
void Sparse(CellBlock& c, IntVec2 s, TileType kind, Random& r) { SparseGen(c, s, kind, 2, 4, 2, 5, r); }

// Must run after the terrain steps: chest and key each need a FLOOR cell, and a step that writes
// cells later could overwrite them. T::FLOOR only fills a parameter that has no effect on the
// result.
void ChestAndKey(CellBlock& c, IntVec2 s, Random& r) { ChestAndKeySpawn(c, s, T::FLOOR, r); }

// One draw decides whether a booster is tried at all. Even after a hit the block may end up
// without one, because the replacement gives up when its random tries meet no FLOOR cell.
void Booster(CellBlock& c, IntVec2 s, TileType kind, Random& r) {
  if (r.Value() < MapData::itemProb) RandomReplaceOne(c, s, kind, r);
}

// The row count is capped at the block's own height, so a one-row block gets one row of floor and
// nothing is written past it; a 15-row block gets rows 0 and 1.
void FirstTwoRowsFloor(CellBlock& c, IntVec2 s) { FillGen(c, IntVec2(s.x, s.y < 2 ? s.y : 2), T::FLOOR); }

// A stage whose block is one pick per cell from a table.
StageGenFunc RandomStage(std::vector<KeyProb<TileType>> weights, bool chestAndKey, TileType booster) {
  // The table is made once, not for every stage laid.
  return [table = MakeTileTable(std::move(weights)), chestAndKey, booster](CellBlock& c, IntVec2 s, Random& r) {
    // This has to come first, since it writes every cell and would wipe out a chest, key or
    // booster already placed.
    RandomGen(c, s, table, r);
    if (chestAndKey) ChestAndKey(c, s, r);
    // HOLE stands for "no booster" here, so a stage without one skips the call and takes no draw
    // from r for it. That also means HOLE can't be requested as a booster kind.
    if (booster != T::HOLE) Booster(c, s, booster, r);
  };
}
constexpr TileType kNoBooster = T::HOLE;

// The one way catalog stages are made, which gives them all the same 1.0f between friendProb and
// event. Keep length within Map::mapBlockLength (120), the rows of the block stages are generated
// into; the longest here is 50. gen is taken by value and moved on, so tables captured in a
// generator aren't copied again.
Stage MakeStage(const char* name, int32_t length, float bee, float scorpion, float friendProb, StageEvent event,
                StageGenFunc gen) {
  return Stage(name, length, bee, scorpion, friendProb, 1.0f, event, std::move(gen));
}

// Holds every stage by value. Growing a vector in the constructor may move its stages, so their
// addresses are fit to hand out only once construction is done; after that the catalog is const
// and they no longer change.
struct Catalog {
  // Order matters in a weight table. An entry of weight 0 placed after another repeats the
  // cumulative share before it, and since FetchKeyByProb returns the first match, the earlier
  // entry wins every time.
  Stage padding = MakeStage("padding_forest", 26, 0, 0, 0, StageEvent::None,
                            RandomStage({{T::FLOOR, TileFreq::MANY},
                                         {T::FLOWER, TileFreq::NONE},
                                         {T::HOLE, TileFreq::NONE},
                                         {T::TREE, TileFreq::COVER}},
                                        false, kNoBooster));
  // With a single entry of positive weight the cumulative share is w / w = 1, so every draw up to
  // 1 picks FLOOR and the area is flat. All three spawn figures and the event are off or at their
  // NONE level.
  Stage starting = MakeStage("starting_area", 10, 0, FREQ::NONE, 0, StageEvent::None,
                             RandomStage({{T::FLOOR, TileFreq::MANY}}, false, kNoBooster));
  std::vector<Stage> easy;
  std::vector<Stage> medium;
  std::vector<Stage> hard;

  Catalog() {
    // Weights are relative, not percentages. If three entries weighed 6, 3 and 1, their shares
    // would become 0.6, 0.9 and 1.0, and a draw of 0.7 would pick the second. Adding an entry
    // therefore lowers the chance of all the others.
    easy.push_back(MakeStage(
        "easy_flat", 30, FREQ::FEW, FREQ::NONE, 0.5f, StageEvent::None,
        RandomStage({{T::FLOOR, TileFreq::COVER}, {T::TREE, TileFreq::MANY}, {T::FLOWER, TileFreq::RARE}}, false,
                    kNoBooster)));
    // A friendProb of 0 makes the offer chance 0 / 1.1 = 0, so no friends are offered here; the
    // usual 0.5 gives about 0.45.
    easy.push_back(MakeStage("easy_water", 30, FREQ::RARE, FREQ::NONE, 0, StageEvent::None,
                             RandomStage({{T::FLOOR, TileFreq::COVER},
                                          {T::HOLE, TileFreq::SOME},
                                          {T::LOTUS_LEAF, TileFreq::RARE},
                                          {T::FLOWER, TileFreq::RARE}},
                                         false, kNoBooster)));
    // Two stages in this list carry this name. FindStage returns this one, being the first; the
    // other is reached only through easyStage() or AllStages().
    easy.push_back(MakeStage("easy_barren", 30, FREQ::NONE, FREQ::RARE, 0.5f, StageEvent::None,
                             RandomStage({{T::FLOOR, TileFreq::COVER},
                                          {T::NAIL_BOARD, TileFreq::FEW},
                                          {T::TRUNK, TileFreq::SOME},
                                          {T::FLOWER, TileFreq::RARE}},
                                         false, kNoBooster)));
    easy.push_back(MakeStage("easy_flat2", 30, FREQ::FEW, FREQ::NONE, 0.5f, StageEvent::None,
                             RandomStage({{T::FLOOR, TileFreq::COVER},
                                          {T::TREE, TileFreq::SOME},
                                          {T::NAIL_BOARD, TileFreq::RARE},
                                          {T::HOLE, TileFreq::RARE}},
                                         false, kNoBooster)));
    // A second, different "easy_barren": fewer trunks, a few trees.
    easy.push_back(MakeStage("easy_barren", 30, FREQ::NONE, FREQ::RARE, 0.5f, StageEvent::None,
                             RandomStage({{T::FLOOR, TileFreq::COVER},
                                          {T::NAIL_BOARD, TileFreq::FEW},
                                          {T::TRUNK, TileFreq::RARE},
                                          {T::TREE, TileFreq::RARE}},
                                         false, kNoBooster)));

    // Only scattered cells are written: a walk climbs at least 2 rows per step, so it places at
    // most 13 cells in 25 rows, and six walks touch at most 78 of 300 cells. The rest keep what
    // the block held on entry, so the generator relies on the caller for its ground.
    medium.push_back(MakeStage("medium_forest_swamp", 25, FREQ::FEW, FREQ::NONE, 0.5f, StageEvent::None,
                               [](CellBlock& c, IntVec2 s, Random& r) {
                                 Sparse(c, s, T::HOLE, r);
                                 Sparse(c, s, T::HOLE, r);
                                 Sparse(c, s, T::LOTUS_LEAF, r);
                                 Sparse(c, s, T::TREE, r);
                                 Sparse(c, s, T::TREE, r);
                                 // Walks don't avoid each other, and a later one replaces what it
                                 // lands on. Placing flowers last keeps the trees and holes from
                                 // covering them.
                                 Sparse(c, s, T::FLOWER, r);
                                 ChestAndKey(c, s, r);
                               }));
    medium.push_back(MakeStage("medium_swamp", 25, FREQ::NONE, FREQ::NONE, 0.5f, StageEvent::None,
                               [](CellBlock& c, IntVec2 s, Random& r) {
                                 Sparse(c, s, T::HOLE, r);
                                 Sparse(c, s, T::LOTUS_LEAF, r);
                                 Sparse(c, s, T::LOTUS_LEAF, r);
                                 Sparse(c, s, T::NAIL_BOARD, r);
                                 Sparse(c, s, T::TRUNK, r);
                                 Sparse(c, s, T::FLOWER, r);
                                 ChestAndKey(c, s, r);
                                 // Only FLOOR cells are replaced, so the booster can't take the
                                 // place of the chest or key put down just before.
                                 Booster(c, s, T::BOOSTER_LOG, r);
                               }));
    medium.push_back(MakeStage("medium_forest", 25, FREQ::LOTS, FREQ::NONE, 0.5f, StageEvent::None,
                               [](CellBlock& c, IntVec2 s, Random& r) {
                                 // Each pass draws its own path from r, so the four walks spread
                                 // the trees out instead of repeating the same cells; where paths
                                 // cross, the stage simply has fewer trees.
                                 for (int i = 0; i < 4; ++i) Sparse(c, s, T::TREE, r);
                                 Sparse(c, s, T::NAIL_BOARD, r);
                                 Sparse(c, s, T::FLOWER, r);
                                 ChestAndKey(c, s, r);
                                 Booster(c, s, T::BOOSTER_AXE, r);
                               }));
    medium.push_back(MakeStage("medium_barren_land", 30, FREQ::NONE, FREQ::MANY, 0.5f, StageEvent::None,
                               [](CellBlock& c, IntVec2 s, Random& r) {
                                 Sparse(c, s, T::TREE, r);
                                 Sparse(c, s, T::TRUNK, r);
                                 Sparse(c, s, T::TRUNK, r);
                                 Sparse(c, s, T::NAIL_BOARD, r);
                                 Sparse(c, s, T::NAIL_BOARD, r);
                                 Sparse(c, s, T::FLOWER, r);
                                 ChestAndKey(c, s, r);
                                 Booster(c, s, T::BOOSTER_AXE, r);
                               }));
    medium.push_back(MakeStage("medium_eater_forest", 30, FREQ::MANY, FREQ::NONE, 0.5f, StageEvent::None,
                               [](CellBlock& c, IntVec2 s, Random& r) {
                                 for (int i = 0; i < 4; ++i) Sparse(c, s, T::TREE, r);
                                 Sparse(c, s, T::SHOOTER_FLOWER, r);
                                 ChestAndKey(c, s, r);
                                 Booster(c, s, T::BOOSTER_AXE, r);
                               }));
    medium.push_back(MakeStage("medium_swamp_mixed", 30, FREQ::FEW, FREQ::NONE, 0.5f, StageEvent::None,
                               [](CellBlock& c, IntVec2 s, Random& r) {
                                 Sparse(c, s, T::HOLE, r);
                                 Sparse(c, s, T::HOLE, r);
                                 // Leaves come after the holes and may replace some of them. Map
                                 // counts both as hollow while no corpse floats there, so such a
                                 // swap doesn't create ground.
                                 Sparse(c, s, T::LOTUS_LEAF, r);
                                 Sparse(c, s, T::TRUNK, r);
                                 Sparse(c, s, T::SHOOTER_FLOWER, r);
                                 Sparse(c, s, T::FLOWER, r);
                                 ChestAndKey(c, s, r);
                                 Booster(c, s, T::BOOSTER_LOG, r);
                               }));
    // The tables are built once, with the catalog, and kept inside the generator, so laying the
    // stage again does no normalising. DenseGen takes a table rather than a kind, which is why
    // plain trunks need a table with one entry.
    medium.push_back(MakeStage("snake_park", 30, FREQ::NONE, FREQ::SOME, 0.5f, StageEvent::None,
                               [woods = MakeTileTable({{T::TRUNK, TileFreq::COVER}, {T::TREE, TileFreq::SOME}}),
                                trunks = MakeTileTable({{T::TRUNK, TileFreq::COVER}})](CellBlock& c, IntVec2 s,
                                                                                      Random& r) {
                                 DenseGen(c, s, woods, r);
                                 // The second line runs over the first, so where they cross a tree
                                 // can turn into a trunk but never the reverse. At 1 or 2 rows per
                                 // step, each line has roughly 15 to 30 steps in 30 rows.
                                 DenseGen(c, s, trunks, r);
                                 Sparse(c, s, T::FLOWER, r);
                                 ChestAndKey(c, s, r);
                                 Booster(c, s, T::BOOSTER_AXE, r);
                               }));
    medium.push_back(MakeStage("frog_land", 15, FREQ::NONE, FREQ::NONE, 0, StageEvent::None,
                               [pond = MakeTileTable({{T::HOLE, TileFreq::COVER},
                                                      {T::FLOAT_LOG, TileFreq::TONS},
                                                      {T::FLOWER, TileFreq::SOME},
                                                      {T::LOTUS_LEAF, TileFreq::SOME}})](CellBlock& c, IntVec2 s,
                                                                                          Random& r) {
                                 // Only even rows are touched, at even columns in row 0, odd in
                                 // row 2, even again in row 4. In a 12 by 15 block that is 8 rows
                                 // of 6 cells, 48 of 180, so pond cells never share an edge.
                                 DotGridGen(c, s, pond, r);
                                 // Runs after the lattice so that it can turn some pond cells back
                                 // into floor.
                                 Sparse(c, s, T::FLOOR, r);
                                 ChestAndKey(c, s, r);
                                 Booster(c, s, T::BOOSTER_LOG, r);
                               }));
    medium.push_back(MakeStage("bridge", 15, FREQ::NONE, FREQ::NONE, 0, StageEvent::None,
                               [](CellBlock& c, IntVec2 s, Random& r) {
                                 // Overwrites the whole block, so it must precede everything else;
                                 // whatever the later steps leave alone stays water.
                                 FillGen(c, s, T::HOLE);
                                 Sparse(c, s, T::TREE, r);
                                 Sparse(c, s, T::TREE, r);
                                 Sparse(c, s, T::FLOOR, r);
                                 // Laid after the trees so that a path replaces any tree in its
                                 // way. Each pass gives an unbroken run of FLOOR from the first
                                 // row to the last; three of them offer alternative routes that
                                 // may merge.
                                 for (int i = 0; i < 3; ++i) BridgeGen(c, s, T::FLOOR, r);
                                 // Clears holes and trees out of the two rows nearest the player,
                                 // so the stage can be entered in any column and every bridge is
                                 // reachable from there.
                                 FirstTwoRowsFloor(c, s);
                                 // FLOOR exists here only on the bridges, the sparse floor walk
                                 // and the first two rows, so chest, key and booster all end up on
                                 // those.
                                 ChestAndKey(c, s, r);
                                 Booster(c, s, T::BOOSTER_AXE, r);
                               }));

    hard.push_back(MakeStage("hard_mix", 40, FREQ::MANY, FREQ::SOME, 0.5f, StageEvent::None,
                             RandomStage({{T::FLOOR, TileFreq::COVER},
                                          {T::HOLE, TileFreq::RARE},
                                          {T::NAIL_BOARD, TileFreq::SOME},
                                          {T::TREE, TileFreq::SOME},
                                          {T::FLOWER, TileFreq::FEW}},
                                         true, T::BOOSTER_AXE)));
    hard.push_back(MakeStage("hard_swamp", 40, FREQ::RARE, FREQ::NONE, 0.5f, StageEvent::None,
                             RandomStage({{T::FLOOR, TileFreq::COVER},
                                          {T::HOLE, TileFreq::SOME},
                                          {T::TREE, TileFreq::FEW},
                                          {T::FLOWER, TileFreq::FEW},
                                          {T::SHOOTER_FLOWER, TileFreq::FEW},
                                          {T::LOTUS_LEAF, TileFreq::RARE}},
                                         true, T::BOOSTER_LOG)));
    hard.push_back(MakeStage("hard_bee_forest", 30, FREQ::LOTS, FREQ::NONE, 0.5f, StageEvent::None,
                             RandomStage({{T::FLOOR, TileFreq::COVER},
                                          {T::TRUNK, TileFreq::RARE},
                                          {T::TREE, TileFreq::SOME},
                                          {T::FLOWER, TileFreq::FEW},
                                          {T::SHOOTER_FLOWER, TileFreq::RARE}},
                                         true, T::BOOSTER_AXE)));
    // FindStage compares names exactly, so this stage is found only under the spelling used here.
    // Its friend chance is tiny, 0.002 / 1.1 or about 0.0018 per offer.
    hard.push_back(MakeStage("rainny_swamp", 30, FREQ::RARE, FREQ::NONE, 0.002f, StageEvent::FrogRain,
                             RandomStage({{T::FLOOR, TileFreq::COVER},
                                          {T::HOLE, TileFreq::LOTS},
                                          {T::TREE, TileFreq::FEW},
                                          {T::FLOWER, TileFreq::SOME},
                                          {T::LOTUS_LEAF, TileFreq::FEW}},
                                         true, T::BOOSTER_LOG)));
    hard.push_back(MakeStage(
        "bunny_king_land", 50, FREQ::RARE, FREQ::NONE, 0.5f, StageEvent::BunnyGiant,
        RandomStage({{T::FLOOR, TileFreq::COVER}, {T::TREE, TileFreq::LOTS}, {T::FLOWER, TileFreq::SOME}}, true,
                    T::BOOSTER_AXE)));
    hard.push_back(MakeStage("nail_land", 20, FREQ::MANY, FREQ::NONE, 0.5f, StageEvent::None,
                             [nails = MakeTileTable({{T::NAIL_BOARD, TileFreq::LOTS},
                                                     {T::TRUNK, TileFreq::LOTS},
                                                     {T::FLOOR, TileFreq::SOME}})](CellBlock& c, IntVec2 s, Random& r) {
                               // FLOOR is one of the picks, which leaves random gaps in the
                               // lattice. In 12 by 20 cells the lattice has 10 rows of 6, so at
                               // most 60 of 240 cells get an obstacle.
                               DotGridGen(c, s, nails, r);
                               ChestAndKey(c, s, r);
                             }));
    hard.push_back(MakeStage("trunk_land", 20, FREQ::LOTS, FREQ::NONE, 0.5f, StageEvent::None,
                             [grid = MakeTileTable({{T::TRUNK, TileFreq::SOME}, {T::FLOOR, TileFreq::SOME}}),
                              island = MakeTileTable({{T::FLOWER, TileFreq::COVER}, {T::SHOOTER_FLOWER, TileFreq::LOTS}})](
                                 CellBlock& c, IntVec2 s, Random& r) {
                               DotGridGen(c, s, grid, r);
                               // Islands go on top of the lattice and replace trunks they cover.
                               // Three blobs of ten cells change at most 30, fewer when they
                               // overlap, and one that reaches the last row continues in row 0.
                               for (int i = 0; i < 3; ++i) IslandGen(c, s, island, r);
                               ChestAndKey(c, s, r);
                             }));
    hard.push_back(MakeStage("meh_land", 20, FREQ::SOME, FREQ::FEW, 0.5f, StageEvent::None,
                             [island = MakeTileTable({{T::FLOOR, TileFreq::SOME},
                                                      {T::FLOWER, TileFreq::COVER},
                                                      {T::SHOOTER_FLOWER, TileFreq::LOTS}})](CellBlock& c, IntVec2 s,
                                                                                          Random& r) {
                               // The holes come first so that islands can cover them; a FLOOR pick
                               // in an island closes a hole again.
                               Sparse(c, s, T::HOLE, r);
                               for (int i = 0; i < 3; ++i) IslandGen(c, s, island, r);
                               ChestAndKey(c, s, r);
                             }));
    hard.push_back(MakeStage("swampy_eater_flowers", 30, FREQ::NONE, FREQ::NONE, 0.5f, StageEvent::None,
                             [](CellBlock& c, IntVec2 s, Random& r) {
                               FillGen(c, s, T::HOLE);
                               // Tree paths over the water, laid before the floor paths below.
                               // Reversing the two would let trees cut through the walkable
                               // routes.
                               BridgeGen(c, s, T::TREE, r);
                               BridgeGen(c, s, T::TREE, r);
                               Sparse(c, s, T::SHOOTER_FLOWER, r);
                               // These replace trees and shooter flowers alike along their way,
                               // keeping the floor paths unbroken from end to end.
                               for (int i = 0; i < 3; ++i) BridgeGen(c, s, T::FLOOR, r);
                               FirstTwoRowsFloor(c, s);
                               ChestAndKey(c, s, r);
                               Booster(c, s, T::BOOSTER_AXE, r);
                             }));
  }
};

// Built on the first call, which the language makes thread-safe, and kept until the program ends.
// Pointers to its stages, such as those in Map::mapStage, therefore stay valid for the whole run.
const Catalog& TheCatalog() {
  static const Catalog catalog;
  return catalog;
}

}  // namespace

const Stage& MapData::paddingStage() { return TheCatalog().padding; }
const Stage& MapData::startingStage() { return TheCatalog().starting; }
const std::vector<Stage>& MapData::easyStage() { return TheCatalog().easy; }
const std::vector<Stage>& MapData::mediumStage() { return TheCatalog().medium; }
const std::vector<Stage>& MapData::hardStage() { return TheCatalog().hard; }

// Searches easy, medium, then hard, and returns the first exact match or null. The padding and
// starting stages aren't searched, so "padding_forest" gives null; use their own accessors.
const Stage* MapData::FindStage(std::string_view name) {
  for (const std::vector<Stage>* list : {&easyStage(), &mediumStage(), &hardStage()}) {
    for (const Stage& stage : *list) {
      if (stage.name == name) return &stage;
    }
  }
  return nullptr;
}

// Returns a fresh vector on each call, but the stages it points to belong to the catalog. The
// order is fixed: padding, starting, then easy, medium and hard, so with 5 easy and 9 medium
// stages the first medium one is at index 7 and the first hard one at 16.
std::vector<const Stage*> MapData::AllStages() {
  std::vector<const Stage*> all{&paddingStage(), &startingStage()};
  for (const std::vector<Stage>* list : {&easyStage(), &mediumStage(), &hardStage()}) {
    // The loop variable has to be a reference: with a copy, the stored address would be that of a
    // local that is gone after each pass.
    for (const Stage& stage : *list) all.push_back(&stage);
  }
  return all;
}

}  // namespace dapple
