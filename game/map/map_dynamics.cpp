// Map: the per-frame life of the world around the leader (growth ahead,
// stage changes with their friend offers and events, the sea, the collapse
// line behind, the window) and the spawning of friends and creatures.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/actor.h"
#include "game/actors/bee.h"
#include "game/actors/bunny_king.h"
#include "game/actors/creature_common.h"
#include "game/actors/frog.h"
#include "game/actors/snake.h"
#include "game/actors/weather_system.h"
#include "game/core/func_runner.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/cubes/cube_spec.h"
#include "game/data/player_data.h"
#include "game/map/find_singleton.h"
#include "game/map/grid_utils.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/map_utils.h"
#include "game/presentation/utils.h"
#include "game/session/game_manager.h"

namespace dapple {

using engine::GameObject;
using engine::Random;
using engine::Vec3;

namespace {

// Events need a few more games than the easy start does.
constexpr int kEventGames = 8;
const std::string kBunnyKingPath = "Floors/bunny_king";

// A leader on its way out, drowning or dead counts as gone: between the last
// death and a continue the map stands still, with no growth and no spawns.
Cube* LeaderCube() { return creature::Leader(); }

void SetWeather(WeatherSystem::Weather weather) {
  if (WeatherSystem* system = FindSingleton<WeatherSystem>()) system->ChangeWeather(weather);
}

// A look along a horizontal direction; a zero direction keeps the template's turn.
engine::Quat LookAlong(const Vec3& facing) {
  if (glm::length(facing) < 1e-6f) return engine::math::Identity();
  return engine::math::LookRotation(glm::normalize(facing), engine::math::kUp);
}

bool BlocksSpawn(ActorType type) {
  switch (type) {
    case ActorType::Cube:
    case ActorType::Trunk:
    case ActorType::Tree:
    case ActorType::NailBoard:
    case ActorType::ShooterFlower:
    case ActorType::Chest:
    case ActorType::Snake:
    case ActorType::Frog:
    case ActorType::Bee: return true;
    default: return false;
  }
}

}  // namespace

// --- Per-frame update -----------------------------------------------------------

void Map::Update() {
  CubeController* controller = FindSingleton<CubeController>();
  Cube* leader = LeaderCube();
  if (!controller || !leader) return;
  const IntVec2 l = RoundToInt(leader->transform().position());
  Random& random = Random::Global();

  // One stage a frame at most: no stage is longer than the margin kept.
  if (mapFrontEdgeY - l.y < kMinRowsAhead) ExpandMapOneStage();

  const int index = GetStageIndex(l.y);
  const Stage* stage = index >= 0 ? mapStage[static_cast<size_t>(index)] : nullptr;
  if (stage && (!currentStage || stage->name != currentStage->name)) {
    currentStage = stage;
    currentStageEvent =
        PlayerData::Inst()->effectiveGameCount.val() > kEventGames ? stage->randomEvent : StageEvent::None;
    if (stage->friendProb() > random.Value() * kFriendOfferScale) {
      const IntVec2 from(l.x + random.Range(-3, 3), l.y + kFriendRowsAhead);
      if (const std::optional<IntVec2> cell = FindFriendSpawnPosition(from)) {
        const std::vector<CubeSpec>& catalog = CubeSpec::table();
        if (!catalog.empty()) {
          const CubeSpec& spec = catalog[static_cast<size_t>(random.Range(0, static_cast<int>(catalog.size())))];
          if (GameObject* cube = SpawnFriendCube(spec, Vec3(static_cast<float>(cell->x), -2.0f, static_cast<float>(cell->y)))) {
            LiftTile(*cell, cube, 0.5f);
          }
        }
      }
    }
  }

  // The two sea planes leapfrog: one sits at the far end of each thousand rows.
  const int k = l.y / kSeaRows;
  GameObject* sea = (k % 2 != 0) ? sea1.Get() : sea2.Get();
  if (sea) sea->transform().SetPosition(Vec3(0, kSeaHeight, static_cast<float>(kSeaRows * k + kSeaRows)));

  if (currentStage) controller->stageRollFactor = currentStage->speedFactor();

  UpdateFloors(leader, l);

  if (currentStage) {
    UpdateBeeSpawn(*currentStage, l);
    UpdateScorpionSpawn(leader->transform().position(), *currentStage);
  }

  if (currentStageEvent == StageEvent::FrogRain) {
    currentStageEvent = StageEvent::None;
    StartMapRoutine(RainFrogs());
  } else if (currentStageEvent == StageEvent::BunnyGiant) {
    currentStageEvent = StageEvent::None;
    GameObject* king = CreateBunnyKing(IntVec2(l.x, l.y + kBunnyKingRowsAhead), engine::math::kBack);
    if (BunnyKing* bunny = king ? king->GetComponent<BunnyKing>() : nullptr) bunny->StartWithAlert();
  }
}

void Map::UpdateFloors(Cube* leader, IntVec2 l) {
  CubeController* controller = FindSingleton<CubeController>();
  const bool chased = leader && leader->IsIdle() && controller && controller->controlStarted;
  if (!chased) {
    // A rolling leader or a halted group: the line waits, the window's back edge follows it.
    visibleRectMin.y = static_cast<int>(std::max(static_cast<float>(-kMaxCollapseLag), edgeLine - static_cast<float>(l.y)));
    return;
  }
  edgeLine += kCollapseRowsPerSecond * engine::Time::deltaTime();
  edgeLine = std::max(edgeLine, static_cast<float>(l.y - kMaxCollapseLag));
  visibleRectMin.y = static_cast<int>(edgeLine - static_cast<float>(l.y));
  ShowMapAt(l);
  controller->ReactToTile();
}

// --- Spawn timers ---------------------------------------------------------------

void Map::UpdateBeeSpawn(const Stage& stage, IntVec2 leaderCell) {
  if (!(stage.beeInterval() > 0)) return;
  beeTime += engine::Time::deltaTime();
  if (!(beeTime > stage.beeInterval())) return;
  beeTime = 0;  // restarts whether or not a bee finds room

  Random& random = Random::Global();
  for (int attempt = 0; attempt < kSpawnAttempts; ++attempt) {
    IntVec2 d;
    IntVec2 facing;
    if (random.Value() < 0.5f) {
      // From a side, somewhere along the window.
      d.y = random.Range(2, visibleRectMax.y);
      if (random.Value() < 0.5f) {
        d.x = 6;
        facing = IntVec2(-1, 0);
      } else {
        d.x = -8;
        facing = IntVec2(1, 0);
      }
    } else {
      // From just past the front, flying at the player.
      d.x = random.Range(-4, 4);
      d.y = visibleRectMax.y + 1;
      facing = IntVec2(0, -1);
    }
    const IntVec2 cell(leaderCell.x + d.x, leaderCell.y + d.y);
    if (IsValidSpawnPoint(cell.ToVector3(0.0f))) {
      CreateBee(cell, facing);
      return;
    }
  }
}

void Map::UpdateScorpionSpawn(const Vec3& leaderPosition, const Stage& stage) {
  if (!(stage.scorpionInterval() > 0)) return;
  scorpionTime += engine::Time::deltaTime();
  if (!(scorpionTime > stage.scorpionInterval())) return;
  scorpionTime -= stage.scorpionInterval();  // the remainder carries over

  Random& random = Random::Global();
  for (int attempt = 0; attempt < kSpawnAttempts; ++attempt) {
    const int a = random.Range(3, 14);  // rows ahead
    const int b = random.Range(2, 4);   // columns aside
    const int s = random.Value() >= 0.5f ? 1 : -1;
    const Vec3 position(leaderPosition.x + static_cast<float>(b * s), 0.0f, leaderPosition.z + static_cast<float>(a));
    if (!IsValidSpawnPoint(position)) continue;
    Vec3 d = leaderPosition - position;
    if (d.x > d.z) {
      d.x = 0;
    } else {
      d.z = 0;
    }
    const Vec3 n = glm::length(d) > 0 ? glm::normalize(d) : engine::math::kBack;
    const IntVec2 facing(engine::math::RoundToInt(n.x), engine::math::RoundToInt(n.z));
    CreateSnake(RoundToInt(position), facing);
    return;
  }
}

// --- Cells for spawning -----------------------------------------------------------

bool Map::IsHollowAt(IntVec2 p) {
  const TileType type = (*this)[p].tileType;
  return (type == TileType::HOLE || type == TileType::LOTUS_LEAF) && !HasCorpseAt(p);
}

bool Map::IsValidSpawnPoint(const Vec3& position) {
  if (IsHollowAt(RoundToInt(position))) return false;
  const int n = std::min(MapUtils::GetNoAlloc(position, cacheObjs), static_cast<int>(cacheObjs.size()));
  for (int i = 0; i < n; ++i) {
    const GameObject* o = cacheObjs[static_cast<size_t>(i)].Get();
    if (!o) continue;
    // By kind: every actor component of the object counts.
    for (const auto& component : o->components()) {
      const auto* actor = dynamic_cast<const Actor*>(component.get());
      if (actor && BlocksSpawn(actor->actorType)) return false;
    }
  }
  return true;
}

std::optional<IntVec2> Map::FindFriendSpawnPosition(IntVec2 p) {
  for (int dy = 1; dy <= 3; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const IntVec2 cell(p.x + dx, p.y + dy);
      if ((*this)[cell].tileType == TileType::FLOOR) return cell;
    }
  }
  return std::nullopt;
}

// --- Friends and creatures ------------------------------------------------------------

GameObject* Map::SpawnFriendCube(const CubeSpec& spec, const Vec3& position) {
  GameObject* o = engine::Resources::Instantiate("Cubes/" + spec.resId);
  if (!o) return nullptr;  // the loader has said why
  o->transform().SetParent(&transform(), true);
  o->transform().SetPosition(position);
  o->transform().SetRotation(engine::math::AngleAxis(180.0f, engine::math::kUp));  // facing the player
  Cube* cube = o->GetComponent<Cube>();
  if (!cube) {
    engine::Log::Warning("Map: the template Cubes/" + spec.resId + " carries no Cube; adding one");
    cube = o->AddComponent<Cube>();
  }
  cube->Init(this, spec);
  // The call for help goes back to its pool once heard (CubeController::LookForNewFriends).
  MapPoolManager* pools = MapPoolManager::Inst();
  GameObject* help = pools->TakeWaiting(kHelpMePath);
  if (!help && (help = engine::Resources::Instantiate(kHelpMePath))) pools->Lend(help, kHelpMePath);
  if (help) {
    help->transform().SetParent(&o->transform(), false);
    help->transform().SetLocalPosition(Vec3(0, 1, 0));
    help->SetActive(true);  // a waiting one was parked inactive
  }
  return o;
}

GameObject* Map::CreateFrog(IntVec2 p, const Vec3& facing) {
  GameObject* frog = PlaceFromPool("frog", p, 0.0f, LookAlong(facing));
  if (!frog) return nullptr;
  // Every frog, from a leaf or the rain, holds a place in the run's count
  // until its object goes (the frog gives it back then).
  std::shared_ptr<GameSession> session;
  if (GameManager* manager = FindSingleton<GameManager>()) session = manager->session;
  if (session) session->setGlobalFrogCount(session->globalFrogCount() + 1);
  if (Frog* f = frog->GetComponent<Frog>()) {
    f->Init(this);
    f->CountIn(session);
  } else {
    engine::Log::Warning("Map: the frog template carries no Frog; it stands still");
  }
  return frog;
}

GameObject* Map::CreateBee(IntVec2 p, IntVec2 facing) {
  const Vec3 dir(static_cast<float>(facing.x), 0.0f, static_cast<float>(facing.y));
  GameObject* bee = PlaceFromPool("bee", p, 0.5f, LookAlong(dir));
  // Drawn even without a bee, so the random sequence does not depend on the template.
  const float speed = 1.5f + Random::Global().Value() * 1.5f;
  if (!bee) return nullptr;
  if (Bee* b = bee->GetComponent<Bee>()) {
    b->Init(this);
    b->velocity = dir * speed;
  }
  return bee;
}

GameObject* Map::CreateSnake(IntVec2 p, IntVec2 facing) {
  GameObject* snake =
      PlaceFromPool("snake", p, 0.0f, LookAlong(Vec3(static_cast<float>(facing.x), 0.0f, static_cast<float>(facing.y))));
  if (!snake) return nullptr;
  engine::TweenService& tweens = engine::TweenService::Main();
  // The tail follows the head on its own, so it lives beside it under the map.
  GameObject* tail = snake->Find("snake_tail");
  if (tail) {
    tail->transform().SetParent(&transform(), true);
    tail->transform().SetLocalScale(Vec3(0));
    tweens.Scale(tail->transform(), 1.0f, kSnakeGrowSeconds);
  }
  snake->transform().SetLocalScale(Vec3(0));
  tweens.Scale(snake->transform(), 1.0f, kSnakeGrowSeconds);
  if (Snake* s = snake->GetComponent<Snake>()) {
    if (!s->tail.Get()) s->tail = tail;
    s->Init(this);
  }
  return snake;
}

GameObject* Map::CreateBunnyKing(IntVec2 p, const Vec3& facing) {
  GameObject* king = engine::Resources::Instantiate(kBunnyKingPath);
  if (!king) return nullptr;  // the loader has said why
  king->transform().SetParent(&transform(), true);
  king->transform().SetPosition(p.ToVector3(0.0f));
  king->transform().SetRotation(LookAlong(facing));
  if (BunnyKing* bunny = king->GetComponent<BunnyKing>()) bunny->Init(this);
  return king;
}

engine::Routine Map::RainFrogs() {
  SetWeather(WeatherSystem::Weather::Rainy);
  Random& random = Random::Global();
  for (int i = 0; i < kRainFrogCount; ++i) {
    Cube* leader = LeaderCube();
    if (!leader) {
      SetWeather(WeatherSystem::Weather::Sunny);
      co_return;
    }
    const int dx = random.Range(-5, 5);
    const int dz = random.Range(0, 16);
    const Vec3 position = leader->transform().position() + Vec3(static_cast<float>(dx), kRainHeight, static_cast<float>(dz));
    const Vec3 facing = Utils::RandomFacing();
    GameObject* frog = CreateFrog(RoundToInt(position), facing);
    if (Frog* f = frog ? frog->GetComponent<Frog>() : nullptr) f->StartWithRain(position);
    co_await engine::WaitSeconds(random.Range(0.3f, 0.5f));
  }
  SetWeather(WeatherSystem::Weather::Sunny);
}

engine::RoutineHandle Map::StartMapRoutine(engine::Routine routine) {
  // Owned by the map's object: a destroyed map takes its routines along.
  return FuncRunner::Inst()->scheduler().Start(std::move(routine), gameObject(), kEventTag);
}

}  // namespace dapple
