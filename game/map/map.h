// Map: the scene component that owns the world of a run. It holds the ring
// buffer of cells (12 columns, 240 rows), the stages laid into it and the
// front where the next stage goes, the tile objects of the window around the
// leader, and everything else the map makes under its own object.
//
// The component is split by concern: map_grid.cpp (grid and stage
// progression), map_tiles.cpp (tile objects, the visible window, Clear),
// map_interactions.cpp (what cubes and creatures do to cells), map_dynamics.cpp
// (the per-frame update and spawning).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "game/map/cell.h"
#include "game/map/circular_array_2d.h"
#include "game/map/int_rect.h"
#include "game/map/int_vec2.h"
#include "game/map/key_prob.h"
#include "game/map/stage.h"

namespace dapple {

class Cube;
class CubeSpec;
class EventArgs;
class PrefabRoot;

class Map : public engine::Component {
  // Backs activeTiles' nodes and buckets (freed nodes are reused); declared
  // first so it outlives the table.
  std::pmr::unsynchronized_pool_resource tileMemory_;

 public:
  // --- Class-wide values ---------------------------------------------------
  static constexpr int32_t mapBlockLength = 120;  // rows of a generation block; the ring holds twice this
  static constexpr int32_t mapBlockWidth = 12;    // columns of the map
  // Returned for every row below 0: one shared HOLE cell.
  static const CellRef edgeCell;
  // Stages generated since the last Clear.
  static inline int32_t generatedStageCount = 0;
  // The block every stage is generated into (12 x 120, made once).
  static CellBlock& stageCellCache();
  // Ground looks: pool names with cumulative shares.
  static const std::vector<KeyProb<std::string>>& floorTable();

  // Tile placement.
  static constexpr float kFloatLogHeight = -0.4f;
  static constexpr float kLotusLeafHeight = 0.05f;
  static constexpr float kItemHeight = 0.5f;      // keys and boosters stand above the ground
  static constexpr float kMaxSinkDelay = 2.5f;    // seconds before a tile left behind starts to sink
  static constexpr float kSinkSeconds = 1.5f;     // the sinking itself
  static constexpr float kSinkDepth = -2.5f;      // world height it sinks to
  static constexpr float kLogBobHeight = 0.2f;    // a floating log bobs this far up...
  static constexpr float kLogBobSeconds = 0.4f;   // ...over this long, and back

  // --- Fields ----------------------------------------------------------------
  engine::Ref<engine::GameObject> sea1;  // two sea planes that leapfrog under the map (set in the scene)
  engine::Ref<engine::GameObject> sea2;
  IntVec2 visibleRectMin{-10, -7};  // window corners relative to the cell it is shown at
  IntVec2 visibleRectMax{9, 16};
  std::vector<const Stage*> mapStage;  // catalog stages in map order, first row first
  static constexpr size_t kStagesReserved = 512;  // a long run's stages, so the list seldom grows
  // Tiles now shown, by unwrapped cell. Its nodes come from a pool of their
  // own, so moving the window does not allocate once the pool has grown.
  std::pmr::unordered_map<IntVec2, engine::Ref<engine::GameObject>> activeTiles;
  static constexpr size_t kCorpseBuckets = 32;  // corpses afloat in the window at once, with room
  IntRect activeVisibleRect;  // the window shown last, in absolute cells
  float beeTime = 0;
  float scorpionTime = 0;
  float edgeLine = 0;  // the row behind which the map collapses
  std::unique_ptr<CircularArray2D<CellRef>> grid;
  int32_t mapFrontEdgeY = 0;             // first row not yet generated
  int32_t mapFrontStageDifficulty = -2;  // difficulty of the last generated stage
  std::array<engine::Ref<engine::GameObject>, 16> cacheObjs;  // scratch for column queries
  const Stage* currentStage = nullptr;   // the stage under the leader
  StageEvent currentStageEvent = StageEvent::None;
  // Floating corpses; their nodes come from the tiles' pool too, so a drowning
  // in play reuses a node of an earlier one.
  std::pmr::unordered_map<IntVec2, engine::Ref<engine::GameObject>> corpseTable;
  std::array<engine::Quat, 4> facings;   // 0, 90, 180, 270 degrees around the vertical axis
  std::array<std::string, 4> trees{"tree_01", "tree_02", "tree_03", "tree_04"};
  std::array<std::string, 1> trunks{"trunk_01"};

  Map();
  ~Map() override;
  void OnDestroy() override;

  // --- Grid and stage progression (map_grid.cpp) ------------------------------
  // Builds the grid and the first four stages, places the start fixtures,
  // subscribes to falls and shows the map around the start cell.
  void Init();
  // The cell at key: columns wrap, rows wrap modulo 240, rows below 0 read the
  // shared edgeCell. Never an empty cell: before Init, or on a row not yet
  // generated, it reads HOLE (a scratch cell whose changes do not stick).
  Cell& operator[](const IntVec2& key);
  const CellRef& At(const IntVec2& key);
  // Index into mapStage of the stage that holds row y, or -1.
  int GetStageIndex(int y) const;
  void ExpandMapOneStage();
  static int NextStageDifficulty(int seed);
  const Stage* GenerateNextStage(int difficulty, const Stage* prevStage);
  static CellBlock& GenerateStageCell(const Stage& stage, IntVec2 size);
  void GenerateInitialFixtures();

  // --- Tiles and the visible window (map_tiles.cpp) ----------------------------
  // Moves the window to cell o; `immediate` has no effect.
  void ShowMapAt(IntVec2 o, bool immediate = false);
  // Removes everything the map made under its object and resets the fields.
  void Clear();
  // The tile object for a cell, or null for a kind without a tile (logged).
  engine::GameObject* CreateTileFromCell(IntVec2 key, const Cell& cell);
  engine::GameObject* CreateFloor(IntVec2 p);
  engine::GameObject* CreateHole(IntVec2 p);
  engine::GameObject* CreateFlower(IntVec2 p);
  engine::GameObject* CreateShooterFlower(IntVec2 p);
  engine::GameObject* CreateNailBoard(IntVec2 p, bool crushed);
  engine::GameObject* CreateTree(IntVec2 p);
  engine::GameObject* CreateTrunk(IntVec2 p);
  engine::GameObject* CreateChest(IntVec2 p);
  engine::GameObject* CreateKey(IntVec2 p);
  engine::GameObject* CreateFloatLog(IntVec2 p);
  engine::GameObject* CreateLotusLeaf(IntVec2 p);
  engine::GameObject* CreateBoosterAxe(IntVec2 p);
  engine::GameObject* CreateBoosterLog(IntVec2 p);
  // Sets the world height of o (floating logs float at their own height and bob).
  void LiftTile(IntVec2 key, engine::GameObject* o, float y);
  void AnimateFloatLog(engine::GameObject* o);
  // Waits `delay`, turns the cell into water and sinks the tile, then returns it to the pools.
  // The routine goes on as a job over a row of the map's sinking tiles, so a
  // frame steps a compact row per sinking tile instead of a coroutine frame.
  engine::Routine RandomDelayThenDropTile(float delay, IntVec2 key, engine::Ref<engine::GameObject> trans);
  // Sinking tiles a fast run may have at once (a few dozen rows of the window's width).
  static constexpr int kSinkRoutinesWarmed = 640;
  void WarmSinkRoutines();
  size_t sinkingCount() const { return sinkRows_.size() - freeSinkRows_.size(); }
  // Tag of the sink routines on the deferred-call runner's scheduler.
  static constexpr const char* kSinkTag = "MapSink";
  // An object the map made beside a cell's tile (a log put in water, a picked
  // key): it sinks and returns to its pool once row cell.y falls behind the window.
  void AddLeftover(IntVec2 cell, engine::GameObject* o);
  size_t leftoverCount() const { return leftovers_.size(); }

  // --- Dynamics and spawning (map_dynamics.cpp) ---------------------------------
  // Growth, stage changes, the sea, the collapse line and the window, spawns and
  // stage events, once a frame while the controller has a leader.
  void Update() override;
  // Rows a second the collapse line advances while the leader idles with control started.
  static constexpr float kCollapseRowsPerSecond = 2.0f;
  static constexpr int kMaxCollapseLag = 7;        // rows the line may trail the leader
  static constexpr int kMinRowsAhead = 30;         // grow when fewer rows remain ahead
  static constexpr int kFriendRowsAhead = 14;      // friend offers look from this far ahead...
  static constexpr float kFriendOfferScale = 1.1f; // ...with chance friendProb / 1.1
  static constexpr float kSeaHeight = -0.4f;
  static constexpr int kSeaRows = 1000;            // each sea plane covers this many rows
  static constexpr int kSpawnAttempts = 5;
  static constexpr int kBunnyKingRowsAhead = 16;
  static constexpr int kRainFrogCount = 65;
  static constexpr float kRainHeight = 16.0f;
  static constexpr float kSnakeGrowSeconds = 0.15f;
  // Tag of the map's timed routines on the deferred-call runner (frog rain, chest coins).
  static constexpr const char* kEventTag = "MapEvent";

  // The stage timers, run by Update with the current stage and the leader's
  // cell or exact position; public for tests and tools.
  void UpdateBeeSpawn(const Stage& stage, IntVec2 leaderCell);
  void UpdateScorpionSpawn(const engine::Vec3& leaderPosition, const Stage& stage);
  // The collapse line and the window for a leader standing on l.
  void UpdateFloors(Cube* leader, IntVec2 l);

  // No ground: a hole or a lotus leaf on which no corpse floats.
  bool IsHollowAt(IntVec2 p);
  // Ground, and nothing solid standing in the column of position.
  bool IsValidSpawnPoint(const engine::Vec3& position);
  // The first FLOOR cell 1 to 3 rows ahead of p, within 4 columns either side.
  std::optional<IntVec2> FindFriendSpawnPosition(IntVec2 p);
  // A waiting cube of `spec` at `position`, facing the player, calling for help.
  engine::GameObject* SpawnFriendCube(const CubeSpec& spec, const engine::Vec3& position);
  // The call for help a new friend carries until the group hears it.
  static constexpr const char* kHelpMePath = "Cubes/HelpMe";
  // Creatures: the frog and the bunny king face a world direction, bee and snake a cell step.
  engine::GameObject* CreateFrog(IntVec2 p, const engine::Vec3& facing);
  engine::GameObject* CreateBee(IntVec2 p, IntVec2 facing);
  engine::GameObject* CreateSnake(IntVec2 p, IntVec2 facing);
  engine::GameObject* CreateBunnyKing(IntVec2 p, const engine::Vec3& facing);
  // 65 frogs drop around and ahead of the leader while it rains.
  engine::Routine RainFrogs();

  // --- Interactions (map_interactions.cpp) -------------------------------------
  static constexpr float kUnstableShakeSeconds = 1.5f;
  static constexpr float kUnstableDropSeconds = 0.7f;
  static constexpr float kDroppedTileHeight = -2.0f;
  static constexpr float kTreeFallSeconds = 0.6f;
  static constexpr float kChestShakeSeconds = 0.5f;
  static constexpr float kChestCoinSeconds = 0.03f;  // between the coins of a chest
  static constexpr float kChestCoinHeight = 1.0f;
  static constexpr float kFlowerCoinHeight = 1.5f;
  static constexpr float kTreeGrowSeconds = 0.5f;
  static constexpr float kLeafSinkSeconds = 0.6f;

  // Each needs the cell to be in the window unless noted; outside it nothing happens.
  void FallUnstableFloor(IntVec2 p);  // any cell; shakes and drops its tile when shown
  void CutTree(IntVec2 p);
  void CrushNail(IntVec2 p);          // any cell; the board's look changes when shown
  void PutLogInWater(IntVec2 p);
  void OpenChest(int count, IntVec2 p);
  engine::Routine SpawnChestCoin(int count, engine::Vec3 position);
  // Flying coins at position and "GE_ChangeCoin" with deltaCount = count (also when count <= 0).
  void GetCoins(int count, const engine::Vec3& position);
  void PickFlower(IntVec2 p, int count);
  void PickKey(IntVec2 p);
  void PickBooster(IntVec2 p);
  void PlantTree(IntVec2 index);      // any cell; the tree grows when shown
  // Something started to fall into cell pp (the "GE_StartFalling" event): a lotus leaf sinks.
  void OnStartFallingInTile(engine::GameObject* o, IntVec2 pp);
  // A cube floating where it fell: the cell bears weight again.
  void AddFloatingCorpse(engine::GameObject* corpse);
  bool HasCorpseAt(IntVec2 p) const;

 private:
  void OnStartFalling(const EventArgs* args);
  // A pooled object placed under the map at (p.x, height, p.y).
  engine::GameObject* PlaceFromPool(std::string_view key, IntVec2 p, float height, const engine::Quat& rotation);
  // A ground tile with a pooled item as its child at local (0, height, 0).
  engine::GameObject* GroundWithItem(IntVec2 p, std::string_view itemKey, float height, engine::GameObject** item);
  engine::GameObject* GroundWithResource(IntVec2 p, const std::string& path, float height, const engine::Quat* rotation,
                                         engine::GameObject** item);

  // The tile object of an active cell, or null.
  engine::GameObject* ActiveTile(IntVec2 p) const;
  // Starts a routine of the map on the deferred-call runner: the end of a run stops it, and so does the map's end.
  engine::RoutineHandle StartMapRoutine(engine::Routine routine);

  // Sinks the leftovers of rows before minRow and forgets those gone already;
  // floating corpses there are forgotten too.
  void ReleaseLeftoversBehind(int minRow);
  struct Leftover {
    IntVec2 cell;
    engine::Ref<engine::GameObject> object;
  };
  static constexpr size_t kLeftoverRoom = 64;
  static constexpr size_t kChildrenRoom = 4096;
  std::vector<Leftover> leftovers_;

  // A tile on its way down: waiting for its delay, sinking, then resting at
  // the bottom before it goes back to its pool. Its routine's wait is kept
  // by the scheduler.
  struct SinkingTile {
    enum class Phase : uint8_t { Waiting, Sinking, Resting };
    engine::Ref<engine::GameObject> object;
    engine::Ref<PrefabRoot> root;
    uint32_t serial = 0;  // the root's use when the tile was left behind
    IntVec2 cell;
    float refY = 0;
    float timer = 0;
    Phase phase = Phase::Waiting;
  };
  uint32_t TakeSinkRow(IntVec2 key, engine::GameObject* trans);
  void ReleaseSinkRow(uint32_t row);
  // One resume of a sinking tile's routine.
  bool StepSinking(uint32_t row, engine::WaitRequest& next);
  static bool StepSinkingTile(engine::Object& map, uint32_t row, engine::WaitRequest& next);
  static void SinkingTileStopped(engine::Object& map, uint32_t row);
  // The tile when it is still the one left behind: alive, active, not pooled or handed out again.
  static engine::GameObject* StillSinking(const SinkingTile& tile);
  std::vector<SinkingTile> sinkRows_;
  std::vector<uint32_t> freeSinkRows_;

  // Handed out for cells of rows not yet generated; reset to HOLE every time.
  CellRef unbornCell_;
  // False until the first ShowMapAt after construction or Clear: the all-zero
  // activeVisibleRect then stands for no window at all, not for cell (0, 0).
  bool windowShown_ = false;
};

}  // namespace dapple
