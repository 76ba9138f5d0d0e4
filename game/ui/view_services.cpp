#include "game/ui/view_services.h"

#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "engine/resources/resources.h"
#include "game/core/game_manager.h"
#include "game/map/map_pool_manager.h"
#include "game/presentation/audio_manager.h"

namespace dapple {
namespace {

ViewServices RealGame() {
  ViewServices s;
  s.cleanUpGameState = [] { GameManager::Inst()->CleanUpGameState(); };
  s.prepareGameSession = [](const std::string& id) { GameManager::Inst()->PrepareGameSession(id); };
  s.startGameSession = [] { GameManager::Inst()->StartGameSession(); };
  s.changeCube = [](const std::string& id) { GameManager::Inst()->ChangeCube(id); };
  s.continueSession = [](const std::string& id) { GameManager::Inst()->ContinueSession(id); };
  s.endGameSession = [](const std::string& id, IntVec2 cell, bool force) {
    GameManager::Inst()->EndGameSession(id, cell, force);
  };
  s.currentSession = [] { return GameManager::Inst()->session; };
  s.releaseMemory = [] { engine::Resources::ReleaseUnreferenced(); };
  s.warmMapPools = [] { return MapPoolManager::Inst()->Init(); };
  s.startMusic = [] { AudioManager::Inst()->StartMusic(); };
  s.isRewardVideoReady = [](const std::string&) { return false; };
  s.showRewardVideo = [](const std::string& placement, std::function<void(bool)> done) {
    engine::Log::Warning("[ViewServices] no reward video service yet; '" + placement + "' not shown");
    if (done) done(false);
  };
  s.quitApplication = [] { engine::AppServices::Main().Quit(); };
  return s;
}

}  // namespace

ViewServices& ViewServices::Main() {
  static ViewServices services = RealGame();
  return services;
}

void ViewServices::Reset() { Main() = RealGame(); }

}  // namespace dapple
