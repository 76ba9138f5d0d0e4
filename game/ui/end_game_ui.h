// EndGameUI: the screen after a run. It records the run, shows the score, the
// best score before the run and the coins, and then offers, one after the
// other, a gift cube for coins (or the progress toward it), free coins, coins
// for a reward video and coin packs. Its buttons start the next run, open the
// settings and share the run.
#pragma once

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class GameSession;

class EndGameUI : public StackableView {
 public:
  static constexpr int kVideoCoins = 20;
  static constexpr int kFreeCoinMax = 20;
  static constexpr int kInterstitialEvery = 6;  // games
  static inline const std::string kVideoPlacement = "video_coin";
  static inline const std::string kContinuePlacement = "continue";
  static inline const std::string kShareText = "Dapple Dash is awesome. Check it out!";
  static inline const std::string kSharePicture = "end_of_run.png";

  engine::Ref<engine::Text> finalScore;
  engine::Ref<engine::Text> highestScore;
  engine::Ref<engine::Text> finalCoin;
  engine::Ref<engine::GameObject> buttonGroup;
  engine::Ref<engine::GameObject> cubeForCoinsBar;
  engine::Ref<engine::GameObject> enoughCoins;
  engine::Ref<engine::GameObject> notEnoughCoins;
  engine::Ref<engine::Text> cubeForCoinsBarText;
  engine::Ref<engine::GameObject> videoForCoinsBar;
  engine::Ref<engine::GameObject> freeCoinsBar;
  engine::Ref<engine::GameObject> rateUsBar;
  engine::Ref<engine::GameObject> purchaseBar;
  engine::Ref<engine::GameObject> promoBar;
  engine::Ref<engine::GameObject> bannerLayout;
  engine::Ref<engine::UiImage> tint;  // the view's full-screen tint

  std::shared_ptr<GameSession> session;
  int extraCoins = 0;
  int freeCoinClick = 0;
  int freeCoinMax = kFreeCoinMax;
  std::string activePromoUrl;
  bool offersShown = false;   // the offer step has run
  float showerSeconds = 0;    // length of the last coin shower started

  // Records the run in the profile and builds the screen.
  void Init(std::shared_ptr<GameSession> runSession);
  void OnAndroidBackButton() override { OnClickPlay(); }
  bool HandleClick(std::string_view handler, int argument) override;

  void OnClickPlay();
  void OnClickConfig();
  void OnClickShare();
  void OnClickLeaderboard() {}
  void OnClickFreeCoins();
  void OnClickVideoForCoins();
  void OnVideoComplete(bool isDone);
  void OnVideoForCoinsCompletion();
  void OnClickGiftForCoins();
  void OnPurchaseCoins(int index);
  void OnClickRateUs();
  void OnClickPromo();

  // Decides and shows the offers (once the score has flown in).
  void ShowOffers();

 private:
  engine::Routine FadeTint();
  void StackShownBars();
  engine::Button* FreeCoinsButton();
};

}  // namespace dapple
