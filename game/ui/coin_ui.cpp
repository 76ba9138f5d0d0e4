/*
 * Runs the pay-out as a chain: StartCoins credits the profile and drops the chest, LandAfterDrop
 * waits for the landing, OnChestLanded shakes it, and OnChestShaken opens it and starts GetCoin.
 * The count is handed from step to step and is only shown after the first, never credited again.
 * If the chest is missing, the chain skips ahead to the payout, so the start button still appears.
 */
#include "game/ui/coin_ui.h"

#include <string>

#include "engine/core/math.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/ui_model_view.h"
#include "game/actors/chest.h"
#include "game/data/player_data.h"
#include "game/presentation/anim_lib.h"
#include "game/ui/coin_shower.h"
#include "game/ui/ui_manager.h"

namespace dapple {

namespace {

// Searches depth first and returns the first match below root; root itself is not tested.
engine::GameObject* FindByName(engine::GameObject* root, std::string_view name) {
  if (!root) return nullptr;
  for (engine::GameObject* child : root->children()) {
    if (child->name() == name) return child;
    if (engine::GameObject* found = FindByName(child, name)) return found;
  }
  return nullptr;
}

}  // namespace

void CoinUI::Awake() {
  chest = FindByName(gameObject(), "chest");
  startButton = FindByName(gameObject(), "Start");
  SetLabel(coinText.Get(), "+0");
}

Chest* CoinUI::chestActor() const {
  engine::GameObject* c = chest.Get();
  return c ? c->GetComponentInChildren<Chest>(true) : nullptr;
}

void CoinUI::OnStackPush() {
  UIManager::Inst()->ShowBackground();
  if (Chest* actor = chestActor()) actor->ResetTop();
  // Hidden until GetCoin has finished, so the view cannot be left through it early.
  if (engine::GameObject* button = startButton.Get()) button->SetActive(false);
}

void CoinUI::OnStackPop() { UIManager::Inst()->HideBackground(); }

void CoinUI::StartCoins(int count) {
  // A negative count would take coins away from the profile.
  if (count < 0) count = 0;
  PlayerData* profile = PlayerData::Inst();
  profile->coinCount.set(profile->coinCount.val() + count);
  engine::GameObject* c = chest.Get();
  if (!c) {
    OnChestShaken(count);
    return;
  }
  // The chest drops in from high above to a rest a little behind where it stands.
  engine::Transform& t = c->transform();
  // The resting place is worked out before the chest is lifted. A chest at height 2 starts at 17
  // and falls back to 2 in 0.6 seconds.
  const engine::Vec3 rest = t.localPosition() + engine::Vec3(0, 0, kPushBack);
  t.SetLocalPosition(rest + engine::Vec3(0, kDropHeight, 0));
  engine::TweenService::Main().MoveLocal(t, rest, kDropSeconds).SetEase(engine::Ease::Linear).SetTarget(c);
  // The wait uses the same kDropSeconds as the tween, so both must change together.
  engine::RoutineScheduler::Main().Start(LandAfterDrop(count), routineOwner(), "coin-drop");
}

engine::Routine CoinUI::LandAfterDrop(int count) {
  co_await engine::WaitSeconds(kDropSeconds);
  OnChestLanded(count);
}

void CoinUI::OnChestLanded(int count) {
  PlayViewSound(kWoopSound);
  // Looked up again, as the chest may have gone during the drop.
  engine::GameObject* c = chest.Get();
  if (!c) {
    OnChestShaken(count);
    return;
  }
  // The shake is sized in canvas units like the rest of the view.
  const engine::UiModelView* panel = c->GetComponentInParent<engine::UiModelView>();
  // At 100 pixels per unit the strength is 0.3; without a usable panel the divisor is 1 and it
  // stays 30.
  const float strength = 30.0f / (panel && panel->pixelsPerUnit > 0 ? panel->pixelsPerUnit : 1.0f);
  const engine::Ref<CoinUI> self(this);
  engine::TweenService::Main()
      .ShakePosition(c->transform(), kShakeSeconds, strength, 30, 90.0f, true)
      .SetEase(engine::Ease::Linear)
      .SetTarget(c)
      .OnComplete([self, count] {
        if (CoinUI* view = self.Get()) view->OnChestShaken(count);
      });
}

void CoinUI::OnChestShaken(int count) {
  if (Chest* actor = chestActor()) actor->OpenBig();
  engine::RoutineScheduler::Main().Start(GetCoin(count), routineOwner(), "coin-payout");
}

engine::Routine CoinUI::GetCoin(int count) {
  // At 0.03 seconds a coin, 100 coins take about 3 seconds. With a count of 0 the loop is skipped
  // and the button shows at once.
  for (int i = 1; i <= count; ++i) {
    if (engine::GameObject* c = chest.Get()) AnimLib::CreateCoin(c->transform().position() + engine::math::kUp * 1.3f, {0, 360}, {3, 6});
    paidOut = i;
    SetLabel(coinText.Get(), "+" + std::to_string(i));
    PlayViewSound(kPickupSound);
    co_await engine::WaitSeconds(kCoinInterval);
  }
  payoutDone = true;
  if (engine::GameObject* button = startButton.Get()) button->SetActive(true);
}

void CoinUI::OnClickStart() {
  // Refuses a click before the payout is done, and a second one after the view has been popped.
  if (!payoutDone || popped()) return;
  PlayViewSound(kClickSound);
  UIManager::Inst()->PopView();
}

bool CoinUI::HandleClick(std::string_view handler, int /*argument*/) {
  // Returning true marks the click as handled, so it is swallowed while the view is not
  // interactive.
  if (!interactive() || popped()) return true;
  if (handler == "OnClickStart") OnClickStart();
  else return false;
  return true;
}

}  // namespace dapple
