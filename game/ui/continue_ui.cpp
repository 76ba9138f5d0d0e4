/*
 * Runs the continue offer as a race between a countdown routine and the player's clicks. Init must
 * supply the cube id, because each way out hands that id to the session services after the view is
 * popped. Paying or taking the video stops the timer, pops the view and calls continueSession;
 * skipping or running out of time goes through EndRun instead. Coin orders finish later through a
 * callback that may outlive the view, and pendingOrders lets them hold back the countdown.
 */
#include "game/ui/continue_ui.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/routine/routine.h"
#include "game/core/global.h"
#include "game/data/player_data.h"
#include "game/presentation/anim_lib.h"
#include "game/session/game_session.h"
#include "game/ui/coin_shower.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_services.h"

namespace dapple {

namespace {

void SetChildLabel(engine::GameObject* panel, const std::string& text) {
  if (!panel) return;
  if (auto* label = panel->GetComponentInChildren<engine::Text>(true)) StackableView::SetLabel(label, text);
}

// Without a hasTag service the channel counts as not "PaidDownload", so allowCoinPurchase alone
// decides.
bool CoinPacksOnSale() {
  ViewServices& services = ViewServices::Main();
  return Global::allowCoinPurchase && !(services.hasTag && services.hasTag("PaidDownload"));
}

}  // namespace

void ContinueUI::Init(const std::string& resId) {
  cubeResId = resId;
  if (engine::GameObject* bar = buyCoinsBar.Get()) bar->SetActive(false);
  if (engine::GameObject* hint = notEnoughCoins.Get()) hint->SetActive(false);
  SetLabel(coinText.Get(), std::to_string(PlayerData::Inst()->coinCount.val()));
}

engine::Routine ContinueUI::OnStackPushAnimated() {
  // The number label is found inside the counter object, so countdownText is filled here and is
  // not expected to be set beforehand.
  if (engine::GameObject* c = counter.Get()) countdownText = c->GetComponentInChildren<engine::Text>(true);
  SetLabel(countdownText.Get(), std::to_string(countdown));
  // The flag goes up before the routine starts, because both CountdownTimer and Countdown give up
  // when it is false.
  timerRunning_ = true;
  timer_ = engine::RoutineScheduler::Main().Start(CountdownTimer(), routineOwner(), "continue-countdown");
  engine::Localization& l10n = engine::Localization::Main();
  if (engine::GameObject* title = titleBar.Get()) {
    AnimLib::FlyIn(title, 0.4f, {0, 600}, nullptr, engine::Ease::Linear);
    SetChildLabel(title, l10n.Get("title_continue"));
  }
  if (engine::GameObject* c = counter.Get()) AnimLib::ScaleIn(c->transform(), 0.5f, engine::Ease::OutBack);
  if (engine::GameObject* bar = videoContBar.Get()) {
    AnimLib::FlyIn(bar, 0.4f, {-600, 0}, nullptr, engine::Ease::Linear);
    SetChildLabel(bar, l10n.Get("continue_video"));
  }
  if (engine::GameObject* bar = coinContBar.Get()) {
    AnimLib::FlyIn(bar, 0.4f, {-600, 0}, nullptr, engine::Ease::Linear);
    SetChildLabel(bar, l10n.Get("continue_coins"));
  }
  // Decided once: a video that becomes ready later is not offered in this offer.
  ViewServices& services = ViewServices::Main();
  const bool videoReady = services.isRewardVideoReady && services.isRewardVideoReady(kVideoPlacement);
  if (engine::GameObject* bar = videoContBar.Get()) bar->SetActive(videoReady);
  co_await engine::NextFrame();
}

// Ticks once per kTickSeconds. From 8, eight ticks bring the label down to 0 and the ninth ends
// the run, so an offer with no pending orders lasts about nine seconds.
engine::Routine ContinueUI::CountdownTimer() {
  while (true) {
    co_await engine::WaitSeconds(kTickSeconds);
    // A pending order holds the next tick (for a bounded time: a failed
    // payment may never be answered).
    for (float orderWait = 0; pendingOrders > 0 && orderWait < kMaxOrderWaitSeconds;) {
      // orderWait starts from zero on each tick, so an unanswered order stretches a tick to about
      // 61 seconds but cannot stop the count.
      co_await engine::NextFrame();
      orderWait += engine::Time::deltaTime();
    }
    // The offer may have been taken or closed during the waits above, so the flag is checked again
    // before the number changes.
    if (!timerRunning_) co_return;
    Countdown();
    if (!timerRunning_) co_return;
  }
}

// Clears the flag as well as stopping the routine, so a tick already under way finds it false and
// does nothing. EndRun, OnClickCoin and OnVideoCompletion call this before they pop the view.
void ContinueUI::StopTimer() {
  timerRunning_ = false;
  engine::RoutineScheduler::Main().Stop(timer_);
  timer_ = {};
}

void ContinueUI::OnStackPop() { StopTimer(); }

// The tick that reaches 0 still shows the number; only the next one calls EndRun.
void ContinueUI::Countdown() {
  if (!timerRunning_ || popped()) return;
  if (countdown != 0) {
    --countdown;
    SetLabel(countdownText.Get(), std::to_string(countdown));
    PlayViewSound(kBlinkSound);
    return;
  }
  EndRun();
}

void ContinueUI::EndRun() {
  StopTimer();
  const std::string resId = cubeResId;  // this view may be gone before the manager returns
  UIManager::Inst()->PopView();
  ViewServices& services = ViewServices::Main();
  if (services.endGameSession) services.endGameSession(resId, IntVec2{0, 0}, false);
}

void ContinueUI::OnSkipCountdown() {
  PlayViewSound(kClickSound);
  EndRun();
}

// Exactly 200 coins is enough and leaves 0. With 199 the offer stays open, the timer keeps
// running, and the hint appears, along with the coin packs where they are on sale.
void ContinueUI::OnClickCoin() {
  PlayViewSound(kClickSound);
  PlayerData* profile = PlayerData::Inst();
  if (profile->coinCount.val() >= kContinuePrice) {
    StopTimer();
    // Taken from the profile here: the in-game view below only shows the
    // balance, and a bus cleared in between would lose a charge sent there.
    profile->coinCount.set(profile->coinCount.val() - kContinuePrice);
    ViewServices& services = ViewServices::Main();
    if (services.coinsChanged) services.coinsChanged();
    // Copied before PopView, because the view that owns cubeResId may be gone when continueSession
    // needs it.
    const std::string resId = cubeResId;
    UIManager::Inst()->PopView();
    if (services.continueSession) services.continueSession(resId);
    return;
  }
  if (engine::GameObject* hint = notEnoughCoins.Get()) hint->SetActive(true);
  if (CoinPacksOnSale()) {
    if (engine::GameObject* bar = buyCoinsBar.Get()) bar->SetActive(true);
  }
}

void ContinueUI::OnClickVideo() {
  PlayViewSound(kClickSound);
  OnVideoCompletion(true);
}

// An unfinished video changes nothing and leaves the countdown running. A finished one resumes the
// run and then sets showContinueAD on the current session, which EndGameUI::Init reads when the
// run is over.
void ContinueUI::OnVideoCompletion(bool isDone) {
  if (!isDone) return;
  StopTimer();
  ViewServices& services = ViewServices::Main();
  const std::string resId = cubeResId;
  UIManager::Inst()->PopView();
  if (services.continueSession) services.continueSession(resId);
  // The video plays on the end-of-run screen; it pays for this continue.
  if (services.currentSession) {
    if (std::shared_ptr<GameSession> session = services.currentSession()) session->showContinueAD = true;
  }
}

void ContinueUI::OnPurchaseCoins(int index) {
  PlayViewSound(kClickSound);
  ViewServices& services = ViewServices::Main();
  // Leaves before the counter is raised, since no callback would come to lower it again.
  if (!services.buyCoin) return;
  // Counted before buyCoin is called, so that a callback arriving during that call finds the order
  // already registered.
  ++pendingOrders;
  const engine::Ref<ContinueUI> self(this);
  services.buyCoin(index, [self, index](bool success) {
    ContinueUI* view = self.Get();
    // Lowered before the result is checked, so a failed payment also releases the countdown.
    if (view && view->pendingOrders > 0) --view->pendingOrders;
    if (!success) return;
    ViewServices& s = ViewServices::Main();
    const int coins = s.coinPackSize ? s.coinPackSize(index) : 0;
    if (coins <= 0) {
      engine::Log::Warning("[ContinueUI] coin pack " + std::to_string(index) + " is not in the store; nothing granted");
      return;
    }
    // The profile is credited whether or not the offer is still open.
    PlayerData* profile = PlayerData::Inst();
    profile->coinCount.set(profile->coinCount.val() + coins);
    if (s.coinsChanged) s.coinsChanged();
    if (!view || view->popped()) return;
    SetLabel(view->coinText.Get(), std::to_string(profile->coinCount.val()));
    // The hint stays if the pack was too small: 50 coins plus a pack of 100 gives 150, still under
    // 200, while a pack of 200 gives 250 and hides it.
    if (engine::GameObject* hint = view->notEnoughCoins.Get())
      hint->SetActive(profile->coinCount.val() < kContinuePrice);
    view->AnimateGetCoin(CoinShowerSeconds(coins));
  });
}

void ContinueUI::AnimateGetCoin(float secs) {
  showerSeconds = secs;
  engine::RoutineScheduler::Main().Start(CoinShower(secs), routineOwner(), "coin-shower");
}

bool ContinueUI::HandleClick(std::string_view handler, int argument) {
  // Clicks on a closing or not yet interactive view are reported as handled but do nothing, so a
  // second tap after the pop cannot charge the player again.
  if (!interactive() || popped()) return true;
  if (handler == "OnClickCoin") OnClickCoin();
  else if (handler == "OnClickVideo") OnClickVideo();
  else if (handler == "OnSkipCountdown") OnSkipCountdown();
  else if (handler == "OnPurchaseCoins") OnPurchaseCoins(argument);
  else return false;
  return true;
}

}  // namespace dapple
