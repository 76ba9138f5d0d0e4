/*
 * Records a finished run, then reveals its result in stages: Init writes the labels and starts the
 * score animation, whose end calls ShowOffers, whose banner animation in turn reveals the buttons.
 * PlayerData holds the coins and counters that both the offers and the click handlers read and
 * change. Store and video results arrive in callbacks that can outlive the screen, so these hold a
 * Ref to the view, check it before touching the screen, and credit the profile even when the view
 * has closed. Platform features go through optional ViewServices functions, each tested before it
 * is called.
 */
#include "game/ui/end_game_ui.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/platform/app_services.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/core/global.h"
#include "game/cubes/cube_spec.h"
#include "game/data/player_data.h"
#include "game/presentation/anim_lib.h"
#include "game/session/game_session.h"
#include "game/ui/coin_shower.h"
#include "game/ui/coin_ui.h"
#include "game/ui/gift_ui.h"
#include "game/ui/loading_ui.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_button.h"
#include "game/ui/view_services.h"

namespace dapple {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& o, bool active) {
  if (engine::GameObject* g = o.Get()) g->SetActive(active);
}
void SetPanelLabel(const engine::Ref<engine::GameObject>& panel, const std::string& text) {
  if (engine::GameObject* g = panel.Get())
    if (auto* label = g->GetComponentInChildren<engine::Text>(true)) StackableView::SetLabel(label, text);
}
// An unset hasTag service counts as the tag being absent, so the coin pack offers stay available
// in that case.
bool HasTag(const char* tag) {
  ViewServices& s = ViewServices::Main();
  return s.hasTag && s.hasTag(tag);
}
// Without the service no video counts as ready, which hides the video offer and skips the video
// owed for a continue.
bool VideoReady(const std::string& placement) {
  ViewServices& s = ViewServices::Main();
  return s.isRewardVideoReady && s.isRewardVideoReady(placement);
}

}  // namespace

// Must run before ShowOffers matters: it hides every offer bar, and ShowOffers then turns on only
// those that apply. A null session is accepted; it records nothing, shows score 0 and takes the
// best score from the profile.
void EndGameUI::Init(std::shared_ptr<GameSession> runSession) {
  session = std::move(runSession);
  PlayerData* profile = PlayerData::Inst();
  ViewServices& services = ViewServices::Main();
  // The continue through the video offer is paid for here; it grants nothing more.
  if (session && session->showContinueAD && VideoReady(kContinuePlacement)) {
    if (services.showRewardVideo) services.showRewardVideo(kContinuePlacement, nullptr);
    profile->setAdScore(0);
  }
  for (auto* bar : {&cubeForCoinsBar, &videoForCoinsBar, &freeCoinsBar, &rateUsBar, &purchaseBar, &promoBar})
    SetActive(*bar, false);
  if (session) {
    // The run is recorded before the labels are filled, so the coin label reads the balance after
    // recording. The best score comes from prevHighestScore, so a new record does not replace the
    // older score shown beside it.
    profile->AddSessionResult(*session);
  } else {
    engine::Log::Warning("[EndGameUI] Init without a session; nothing recorded");
  }
  const int score = session ? session->score : 0;
  const int best = session ? session->prevHighestScore : profile->highestScore.val();
  engine::Localization& l10n = engine::Localization::Main();
  SetLabel(highestScore.Get(), l10n.Format("top_score", best));
  SetLabel(finalScore.Get(), std::to_string(score));
  SetLabel(finalCoin.Get(), std::to_string(profile->coinCount.val()));
  SetActive(bannerLayout, false);
  SetActive(buttonGroup, false);
  if (engine::Text* top = highestScore.Get()) AnimLib::FlyIn(top->gameObject(), 0.6f, {0, 300}, nullptr, engine::Ease::Linear);
  const engine::Ref<EndGameUI> self(this);
  // The animation may finish after the view is gone, so the callback holds a Ref and looks the
  // view up again instead of capturing a raw pointer.
  auto offers = [self] {
    if (EndGameUI* view = self.Get()) view->ShowOffers();
  };
  // ShowOffers depends on the score's fly-in to start it. Without a score label there is no
  // animation to wait for, so it is called directly; otherwise the offers and buttons would stay
  // hidden.
  if (engine::Text* label = finalScore.Get()) AnimLib::FlyIn(label->gameObject(), 0.4f, {0, 300}, offers, engine::Ease::Linear);
  else ShowOffers();
  engine::RoutineScheduler::Main().Start(FadeTint(), routineOwner(), "end-tint");
}

engine::Routine EndGameUI::FadeTint() {
  engine::UiImage* image = tint.Get();
  if (!image) co_return;
  const engine::Color from = image->color;
  // Fades to black at an opacity of 91/255, about 0.36, so the scene behind stays visible.
  const engine::Color to(0, 0, 0, 91.0f / 255.0f);
  constexpr float kSeconds = 0.6f;
  for (float t = 0; t < kSeconds;) {
    co_await engine::NextFrame();
    t += engine::Time::deltaTime();
    // Clamped to 1 so that the last frame lands exactly on the target colour. At t = 0.3 of 0.6
    // seconds k is 0.5, halfway; a late frame at t = 0.65 still gives 1.
    const float k = std::min(1.0f, t / kSeconds);
    // The image is fetched again after each wait, because it may have been destroyed between
    // frames.
    if (engine::UiImage* i = tint.Get())
      i->color = engine::Color(from.r + (to.r - from.r) * k, from.g + (to.g - from.g) * k, from.b + (to.b - from.b) * k,
                               from.a + (to.a - from.a) * k);
  }
}

// Runs at most once per view: offersShown blocks a second call, and a view already popped is left
// alone. All amounts are read from the profile at this moment, after Init has recorded the run.
void EndGameUI::ShowOffers() {
  if (offersShown || popped()) return;
  offersShown = true;
  PlayerData* profile = PlayerData::Inst();
  engine::Localization& l10n = engine::Localization::Main();
  const int owned = profile->ownedCount();
  const int total = static_cast<int>(CubeSpec::table().size());
  const int coins = profile->coinCount.val();
  const int price = profile->freeCubePrice();

  bool cubeBar = false;
  // The cube offer exists only while the profile owns fewer cubes than the table lists.
  if (owned < total) {
    cubeBar = true;
    SetActive(cubeForCoinsBar, true);
    if (coins < price) {
      SetActive(enoughCoins, false);
      SetActive(notEnoughCoins, true);
      if (engine::GameObject* panel = notEnoughCoins.Get()) {
        // Shows progress toward the price. With 150 coins and a price of 200 the label reads
        // 150/200 and the fill is 0.75. The price check avoids dividing by zero, and the clamp
        // keeps the fill between 0 and 1.
        if (auto* label = panel->GetComponentInChildren<engine::Text>(true))
          SetLabel(label, std::to_string(coins) + "/" + std::to_string(price));
        if (engine::GameObject* fill = panel->Find("Fill"))
          if (auto* image = fill->GetComponentInChildren<engine::UiImage>(true))
            image->fillAmount = price > 0 ? std::clamp(static_cast<float>(coins) / static_cast<float>(price), 0.0f, 1.0f) : 1.0f;
      }
      SetLabel(cubeForCoinsBarText.Get(), l10n.Get("coins_to_next_cube"));
      // With too few coins the bar sells the first coin pack instead.
      if (!HasTag("PaidDownload")) {
        if (engine::GameObject* bar = cubeForCoinsBar.Get())
          if (auto* button = bar->GetComponentInChildren<ViewButton>(true)) {
            // Retargets the bar's button, so HandleClick passes the tap to OnPurchaseCoins(0).
            // When the coins suffice, the button keeps the handler it was authored with.
            button->handler = "OnPurchaseCoins";
            button->argument = 0;
          }
      }
    } else {
      SetActive(enoughCoins, true);
      SetActive(notEnoughCoins, false);
      SetLabel(cubeForCoinsBarText.Get(), l10n.Format("cube_for_coins", price));
    }
  } else {
    SetActive(cubeForCoinsBar, false);
    SetActive(enoughCoins, false);
    SetActive(notEnoughCoins, false);
  }

  bool freeBar = false;
  // True once in seven counted games: 2 + 5 = 7 and 9 + 5 = 14 divide evenly, so the bar shows at
  // counts 2, 9, 16 and so on.
  if ((profile->effectiveGameCount.val() + 5) % 7 == 0) {
    freeBar = true;
    SetActive(freeCoinsBar, true);
    SetPanelLabel(freeCoinsBar, l10n.Get("get_free_coins"));
  }
  // The video bar is left out when both the cube bar and the free coin bar are shown. extraCoins
  // is set only here, so the reward handlers depend on this branch having run.
  if (!(cubeBar && freeBar) && VideoReady(kVideoPlacement)) {
    SetActive(videoForCoinsBar, true);
    extraCoins = kVideoCoins;
    SetPanelLabel(videoForCoinsBar, l10n.Format("get_extra_coins", extraCoins));
  }
  if (Global::allowCoinPurchase && !HasTag("PaidDownload")) SetActive(purchaseBar, true);

  // Placed only after every bar has been switched on or off, since hidden bars take up no room.
  // The banner is revealed afterwards, with its bars already in position.
  StackShownBars();
  SetActive(bannerLayout, true);
  const engine::Ref<EndGameUI> self(this);
  AnimLib::FlyIn(bannerLayout.Get(), 0.4f, {-600, 0}, [self] {
    // The player may leave while the banner is still moving, so the view is checked again before
    // its buttons are shown.
    EndGameUI* view = self.Get();
    if (!view || view->popped()) return;
    SetActive(view->buttonGroup, true);
    AnimLib::FlyIn(view->buttonGroup.Get(), 0.6f, {0, -200}, nullptr, engine::Ease::Linear);
  }, engine::Ease::Linear);
}

void EndGameUI::StackShownBars() {
  // The offers shown stand one under the other from the top of the banner area.
  constexpr float kGap = 24.0f;
  float top = 0;
  // The order of this list is the order on screen, from top to bottom.
  for (auto* bar : {&cubeForCoinsBar, &freeCoinsBar, &videoForCoinsBar, &purchaseBar, &rateUsBar, &promoBar}) {
    engine::GameObject* o = bar->Get();
    if (!o || !o->activeSelf()) continue;
    auto* rect = o->GetComponent<engine::RectTransform>();
    if (!rect) continue;
    const float height = rect->sizeDelta.y;
    // The pivot is taken into account so that the bar's top edge sits at -top. With two bars 100
    // high and pivot 0.5, the first goes to -50, top becomes 124, and the second goes to -174.
    rect->anchoredPosition.y = -(top + height * rect->pivot.y);
    top += height + kGap;
  }
}

// Counts the play in adScore and may show an interstitial, then pushes LoadingUI in every case. If
// an ad is ready and due, it is shown and the score returns to 0; if ready but not due, the added
// point stays. If none is ready, one is requested for later.
void EndGameUI::OnClickPlay() {
  PlayerData* profile = PlayerData::Inst();
  ViewServices& services = ViewServices::Main();
  profile->setAdScore(profile->adScore() + 1);
  const bool sixth = profile->gameCount.val() % kInterstitialEvery == 0;
  if (services.isInterstitialReady && services.isInterstitialReady()) {
    if (sixth) {
      if (services.showInterstitial) services.showInterstitial();
      profile->setAdScore(0);
    }
  } else {
    // Takes back the point added above when an ad was due but could not be shown: a score of 3
    // goes to 4 and returns to 3.
    if (sixth) profile->setAdScore(profile->adScore() - 1);
    if (services.loadInterstitial) services.loadInterstitial();
  }
  UIManager::Inst()->PushView<LoadingUI>(UIPushFlags::NONE);
}

void EndGameUI::OnClickConfig() {
  ViewServices& services = ViewServices::Main();
  if (services.openSettings) services.openSettings();
}

void EndGameUI::OnClickShare() {
  // The picture is the screen as the player sees it, kept in the game's own folder.
  const std::string picture = (engine::AppServices::Main().PersistentDataPath() / kSharePicture).string();
  const bool captured = engine::Renderer::Main().CaptureScreenshot(picture);
  ViewServices& services = ViewServices::Main();
  // A failed capture does not stop the share; the text goes out with an empty picture path.
  if (services.share) services.share(kShareText, captured ? picture : std::string(), "");
}

engine::Button* EndGameUI::FreeCoinsButton() {
  engine::GameObject* bar = freeCoinsBar.Get();
  return bar ? bar->GetComponentInChildren<engine::Button>(true) : nullptr;
}

// Each tap adds one coin, up to freeCoinMax taps for this view. The coin is credited before the
// animation is created, so it counts even when there is no main camera.
void EndGameUI::OnClickFreeCoins() {
  if (freeCoinClick >= freeCoinMax) return;
  PlayViewSound(kClickSound);
  ++freeCoinClick;
  PlayerData* profile = PlayerData::Inst();
  profile->coinCount.set(profile->coinCount.val() + 1);
  SetLabel(finalCoin.Get(), std::to_string(profile->coinCount.val()));
  if (engine::Camera* camera = engine::Renderer::Main().MainCamera()) {
    engine::Random& random = engine::Random::Global();
    const engine::Transform& t = camera->transform();
    const float r = static_cast<float>(random.Range(-2, 2));  // whole numbers -2 to 1
    const float u = static_cast<float>(random.Range(-1, 1));  // -1 or 0
    // Spawned four units in front of the camera, shifted sideways by r and vertically by u so that
    // repeated taps do not all start from one point.
    AnimLib::CreateCoin(t.position() + t.forward() * 4.0f + t.right() * r + t.up() * u, {0, 180}, {3, 4});
  }
  PlayViewSound(kPickupSound);
  // The tap that reaches the limit also disables the button; the check at the top of the method
  // holds the limit even if no button is found.
  if (freeCoinClick >= freeCoinMax)
    if (engine::Button* button = FreeCoinsButton()) button->interactable = false;
}

void EndGameUI::OnClickVideoForCoins() {
  PlayViewSound(kClickSound);
  // Hidden before the readiness check, so one tap uses up the offer even if the video is no longer
  // ready.
  SetActive(videoForCoinsBar, false);
  if (!VideoReady(kVideoPlacement)) return;
  ViewServices& services = ViewServices::Main();
  const engine::Ref<EndGameUI> self(this);
  // Copied by value because the callback may need the amount after the view is gone.
  const int coins = extraCoins;
  if (services.showRewardVideo)
    services.showRewardVideo(kVideoPlacement, [self, coins](bool isDone) {
      EndGameUI* view = self.Get();
      // Exactly one branch handles a finished video: an open view goes through OnVideoComplete to
      // the coin screen, and a closed one is credited here directly. An unfinished video grants
      // nothing either way.
      if (view && !view->popped()) {
        view->OnVideoComplete(isDone);
      } else if (isDone) {
        // The screen closed before the video ended: the reward still reaches the profile.
        PlayerData* profile = PlayerData::Inst();
        profile->coinCount.set(profile->coinCount.val() + coins);
      }
    });
  // Reset as soon as the video has been requested, without waiting for its result.
  PlayerData::Inst()->setAdScore(0);
}

void EndGameUI::OnVideoComplete(bool isDone) {
  if (isDone) OnVideoForCoinsCompletion();
}

void EndGameUI::OnVideoForCoinsCompletion() {
  UIManager* ui = UIManager::Inst();
  ui->ShowBackground();
  // Shows the balance with the reward already added, for example 130 + 20 = 150. This method does
  // not write the profile; it hands the amount to CoinUI through StartCoins.
  SetLabel(finalCoin.Get(), std::to_string(PlayerData::Inst()->coinCount.val() + extraCoins));
  if (CoinUI* coins = ui->PushView<CoinUI>(UIPushFlags::NONE)) coins->StartCoins(extraCoins);
}

void EndGameUI::OnClickGiftForCoins() {
  PlayerData* profile = PlayerData::Inst();
  // Read once, before either counter changes, so the amount checked is the amount charged. The
  // balance is checked again here because it may have changed since the offer was drawn.
  const int price = profile->freeCubePrice();
  if (profile->coinCount.val() < price) return;
  PlayViewSound(kClickSound);
  // Paid before the gift is granted: a stop in between can never hand out a free cube.
  profile->coinCount.set(profile->coinCount.val() - price);
  profile->freeCubeCount.set(profile->freeCubeCount.val() + 1);
  ViewServices& services = ViewServices::Main();
  if (services.cleanUpGameState) services.cleanUpGameState();
  UIManager* ui = UIManager::Inst();
  ui->ShowBackground();
  ui->PushView<GiftUI>(UIPushFlags::NONE);
}

void EndGameUI::OnPurchaseCoins(int index) {
  PlayViewSound(kClickSound);
  engine::Log::Info("start purchase coin");
  ViewServices& services = ViewServices::Main();
  if (!services.buyCoin) return;
  const engine::Ref<EndGameUI> self(this);
  // Nothing is granted for a failed order or for a pack whose size comes back as 0. A successful
  // one credits the profile first, and only then, if the view is still open, updates the label and
  // starts the shower.
  services.buyCoin(index, [self, index](bool success) {
    if (!success) return;
    ViewServices& s = ViewServices::Main();
    const int coins = s.coinPackSize ? s.coinPackSize(index) : 0;
    if (coins <= 0) {
      engine::Log::Warning("[EndGameUI] coin pack " + std::to_string(index) + " is not in the store; nothing granted");
      return;
    }
    engine::Log::Info("give out coins: " + std::to_string(coins));
    PlayerData* profile = PlayerData::Inst();
    profile->coinCount.set(profile->coinCount.val() + coins);
    EndGameUI* view = self.Get();
    if (!view || view->popped()) return;
    SetLabel(view->finalCoin.Get(), std::to_string(profile->coinCount.val()));
    // Stored on the view so that the same duration is kept in showerSeconds and passed to the
    // shower routine.
    view->showerSeconds = CoinShowerSeconds(coins);
    engine::RoutineScheduler::Main().Start(CoinShower(view->showerSeconds), view->routineOwner(), "coin-shower");
  });
}

void EndGameUI::OnClickRateUs() {
  PlayViewSound(kClickSound);
  PlayerData::Inst()->rated.set(1);
}

void EndGameUI::OnClickPromo() {
  if (!activePromoUrl.empty()) engine::AppServices::Main().OpenURL(activePromoUrl);
}

bool EndGameUI::HandleClick(std::string_view handler, int argument) {
  // While the view is closing or not yet interactive, clicks are swallowed by returning true, so a
  // double tap cannot push two loading screens or pay for two gifts.
  if (!interactive() || popped()) return true;
  if (handler == "OnClickPlay") OnClickPlay();
  else if (handler == "OnClickConfig") OnClickConfig();
  else if (handler == "OnClickShare") OnClickShare();
  else if (handler == "OnClickLeaderboard") OnClickLeaderboard();
  else if (handler == "OnClickFreeCoins") OnClickFreeCoins();
  else if (handler == "OnClickVideoForCoins") OnClickVideoForCoins();
  else if (handler == "OnClickGiftForCoins") OnClickGiftForCoins();
  else if (handler == "OnPurchaseCoins") OnPurchaseCoins(argument);
  else if (handler == "OnClickRateUs") OnClickRateUs();
  else if (handler == "OnClickPromo") OnClickPromo();
  else return false;
  return true;
}

}  // namespace dapple
