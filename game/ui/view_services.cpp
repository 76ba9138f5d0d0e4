#include "game/ui/view_services.h"

#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "engine/resources/resources.h"
#include "game/session/game_manager.h"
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
  s.isInterstitialReady = [] { return false; };
  s.showInterstitial = [] {};
  s.buyCoin = [](int tier, std::function<void(bool)>) {
    engine::Log::Warning("[ViewServices] no store yet; coin pack " + std::to_string(tier) + " not ordered");
  };
  s.buyCube = [](const std::string& id, std::function<void(bool)>) {
    engine::Log::Warning("[ViewServices] no store yet; cube '" + id + "' not ordered");
    return false;
  };
  s.restorePurchases = [](std::function<void()>) {};
  s.restorePurchaseKeys = [](std::function<void(const std::string&)>) {
    engine::Log::Warning("[ViewServices] no store yet; nothing to restore");
  };
  s.productPrice = [](const std::string&) { return std::string(); };
  s.hasTag = [](const std::string&) { return false; };
  s.exitThroughPlatform = [] { engine::AppServices::Main().Quit(); };
  s.share = [](const std::string&, const std::string& imagePath, const std::string&) {
    engine::Log::Info("[ViewServices] share picture written to " + imagePath);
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
