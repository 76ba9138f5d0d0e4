/*
 * Drives the hub view before a run. A push decides which offers show: keys by games played, a cube
 * trial by a ready video, a random draw and a cube not yet owned. Start and a watched trial video
 * both end in OnClickStart, which clears the views before starting the session; a trial first
 * records its run count and cube in PlayerData. Outside effects go through optional ViewServices
 * callbacks, each tested before it is called.
 */
#include "game/ui/preview_ui.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/l10n/localization.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "game/session/game_session.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"
#include "game/data/player_data.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {

void PreviewUI::OnStackPush() {
  PlayerData* profile = PlayerData::Inst();
  if (engine::GameObject* bar = getKeyBar.Get()) bar->SetActive(profile->gameCount.val() > kKeysOfferMinGames);
  OfferTrial();
}

void PreviewUI::OfferTrial() {
  ViewServices& services = ViewServices::Main();
  std::vector<const CubeSpec*> candidates;
  const bool videoReady = services.isRewardVideoReady && services.isRewardVideoReady(kTrialPlacement);
  // The draw happens just when a video is ready. A value of 0.3 passes the 0.5 chance and gathers
  // the unowned cubes; 0.7 leaves the list empty, which hides the banner below.
  if (videoReady && engine::Random::Global().Value() < kTrialChance) {
    PlayerData* profile = PlayerData::Inst();
    for (const CubeSpec& spec : CubeSpec::table()) {
      if (!profile->HasCube(spec.resId)) candidates.push_back(&spec);
    }
  }
  if (candidates.empty()) {
    if (engine::GameObject* banner = trialCubeBanner.Get()) banner->SetActive(false);
    return;
  }
  // Range must exclude its upper end here, as the result indexes the list: 3 candidates give 0 to
  // 2.
  const CubeSpec& spec = *candidates[engine::Random::Global().Range(0, static_cast<int>(candidates.size()))];
  // Kept for OnVideoCompletion, which makes this cube the active one once the video has been
  // watched.
  trialResId = spec.resId;
  engine::GameObject* holder = cubeRoot.Get();
  if (engine::GameObject* model =
          engine::Resources::Instantiate("Cubes/" + spec.resId, holder ? &holder->transform() : &transform())) {
    // The model is for show, so its gameplay component goes.
    if (Cube* gameplay = model->GetComponent<Cube>()) model->scene()->Destroy(gameplay);
    model->transform().SetLocalPosition({0, 0, 0});
    model->transform().SetLocalRotation(engine::math::Euler({0, 180, 0}));
    model->transform().SetLocalScale({kTrialModelScale, kTrialModelScale, kTrialModelScale});
  }
  engine::Localization& l10n = engine::Localization::Main();
  SetLabel(cubeDesc.Get(), l10n.Get(spec.name) + "\n" + l10n.Get(spec.desc));
  // The banner keeps the state its template gives it (shown).
}

void PreviewUI::Update() { SetLabel(coinText.Get(), std::to_string(PlayerData::Inst()->coinCount.val())); }

void PreviewUI::OnClickStart() {
  ViewServices& services = ViewServices::Main();
  // Views go first, so any view the session start pushes stays on the stack.
  UIManager::Inst()->PopAllViews();
  if (services.startGameSession) services.startGameSession();
  if (services.startMusic) services.startMusic();
}

void PreviewUI::OnTrialStart() {
  ViewServices& services = ViewServices::Main();
  // Checked again, since the video that was ready at the push may be gone by the click.
  if (!services.isRewardVideoReady || !services.isRewardVideoReady(kTrialPlacement)) return;
  const engine::Ref<PreviewUI> self(this);
  if (services.showRewardVideo) {
    services.showRewardVideo(kTrialPlacement, [self](bool success) {
      if (PreviewUI* view = self.Get()) view->OnVideoCompletion(success);
    });
  }
}

void PreviewUI::OnVideoCompletion(bool success) {
  if (!success) {
    if (engine::GameObject* banner = trialCubeBanner.Get()) banner->SetActive(false);
    return;
  }
  PlayerData* profile = PlayerData::Inst();
  // Read before activeCubeResId is overwritten below.
  const std::string active = profile->activeCubeResId.val();
  // A trial started from a trial cube keeps the cube the player owned before.
  if (profile->HasCube(active)) profile->cubeBeforeTrial.set(active);
  profile->trialCount.set(kTrialRuns);
  profile->activeCubeResId.set(trialResId);
  ViewServices& services = ViewServices::Main();
  if (services.changeCube) services.changeCube(trialResId);
  OnClickStart();
}

void PreviewUI::OnClickGetKeys() {
  PlayerData* profile = PlayerData::Inst();
  if (profile->coinCount.val() < kKeysPrice) return;
  ViewServices& services = ViewServices::Main();
  const std::shared_ptr<GameSession> session = services.currentSession ? services.currentSession() : nullptr;
  // Tested before coins are taken, so a player without a session pays nothing. With 130 coins and
  // 1 key, a purchase leaves 30 coins and 4 keys.
  if (!session) {
    engine::Log::Warning("[PreviewUI] no prepared run to give keys to; nothing bought");
    return;
  }
  profile->coinCount.set(profile->coinCount.val() - kKeysPrice);
  session->setKeyCount(session->keyCount() + kKeysGiven);
  // One purchase per push: OnStackPush decides anew whether the bar shows.
  if (engine::GameObject* bar = getKeyBar.Get()) bar->SetActive(false);
}

void PreviewUI::OnAndroidBackButton() {
  ViewServices& services = ViewServices::Main();
  if (services.hasTag && services.hasTag("ExitFromAndroid")) {
    if (services.exitThroughPlatform) services.exitThroughPlatform();
    return;
  }
  if (services.quitApplication) services.quitApplication();
}

void PreviewUI::OnClickSelectCube() {
  UIManager::Inst()->ShowBackground();
  ViewServices& services = ViewServices::Main();
  if (services.openCubeShop) services.openCubeShop();
}

bool PreviewUI::HandleClick(std::string_view handler, int /*argument*/) {
  if (handler == "OnClickStart") OnClickStart();
  else if (handler == "OnTrialStart") OnTrialStart();
  else if (handler == "OnClickSelectCube") OnClickSelectCube();
  else if (handler == "OnClickGetKeys") OnClickGetKeys();
  else if (handler == "GooglePlaySignIn") GooglePlaySignIn();
  else if (handler == "OnClickAchievements") OnClickAchievements();
  else return false;
  return true;
}

}  // namespace dapple
