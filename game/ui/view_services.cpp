/*
 * Fills the table of callbacks through which the screens reach the rest of the game, and keeps the
 * single shared copy of it. RealGame builds a table of lambdas; Main creates the shared one from
 * it on first use and hands out a reference, so a caller can swap single entries in place; Reset
 * overwrites them with a freshly built set. The lambdas capture nothing and look up their
 * singleton at the moment of the call, so building the table reaches for no manager.
 */
#include "game/ui/view_services.h"

#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "engine/platform/desktop_android_bridge.h"
#include "engine/resources/resources.h"
#include "game/session/game_manager.h"
#include "game/map/map_pool_manager.h"
#include "engine/scene/scene.h"
#include "game/map/res_keeper.h"
#include "game/presentation/audio_manager.h"
#include "game/cubes/cube_spec.h"
#include "game/ui/config_ui.h"
#include "game/ui/in_game_ui.h"
#include "game/ui/select_cube_ui.h"
#include "game/ui/share_ui.h"
#include "game/ui/ui_manager.h"
#include "game/sdk/platform_plugins.h"
#include "game/sdk/sdk_config.h"
#include "game/sdk/sdk_store.h"

namespace dapple {
namespace {

// Each field of ViewServices has to be assigned here. A std::function left empty throws
// std::bad_function_call when a screen calls it, so a new field in the struct needs its line in
// this function too.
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
  s.isRewardVideoReady = [](const std::string& placement) { return SDKManager::Inst()->IsRewardVideoReady(placement); };
  s.showRewardVideo = [](const std::string& placement, std::function<void(bool)> done) {
    // The listener goes in before the video is requested, so a result reported during
    // ShowRewardVideo itself already finds it.
    SDKManager* store = SDKManager::Inst();
    store->SetVideoCompleteListener(std::move(done));
    store->ShowRewardVideo(placement);
  };
  s.isInterstitialReady = [] { return SDKManager::Inst()->isInterstitialReady(); };
  s.showInterstitial = [] { SDKManager::Inst()->ShowInterstitial(); };
  s.buyCoin = [](int tier, std::function<void(bool)> done) { SDKManager::Inst()->BuyCoin(tier, std::move(done)); };
  s.buyCube = [](const std::string& id, std::function<void(bool)> done) {
    return SDKManager::Inst()->BuyCube(id, std::move(done));
  };
  s.restorePurchases = [](std::function<void()> done) { SDKManager::Inst()->RestorePurchases(std::move(done)); };
  s.hasTag = [](const std::string& tag) { return SdkTagUtil::HasTag(tag); };
  s.exitThroughPlatform = [] {
    engine::AndroidBridge& bridge = engine::AndroidBridge::Current();
    bridge.CallActivityMethod("exit", {});
    // Without an Android side nobody answers "exit": leave at once.
    if (dynamic_cast<engine::DesktopAndroidBridge*>(&bridge)) engine::AppServices::Main().Quit();
  };
  s.share = [](const std::string& text, const std::string& imagePath, const std::string& subject) {
    NativeShare::Inst()->Share(text, imagePath, "", subject);
  };
  s.restorePurchaseKeys = [](std::function<void(const std::string&)> onKey) {
    SDKManager::Inst()->RestorePurchaseKeys(std::move(onKey));
  };
  s.productPrice = [](const std::string& id) { return SDKManager::ProductPrice(id); };
  s.quitApplication = [] { engine::AppServices::Main().Quit(); };
  s.loadInterstitial = [] {};
  s.openCubeShop = [] { UIManager::Inst()->PushView<SelectCubeUI>(UIPushFlags::NONE); };
  s.openSettings = [] { UIManager::Inst()->PushView<ConfigUI>(UIPushFlags::NONE); };
  // The id is checked before the view stack is touched, so an unknown cube shows no backdrop and
  // pushes nothing. PushView returns the new card, which only then gets its cube and back action.
  // On a false answer onBack is neither run nor kept.
  s.openShareCard = [](const std::string& id, std::function<void()> onBack) {
    if (!CubeSpec::Find(id)) {
      // At most 64 characters of the id are logged; substr also accepts shorter and empty ids.
      engine::Log::Warning("[ViewServices] no cube '" + id.substr(0, 64) + "' for a share card");
      return false;
    }
    UIManager* ui = UIManager::Inst();
    ui->ShowBackground();
    ShareUI* card = ui->PushView<ShareUI>(UIPushFlags::NONE);
    if (!card) return false;
    card->SetCube(id);
    card->onBackBtn = std::move(onBack);
    return true;
  };
  s.coinPackSize = [](int tier) {
    const std::vector<SDKManager::CoinEntry>& tiers = SDKManager::ProductCoinTiers;
    // The sign is tested before the cast, because -1 as size_t would be a huge number. With three
    // tiers, index 2 reads the last entry and index 3 gives 0.
    return tier >= 0 && static_cast<size_t>(tier) < tiers.size() ? tiers[static_cast<size_t>(tier)].coinCount : 0;
  };
  s.coinsChanged = [] {
    engine::Scene* scene = engine::Scene::Active();
    if (!scene) return;
    for (InGameUI* hud : scene->FindObjectsOfType<InGameUI>(true)) hud->UpdateCoin();
  };
  s.playSound = [](const std::string& name) {
    ResKeeper* keeper = ResKeeper::Inst();
    // A name outside these four ends as nullptr and is passed over in silence, with no log line.
    engine::AudioClip* clip = name == "click"    ? keeper->ClickClip
                              : name == "blink"  ? keeper->BlinkClip
                              : name == "woop"   ? keeper->WoopClip
                              : name == "pickup" ? keeper->CubePickupClip
                                                 : nullptr;
    if (clip) AudioManager::Inst()->Play(clip);
  };
  return s;
}

}  // namespace

// The local static is built on the first call, which keeps it independent of the initialisation
// order of other globals. Entries replaced through the reference stay replaced until Reset.
ViewServices& ViewServices::Main() {
  static ViewServices services = RealGame();
  return services;
}

// Assigns into the existing object, so references obtained from Main earlier stay valid and see
// the restored entries. A std::function copied out beforehand keeps its old target.
void ViewServices::Reset() { Main() = RealGame(); }

}  // namespace dapple
