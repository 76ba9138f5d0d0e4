// Map: the ring buffer of cells, the cell lookup and the stage progression
// (which stage comes next, generating it into the front of the ring).
#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/core/game_event_manager.h"
#include "game/core/global.h"
#include "game/data/player_data.h"
#include "game/map/generators.h"
#include "game/map/grid_utils.h"
#include "game/map/map.h"
#include "game/map/map_data.h"

namespace dapple {

using engine::Random;

namespace {
// Window cells plus slack: the table never rehashes while the window moves.
constexpr size_t kActiveTileBuckets = 640;
// New players get easy stages first; events wait for a few more games.
constexpr int kNewPlayerGames = 7;
constexpr int kNewPlayerLastGeneration = 6;
constexpr int kEventGames = 8;
}  // namespace

const CellRef Map::edgeCell = MakeCell(TileType::HOLE);

CellBlock& Map::stageCellCache() {
  static CellBlock cache(mapBlockWidth, mapBlockLength);
  return cache;
}

const std::vector<KeyProb<std::string>>& Map::floorTable() {
  static const std::vector<KeyProb<std::string>> table = [] {
    std::vector<KeyProb<std::string>> t{{"grass_01", 10.0f}, {"grass_03", 0.3f}, {"grass_04", 0.8f}};
    KeyProb<std::string>::ToAdditive(t);
    return t;
  }();
  return table;
}

Map::Map()
    : activeTiles(&tileMemory_),
      edgeLine(static_cast<float>(Global::startPos.y - 7)),
      corpseTable(&tileMemory_),
      unbornCell_(MakeCell(TileType::HOLE)) {
  for (int i = 0; i < 4; ++i) facings[i] = engine::math::AngleAxis(90.0f * static_cast<float>(i), engine::math::kUp);
  activeTiles.reserve(kActiveTileBuckets);
  corpseTable.reserve(kCorpseBuckets);
  // The count is class-wide but belongs to the map being played: a new map
  // (a scene loaded again) starts from the easy first stages, as the first
  // map of the process does, instead of the count an earlier map left.
  generatedStageCount = 0;
}

Map::~Map() = default;

const CellRef& Map::At(const IntVec2& key) {
  if (key.y < 0) return edgeCell;
  if (grid) {
    const CellRef& cell = (*grid)[key];
    if (cell) return cell;
  }
  // Not generated yet (or no grid before Init): water. The scratch cell is
  // reset on every lookup, so a change made to it cannot leak anywhere.
  unbornCell_->tileType = TileType::HOLE;
  return unbornCell_;
}

Cell& Map::operator[](const IntVec2& key) { return *At(key); }

void Map::Init() {
  if (grid || mapFrontEdgeY != 0) {
    engine::Log::Warning("Map.Init on a map that was not cleared; clearing it first");
    Clear();
  }
  // A stray write to the shared water cell must not outlive its run.
  edgeCell->tileType = TileType::HOLE;
  // The whole ring and the longest stage generated ahead of it: from here on
  // a run makes its cells from recycled storage.
  constexpr int kLongestStageRows = 60;
  ReserveCells(static_cast<size_t>(mapBlockWidth) * (2 * mapBlockLength + kLongestStageRows));
  grid = std::make_unique<CircularArray2D<CellRef>>(mapBlockWidth, 2 * mapBlockLength);
  mapStage.clear();
  mapStage.reserve(kStagesReserved);
  // What the group leaves floating behind (logs put in the water, items) until it sinks.
  leftovers_.reserve(kLeftoverRoom);
  // Every tile shown is a child of the map: room for a world at its bound, so
  // a stage wider than any before adds its tiles without growing the list.
  gameObject()->Reserve(gameObject()->components().size(), kChildrenRoom);
  for (int i = 0; i < 4; ++i) ExpandMapOneStage();
  // Once per map, even if the bus was not cleared since the last Init.
  GameEventManager::Inst()->Unsubscribe(GE::StartingFalling, this, &Map::OnStartFalling);
  GameEventManager::Inst()->Subscribe(GE::StartingFalling, this, &Map::OnStartFalling);
  GenerateInitialFixtures();
  WarmSinkRoutines();
  ShowMapAt(Global::startPos);
}

void Map::WarmSinkRoutines() {
  // Room for the sinking tiles of a fast run, so leaving rows behind never
  // grows their rows mid-run.
  sinkRows_.reserve(kSinkRoutinesWarmed);
  freeSinkRows_.reserve(kSinkRoutinesWarmed);
}

void Map::OnDestroy() {
  // The bus would otherwise call a map that is gone.
  if (GameEventManager::Exists()) GameEventManager::Inst()->Unsubscribe(GE::StartingFalling, this, &Map::OnStartFalling);
}

void Map::OnStartFalling(const EventArgs* args) {
  if (!args || !args->Has("p")) {
    engine::Log::Warning("Map: a fall was reported without its cell \"p\"");
    return;
  }
  const IntVec2 p = args->Get<IntVec2>("p");
  OnStartFallingInTile(args->Get<engine::Ref<engine::GameObject>>("obj").Get(), p);
}

int Map::GetStageIndex(int y) const {
  int64_t end = 0;
  for (size_t i = 0; i < mapStage.size(); ++i) {
    end += mapStage[i]->length;
    if (end > y) return static_cast<int>(i);
  }
  return -1;
}

void Map::ExpandMapOneStage() {
  if (!grid) {
    engine::Log::Error("Map.ExpandMapOneStage before Init; making the grid now");
    grid = std::make_unique<CircularArray2D<CellRef>>(mapBlockWidth, 2 * mapBlockLength);
  }
  const int difficulty = NextStageDifficulty(mapFrontStageDifficulty);
  const Stage* prev = mapStage.empty() ? nullptr : mapStage.back();
  const Stage* stage = GenerateNextStage(difficulty, prev);
  const int length = std::clamp(stage->length, 0, mapBlockLength);
  if (length != stage->length) {
    engine::Log::Error("Stage " + stage->name + " is " + std::to_string(stage->length) + " rows long; laying " +
                       std::to_string(length));
  }
  CellBlock& block = GenerateStageCell(*stage, IntVec2(mapBlockWidth, length));
  for (int i = 0; i < mapBlockWidth; ++i) {
    for (int j = 0; j < length; ++j) {
      if (!block(i, j)) {
        engine::Log::Error("cell is null in GenerateMap: " + std::to_string(i) + "," + std::to_string(j));
      }
      (*grid)(i, mapFrontEdgeY + j) = block(i, j);
    }
  }
  mapFrontStageDifficulty = difficulty;
  mapFrontEdgeY += length;
  mapStage.push_back(stage);
#ifndef NDEBUG
  // Built only when shown: a stage is added in play.
  if (engine::Log::Level() <= engine::LogLevel::Debug)
    engine::Log::Debug("Expanding next stage " + stage->name + ", length: " + std::to_string(length));
#endif
}

int Map::NextStageDifficulty(int seed) {
  switch (seed) {
    case -2: return -1;
    case -1: return 0;
    case 0: return 1;
    case 1: return 2;
    // Medium is followed by hard 70 % of the time, hard by medium 70 % of the time.
    case 2: return Random::Global().Value() < 0.3f ? 2 : 3;
    case 3: return Random::Global().Value() < 0.7f ? 2 : 3;
    default: return seed;
  }
}

const Stage* Map::GenerateNextStage(int difficulty, const Stage* prevStage) {
  const int games = PlayerData::Inst()->effectiveGameCount.val();
  if (games <= kNewPlayerGames && difficulty >= 2 && generatedStageCount <= kNewPlayerLastGeneration) difficulty = 1;
  generatedStageCount += 1;

  const std::vector<Stage>* group = nullptr;
  switch (difficulty) {
    case -1: return &MapData::paddingStage();  // never follows itself: the chain moves on
    case 0: return &MapData::startingStage();
    case 1: group = &MapData::easyStage(); break;
    case 2: group = &MapData::mediumStage(); break;
    case 3: group = &MapData::hardStage(); break;
    default:
      engine::Log::Error("No stages of difficulty " + std::to_string(difficulty) + "; using a hard one");
      group = &MapData::hardStage();
      break;
  }
  for (;;) {
    const Stage* picked = &(*group)[static_cast<size_t>(Random::Global().Range(0, static_cast<int>(group->size())))];
    if ((picked->randomEvent == StageEvent::FrogRain || picked->randomEvent == StageEvent::BunnyGiant) &&
        games <= kEventGames) {
      // The stage is laid as it is; its event just does not start on entry.
      // The line is built only when shown: stages are picked in play.
      if (engine::Log::Level() <= engine::LogLevel::Debug)
        engine::Log::Debug(std::string("Not enough games played, skipping special level event: ") +
                        ToString(picked->randomEvent));
    }
    if (picked != prevStage || group->size() < 2) return picked;
  }
}

CellBlock& Map::GenerateStageCell(const Stage& stage, IntVec2 size) {
  CellBlock& cache = stageCellCache();
  FillGen(cache, size, TileType::FLOOR);
  stage.Generate(cache, size, Random::Global());
  return cache;
}

void Map::GenerateInitialFixtures() {
  const IntVec2 s = Global::startPos;
  // A straight lane of four floors from the start, and a row of things just past it.
  for (int i = 0; i < 4; ++i) (*this)[IntVec2(s.x, s.y + i)].tileType = TileType::FLOOR;
  (*this)[IntVec2(s.x + 1, s.y + 4)].tileType = TileType::FLOWER;
  (*this)[IntVec2(s.x + 2, s.y + 4)].tileType = TileType::TRUNK;
  (*this)[IntVec2(PositiveMod(s.x - 1, mapBlockWidth), s.y + 4)].tileType = TileType::TRUNK;
}

}  // namespace dapple
