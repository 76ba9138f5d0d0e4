/*
 * Builds the field and the player's cube around a shared GameSession and moves a run between its
 * phases with a few flags. Awake finds the scene objects that later calls use. PrepareGameSession
 * must come before StartGameSession, which hands the session to the in-game view and the cube to
 * CubeController. gameRunning and triedContinue decide what EndGameSession does, and spawnPos
 * carries the respawn cell over to ContinueSession. CreateCube applies the ownership and trial
 * rules, while MakeCube only builds. GameSceneEntry stands apart: it reserves engine capacity,
 * settles the language and opens the first view.
 */
#include "game/session/game_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/app_services.h"
#include "engine/platform/system_language.h"
#include "engine/render/material.h"
#include "engine/resources/resources.h"
#include "engine/routine/routine.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/weather_system.h"
#include "game/core/func_runner.h"
#include "game/core/game_event_manager.h"
#include "game/core/global.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/cubes/cube_spec.h"
#include "game/cubes/game_camera.h"
#include "game/data/player_data.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "game/presentation/anim_lib.h"
#include "game/presentation/audio_manager.h"
#include "game/ui/recording_ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/views.h"

namespace dapple {

using engine::Vec3;

void GameManager::Awake() {
  engine::Time::SetTargetFrameRate(60);
  FindWorld();
  GameEventManager::Inst()->Init();
  // ROOT stays hidden from here until PrepareGameSession switches it on.
  if (engine::GameObject* root = ROOT.Get()) root->SetActive(false);
}

// The search includes inactive objects because ROOT is switched off between runs. A missing object
// is logged but does not stop the game: its reference stays empty, and the methods below call into
// these objects only after a null test.
void GameManager::FindWorld() {
  engine::Scene* scene = gameObject()->scene();
  ROOT = scene->FindIncludingInactive("ROOT");
  if (engine::GameObject* m = scene->FindIncludingInactive("Map")) map = m->GetComponent<Map>();
  if (engine::GameObject* w = scene->FindIncludingInactive("WeatherSystem")) weather = w->GetComponent<WeatherSystem>();
  gameCam = GameCamera::Inst();
  if (!ROOT) engine::Log::Error("[GameManager] The scene has no \"ROOT\" object");
  if (!map) engine::Log::Error("[GameManager] The scene has no \"Map\" object with a Map component");
  if (!weather) engine::Log::Error("[GameManager] The scene has no \"WeatherSystem\" object with its component");
}

static void ChooseColorScheme() {
  ResKeeper* keeper = ResKeeper::Inst();
  PlayerData* profile = PlayerData::Inst();
  const engine::Image* scheme = keeper->defaultColorScheme;
  // With a gameCount of 2 the default scheme stays; from 3 on, a profile that has the option at 1
  // gets a random one, provided the list is not empty.
  if (profile->gameCount.val() > 2 && profile->useRandomColorScheme.val() == 1 && !keeper->otherColorSchemes.empty()) {
    // The upper bound is exclusive, so three schemes give an index from 0 to 2.
    const int pick = engine::Random::Global().Range(0, static_cast<int>(keeper->otherColorSchemes.size()));
    scheme = keeper->otherColorSchemes[pick];
  }
  // Without a scheme the materials keep the texture they already have.
  if (!scheme) return;
  for (const char* name : {"deco_mat", "deco_mat_noshadow"}) {
    if (engine::Material* material = engine::Materials::Get(name)) material->SetTexture("_MainTex", scheme);
  }
}

void GameManager::PrepareGameSession(const std::string& cubeResId) {
  // A new object instead of a reset: a view still holding the last run's session keeps its old
  // numbers.
  session = std::make_shared<GameSession>();
  // Gives the new run its own continue offer.
  triedContinue = false;
  if (engine::GameObject* root = ROOT.Get()) root->SetActive(true);
  GameEventManager::Inst()->Clear();
  ChooseColorScheme();
  const Vec3 start = Global::startPos.ToVector3(0.0f);
  if (GameCamera* cam = gameCam.Get()) {
    cam->Init();
    cam->FocusOnPosition(start);
  }
  // The map is set up before CreateCube, because the cube is attached to it and receives it in
  // Cube::Init.
  if (Map* m = map.Get()) m->Init();
  if (WeatherSystem* w = weather.Get()) w->Init();
  UIManager::Inst()->PushView<PreviewUI>(UIPushFlags::NONE);
  RecordingUI::Inst()->UpdateStatus();
  playerCube = CreateCube(cubeResId);
  if (engine::GameObject* cube = playerCube.Get()) AnimLib::ScaleIn(cube->transform(), 0.5f, engine::Ease::OutBack);
  // Between runs: a run busier than those before finds its routines' frames made.
  engine::Routine::KeepFramesForPeaks();
}

// A cube made from its catalog template, standing on `cell` under the map.
static engine::GameObject* MakeCube(Map* map, const CubeSpec& spec, IntVec2 cell) {
  // Returns null when the template cannot be instantiated, so callers must test the result. The
  // position is set after the parenting, so the cube ends on the cell wherever the template stood.
  engine::GameObject* o = engine::Resources::Instantiate("Cubes/" + spec.resId);
  if (!o) return nullptr;
  Cube* cube = o->GetComponent<Cube>();
  if (!cube) cube = o->AddComponent<Cube>();
  if (map) o->transform().SetParent(&map->transform(), true);
  cube->Init(map, spec);
  o->transform().SetPosition(cell.ToVector3(0.5f));
  return o;
}

// An owned cube is used as asked. For one that is not owned, a trialCount of 2 drops to 1 and the
// cube is still built; at 0 the cube from before the trial replaces it and becomes the active one.
// Each call can spend a trial, so call this only when a use should count.
engine::GameObject* GameManager::CreateCube(const std::string& requested) {
  PlayerData* profile = PlayerData::Inst();
  std::string cubeResId = requested;
  if (!profile->HasCube(cubeResId)) {
    if (profile->trialCount.val() <= 0) {
      // The trial is over: back to the owned cube.
      cubeResId = profile->cubeBeforeTrial.val();
      profile->activeCubeResId.set(cubeResId);
    } else {
      profile->trialCount.set(profile->trialCount.val() - 1);
      engine::Log::Debug("PlayerData.Inst.trialCount.val: " + std::to_string(profile->trialCount.val()));
    }
  }
  const CubeSpec* spec = CubeSpec::Find(cubeResId);
  if (!spec) {
    engine::Log::Error("[GameManager] Unknown cube '" + cubeResId + "'; using the default cube");
    // The catalog must contain the default cube, as spec is dereferenced below without another
    // test.
    spec = CubeSpec::Find(CubeSpec::defaultCube);
  }
  return MakeCube(map.Get(), *spec, Global::startPos);
}

// Needs a session and a player cube from PrepareGameSession. Setting gameRunning is what lets
// EndGameSession act.
void GameManager::StartGameSession() {
  gameRunning = true;
  engine::Time::SetTimeScale(1.0f);  // a pause left over from the last run must not freeze this one
  if (InGameUI* hud = UIManager::Inst()->PushView<InGameUI>(UIPushFlags::NONE)) hud->Init(session);
  RecordingUI::Inst()->OnGameSessionStart();
  Map* m = map.Get();
  AnimLib::CreateStartArrow(m ? &m->transform() : nullptr, Global::startPos.ToVector3(0.0f) + Vec3(0, 0.1f, 3));
  Cube* cube = playerCube ? playerCube->GetComponent<Cube>() : nullptr;
  CubeController::Inst()->Init(m, cube);
  CubeController::Inst()->ClearMove();
}

// The replacement appears at the start position, not where the old cube stood, and goes through
// the trial rules of CreateCube again.
void GameManager::ChangeCube(const std::string& cubeResId) {
  if (engine::GameObject* old = playerCube.Get()) engine::Destroy(old);
  playerCube = CreateCube(cubeResId);
}

// A run normally passes through here twice. The first call offers the continue and leaves
// gameRunning true; the next one, after a refusal or another death, finds triedContinue set and
// ends the run. forceDirectExit skips the offer, and calls after the end return at once.
void GameManager::EndGameSession(const std::string& cubeResId, IntVec2 respawnAt, bool forceDirectExit) {
  if (!gameRunning) return;
  // The views that follow (continue offer, end of run, loading) run on game time.
  engine::Time::SetTimeScale(1.0f);
  AudioManager::Inst()->StopMusic();
  if (triedContinue || forceDirectExit) {
    gameRunning = false;
    // Delayed calls, such as the revival queued by ContinueSession, must not fire into a finished
    // run.
    FuncRunner::Inst()->KillAllFuncs();
    if (WeatherSystem* w = weather.Get()) w->ChangeWeather(WeatherSystem::Weather::Sunny);
    RecordingUI::Inst()->OnGameSessionEnd();
    if (EndGameUI* end = UIManager::Inst()->PushView<EndGameUI>(UIPushFlags::NONE)) end->Init(session);
    return;
  }
  // Kept for ContinueSession, which is not given a cell of its own.
  spawnPos = respawnAt;
  triedContinue = true;
  if (ContinueUI* offer = UIManager::Inst()->PushView<ContinueUI>(UIPushFlags::NONE)) offer->Init(cubeResId);
}

// Shows the wave at the respawn cell at once and brings the cube in half a second later.
// triedContinue stays set, so the next death ends the run.
void GameManager::ContinueSession(const std::string& cubeResId) {
  AnimLib::CreateCubicWave(nullptr, spawnPos.ToVector3(0.0f));
  CubeController::Inst()->DyingScream();
  // The manager may be destroyed during the delay, so the call holds a reference it can test
  // instead of a bare pointer.
  const engine::Ref<GameManager> self(this);
  FuncRunner::Inst()->Run(0.5f, [self, cubeResId] {
    GameManager* manager = self.Get();
    if (!manager) return;
    // EndGameSession stopped the music before making the offer.
    AudioManager::Inst()->StartMusic();
    const CubeSpec* spec = CubeSpec::Find(cubeResId);
    if (!spec) spec = CubeSpec::Find(CubeSpec::defaultCube);
    // MakeCube is used directly, so a revival neither checks ownership nor spends a trial.
    engine::GameObject* o = MakeCube(manager->map.Get(), *spec, manager->spawnPos);
    if (!o) return;
    AnimLib::ScaleIn(o->transform(), 0.5f, engine::Ease::OutBack);
    CubeController::Inst()->SetCubeAsLeader(o->GetComponent<Cube>());
    CubeController::Inst()->ClearMove();
  });
}

// The session and the flags are left as they are; PrepareGameSession replaces the session and
// resets triedContinue.
void GameManager::CleanUpGameState() {
  if (engine::GameObject* root = ROOT.Get()) root->SetActive(false);
  if (Map* m = map.Get()) m->Clear();
  if (WeatherSystem* w = weather.Get()) w->Clear();
}

void GameSceneEntry::Start() {
  engine::TweenService::Main().SetCapacity(2000, 200);
  // Long runs of later stages passed 512 routines (the delayed calls among
  // them, which run the tiles sinking behind the group) and 1,024 colliders at
  // once: room for about twice that, taken only as it is used.
  engine::RoutineScheduler::Main().Reserve(2048);
  FuncRunner::Inst()->scheduler().Reserve(1024);
  engine::PhysicsWorld::Main().ReserveColliders(4096);
  PlayerData* profile = PlayerData::Inst();
  engine::Localization& l10n = engine::Localization::Main();
  // Only the first launch takes the system language. The mark is stored with it, so later launches
  // read the profile and a language chosen there is kept.
  if (profile->userLanguageSet.val() == 0) {
    engine::Log::Debug("current lang: " + l10n.CurrentLanguage());
    profile->userLanguageSet.set(1);
    const engine::SystemLanguage language = engine::AppServices::Main().SystemLanguage();
    profile->setLang(engine::LanguageNumber(language));
    l10n.SetCurrentLanguage(engine::LanguageName(language));
  } else {
    // Our localisation service does not remember the language between launches; the profile does.
    l10n.SetCurrentLanguage(engine::LanguageName(engine::LanguageFromNumber(profile->lang())));
  }
  // Pushed last, so that the language is already set when the first view opens.
  UIManager::Inst()->PushView<LoginUI>(UIPushFlags::NONE);
}

}  // namespace dapple
