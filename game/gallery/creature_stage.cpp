// CreatureStage: the patch, the leader and each creature's act.
#include "game/gallery/creature_stage.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween_service.h"
#include "engine/core/time.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/actors/bee.h"
#include "game/actors/bunny_king.h"
#include "game/actors/frog.h"
#include "game/actors/hedgehog.h"
#include "game/actors/scorpion.h"
#include "game/actors/weather_system.h"
#include "game/core/func_runner.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/cubes/cube_spec.h"
#include "game/map/circular_array_2d.h"
#include "game/map/find_singleton.h"
#include "game/map/map.h"
#include "game/map/map_dir.h"
#include "game/map/stage.h"

namespace dapple {

using engine::GameObject;
using engine::Vec3;

namespace {

// One stage as long as the whole grid, with a generator that places nothing, because BuildPatch
// fills the cells itself. The map keeps a pointer to it, so it has to be a static that outlives
// every patch.
const Stage& PatchStage() {
  static const Stage stage("patch", 2 * Map::mapBlockLength, 0, 0, 0, 1.0f, StageEvent::None,
                           [](CellBlock&, IntVec2, engine::Random&) {});
  return stage;
}

// World position of a cell given relative to the leader's cell: offset (2, 5) means cell (7, 35).
Vec3 At(IntVec2 offset, float height = 0.0f) {
  return (CreatureStage::kLeaderCell + offset).ToVector3(height);
}

}  // namespace

// Edits the type of a cell that is already in the grid, so the grid must be filled first. Without
// a map it does nothing.
void CreatureStage::SetTile(IntVec2 offset, int type) {
  if (Map* m = map_.Get()) (*m)[kLeaderCell + offset].tileType = static_cast<TileType>(type);
}

// Reuses the scene's map if there is one and makes one otherwise, then lays the tiles, shows them
// and stands the leader on them. If no cube can be loaded the patch still stands, leader_ stays
// null and the controller is left as it was.
void CreatureStage::BuildPatch() {
  Map* m = nullptr;
  if (engine::Scene* scene = gameObject()->scene()) m = scene->FindObjectOfType<Map>();
  if (!m) {
    GameObject* host = GameObject::Create(*gameObject()->scene(), "Map");
    m = host->AddComponent<Map>();
  }
  map_ = m;
  m->Clear();
  // All floor; the map's own update stays off, so nothing grows, sinks or spawns.
  m->grid = std::make_unique<CircularArray2D<CellRef>>(Map::mapBlockWidth, 2 * Map::mapBlockLength);
  // Each position needs a cell of its own: with one shared cell, a single SetTile would change the
  // whole patch.
  for (int y = 0; y < 2 * Map::mapBlockLength; ++y) {
    for (int x = 0; x < Map::mapBlockWidth; ++x) (*m->grid)(x, y) = MakeCell(TileType::FLOOR);
  }
  m->mapStage = {&PatchStage()};
  m->mapFrontEdgeY = 2 * Map::mapBlockLength;
  m->SetEnabled(false);

  const int HOLE = static_cast<int>(TileType::HOLE);
  if (creature == "frog") {
    // Water in front of the leader, with a lotus leaf: frogs appear, jump and drown.
    for (int dx = -2; dx <= 1; ++dx) {
      // Twelve cells of water: columns 3 to 6, rows 31 to 33, starting one row ahead of the leader
      // at (5, 30).
      for (int dz = 1; dz <= 3; ++dz) SetTile({dx, dz}, HOLE);
    }
    SetTile({2, 4}, static_cast<int>(TileType::LOTUS_LEAF));
    SetTile({-3, 5}, HOLE);
  } else if (creature == "snake") {
    SetTile({-1, 2}, static_cast<int>(TileType::TREE));
    SetTile({2, 3}, static_cast<int>(TileType::NAIL_BOARD));
  } else if (creature == "scorpion" || creature == "hedgehog") {
    SetTile({-3, 0}, static_cast<int>(TileType::TREE));
    SetTile({3, 3}, static_cast<int>(TileType::TRUNK));
  } else if (creature == "shooter_flower") {
    // Act has no branch for this creature, so these two tiles are all that the stage itself puts
    // out for it.
    SetTile({0, 4}, static_cast<int>(TileType::SHOOTER_FLOWER));
    SetTile({-3, 2}, static_cast<int>(TileType::SHOOTER_FLOWER));
  } else if (creature == "bunny_king") {
    for (IntVec2 t : {IntVec2{-1, 1}, IntVec2{1, 2}, IntVec2{-2, 3}, IntVec2{2, 1}, IntVec2{0, 3}}) {
      SetTile(t, static_cast<int>(TileType::TREE));
    }
    SetTile({-1, 2}, static_cast<int>(TileType::NAIL_BOARD));
  }
  // Comes after the SetTile calls, which only change cell types and show nothing themselves.
  m->ShowMapAt(kLeaderCell);

  const std::vector<CubeSpec>& catalog = CubeSpec::table();
  // An empty catalog takes the same way out as a cube that fails to load.
  GameObject* o = catalog.empty() ? nullptr : engine::Resources::Instantiate("Cubes/" + catalog[0].resId);
  if (!o) {
    engine::Log::Warning("CreatureStage: no cube template; the creatures have no leader");
    return;
  }
  o->transform().SetParent(&m->transform(), true);
  o->transform().SetPosition(At({0, 0}, 0.5f));
  Cube* cube = o->GetComponent<Cube>();
  if (!cube) cube = o->AddComponent<Cube>();
  cube->Init(m, catalog[0]);
  // Creatures may touch it and shots hit it (it flashes), but it lives on, so the act goes on.
  cube->allowEnemyCollisionDamage = false;
  cube->hp = kLeaderHitPoints;
  leader_ = cube;
  // The controller is given the map and the leader but is switched off, so it cannot steer the
  // cube. PutCube later replaces only its leader; the map and the disabled state set here stay.
  if (CubeController* controller = CubeController::Inst()) {
    controller->map = m;
    controller->leaderCube = cube;
    controller->SetEnabled(false);
  }
}

// The patch has to exist before the first act, which needs the map. Inst() would create a weather
// system, so it is called only when the scene is known to have one, including one nobody has asked
// for yet.
void CreatureStage::Start() {
  BuildPatch();
  if (WeatherSystem::Exists() || FindSingleton<WeatherSystem>()) WeatherSystem::Inst()->Init();
  Act();
}

// The act number picks the slot, with one slot more than there are cubes. With 11 cubes on parade,
// acts 1 to 11 show cubes 0 to 10, act 12 is the gift, and act 13 starts over.
void CreatureStage::ParadeCube() {
  // Every catalog cube in turn, then the twins' second cube, then the gift.
  std::vector<CubeSpec> parade = CubeSpec::table();
  if (parade.empty()) return;
  // The twin shares every value of the first cube's spec except the resId, which decides what
  // PutCube loads. If the first is not in the catalog, the parade is simply one act shorter.
  if (const CubeSpec* first = CubeSpec::Find("gou01")) {
    CubeSpec twin = *first;
    twin.resId = "gou02";
    parade.push_back(twin);
  }
  const size_t act = static_cast<size_t>(acts_ - 1) % (parade.size() + 1);
  if (act == parade.size()) {
    GiftAct();
    return;
  }
  PutCube(parade[act]);
  shownCube = parade[act].resId;
}

// The old cube goes first and leader_ is cleared, so after a failed load there is no leader and
// Update rolls nothing until the next act.
void CreatureStage::PutCube(const CubeSpec& spec) {
  if (Cube* old = leader_.Get()) engine::Destroy(old->gameObject());
  leader_ = nullptr;
  GameObject* o = engine::Resources::Instantiate("Cubes/" + spec.resId);
  if (!o) return;  // the loader has said why
  o->transform().SetParent(&map_.Get()->transform(), true);
  o->transform().SetPosition(At({0, -2}, 0.5f));
  Cube* cube = o->GetComponent<Cube>();
  if (!cube) cube = o->AddComponent<Cube>();
  cube->Init(map_.Get(), spec);
  leader_ = cube;
  if (CubeController* controller = CubeController::Inst()) controller->leaderCube = cube;
}

// Takes the cube off the stage, so nothing rolls while the box spins. Update calls OpenGift once
// the time is up.
void CreatureStage::GiftAct() {
  if (Cube* old = leader_.Get()) engine::Destroy(old->gameObject());
  leader_ = nullptr;
  shownCube = kGiftAct;
  // The box as the gift screen shows it: body and lid from the item models.
  GameObject* box = GameObject::Create(*gameObject()->scene(), "gift_box", &map_.Get()->transform());
  // The same cell PutCube uses, so the new cube appears where the box stood.
  box->transform().SetPosition(At({0, -2}, 0.0f));
  GameObject* body = GameObject::Create(*gameObject()->scene(), "body", &box->transform());
  body->AddComponent<engine::MeshRenderer>()->SetModel("Items/gift_box");
  GameObject* lid = GameObject::Create(*gameObject()->scene(), "lid", &box->transform());
  lid->transform().SetLocalPosition(Vec3(0, kGiftLidHeight, 0));
  lid->AddComponent<engine::MeshRenderer>()->SetModel("Items/gift_box_lid");
  // Two full turns, slow at first, lasting exactly as long as Update waits before opening the box.
  engine::TweenService::Main()
      .RotateLocalEuler(box->transform(), Vec3(0, 720, 0), kGiftOpenSeconds, engine::RotateMode::FastBeyond360)
      .SetEase(engine::Ease::InQuad)
      .SetTarget(box);
  giftBox_ = box;
}

// giftBox_ is cleared before anything else, so Update cannot open the same box twice. shownCube
// stays kGiftAct until the next act, even though a cube is now out; giftCube tells which one.
void CreatureStage::OpenGift() {
  GameObject* box = giftBox_.Get();
  giftBox_ = nullptr;
  if (!box) return;
  // The lid moves from the box to the map, keeping its place in the world; as a child it would go
  // when the box is destroyed below. Its own removal is delayed until both tweens have run.
  if (GameObject* lid = box->Find("lid")) {
    // Up, over and away, as on the gift screen.
    lid->transform().SetParent(&map_.Get()->transform(), true);
    engine::Transform& t = lid->transform();
    engine::TweenService& tweens = engine::TweenService::Main();
    tweens.Move(t, t.position() + Vec3(0.4f, 1.2f, -0.6f), kGiftLidSeconds).SetEase(engine::Ease::OutQuad).SetTarget(lid);
    tweens.Scale(t, 0.0f, kGiftLidSeconds).SetEase(engine::Ease::InQuad).SetTarget(lid);
    engine::Destroy(lid, kGiftLidSeconds);
  }
  engine::Destroy(box);
  // Any catalog cube may come out of the box.
  const std::vector<CubeSpec>& catalog = CubeSpec::table();
  // The upper bound is excluded, so the index stays inside the catalog. The catalog cannot be
  // empty here, since ParadeCube returns before any gift act if it is.
  const CubeSpec& gift =
      catalog[static_cast<size_t>(engine::Random::Global().Range(0, static_cast<int>(catalog.size())))];
  PutCube(gift);
  giftCube = gift.resId;
}

void CreatureStage::Update() {
  timer_ += engine::Time::deltaTime();
  if (creature == "cubes") {
    // The box opens after 0.8 of the act's 2.5 seconds, which leaves the new cube about 1.7
    // seconds to roll.
    if (giftBox_.Get() && timer_ > kGiftOpenSeconds) OpenGift();
    rollTimer_ += engine::Time::deltaTime();
    // A roll starts only when the last one has ended and 0.35 seconds have passed. Even acts roll
    // north throughout; odd acts turn east after 1.2 seconds, so both directions are seen.
    if (Cube* cube = leader_.Get(); cube && cube->IsIdle() && rollTimer_ > 0.35f) {
      rollTimer_ = 0;
      cube->Move(acts_ % 2 == 0 ? MapDir::North : (timer_ < 1.2f ? MapDir::North : MapDir::East));
    }
    if (timer_ > 2.5f) Act();
    return;
  }
  // Bees have a fixed, shorter interval; repeatSeconds applies to the other creatures but not to
  // the cube parade.
  if (creature == "bee" ? timer_ > 2.5f : timer_ > repeatSeconds) Act();
}

// Starts one round and restarts the clock. The count goes up before it is used, so the first act
// is number 1. Creatures from earlier acts are not removed here.
void CreatureStage::Act() {
  timer_ = 0;
  ++acts_;
  Map* m = map_.Get();
  if (!m) return;
  const Vec3 facing(0, 0, -1);
  if (creature == "cubes") {
    ParadeCube();
  } else if (creature == "frog") {
    // Two entrances side by side: one frog spawns on the lotus leaf, the other drops onto floor
    // from a quarter of the rain height.
    if (GameObject* o = m->CreateFrog(kLeaderCell + IntVec2(2, 4), facing)) {
      if (Frog* f = o->GetComponent<Frog>()) f->StartWithSpawn();
    }
    if (GameObject* o = m->CreateFrog(kLeaderCell + IntVec2(-1, 5), facing)) {
      if (Frog* f = o->GetComponent<Frog>()) f->StartWithRain(At({-1, 5}, Map::kRainHeight / 4));
    }
  } else if (creature == "rain") {
    // The frog rain is started in the first act only, so later acts do not add further routines;
    // they just send another bee.
    if (acts_ == 1 && FuncRunner::Inst()) FuncRunner::Inst()->StartRoutine(m->RainFrogs(), Map::kEventTag);
    m->CreateBee(kLeaderCell + IntVec2(-6, 3), IntVec2(1, 0));
  } else if (creature == "snake") {
    m->CreateSnake(kLeaderCell + IntVec2(1, 4), IntVec2(0, -1));
  } else if (creature == "bee") {
    const bool fromSide = acts_ % 2 == 0;
    // Odd acts send a bee from nine rows ahead, even acts one from the left, and the remainder
    // varies the lane. Acts 1, 3 and 5 use column offsets 0, -1 and 1; acts 2, 4 and 6 use row
    // offsets 4, 3 and 2.
    m->CreateBee(kLeaderCell + (fromSide ? IntVec2(-6, 2 + acts_ % 3) : IntVec2(-1 + acts_ % 3, 9)),
                 fromSide ? IntVec2(1, 0) : IntVec2(0, -1));
  } else if (creature == "scorpion") {
    if (auto* s = engine::Resources::Instantiate("Floors/scorpion", &m->transform())) {
      s->transform().SetPosition(At({2, 5}));
      if (Scorpion* scorpion = s->GetComponent<Scorpion>()) scorpion->Init(m, 3.0f);
    }
  } else if (creature == "hedgehog") {
    if (auto* h = engine::Resources::Instantiate("Floors/hedgehog", &m->transform())) {
      h->transform().SetPosition(At({0, 4}));
      if (Hedgehog* hedgehog = h->GetComponent<Hedgehog>()) {
        // Start is called by hand because it takes the map, and it follows Init.
        hedgehog->Init();
        hedgehog->Start(m);
      }
    }
  } else if (creature == "bunny_king") {
    if (GameObject* k = m->CreateBunnyKing(kLeaderCell + IntVec2(0, 8), engine::math::kBack)) {
      if (BunnyKing* king = k->GetComponent<BunnyKing>()) king->StartWithAlert();
    }
  }
}

}  // namespace dapple
