// ContinueUI: the offer to go on after the first death of the whole group.
// It counts down from 8; the player pays 200 coins, takes the video offer
// (the video itself plays when the run is over) or lets the run end. With too
// few coins it offers coin packs where the channel sells them.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class ContinueUI : public StackableView {
 public:
  static constexpr int kContinuePrice = 200;  // coins
  static constexpr int kCountdownStart = 8;
  static constexpr float kTickSeconds = 1.0f;
  // A payment the store never answers must not hold the offer open for good.
  static constexpr float kMaxOrderWaitSeconds = 60.0f;
  static inline const std::string kVideoPlacement = "continue";

  engine::Ref<engine::GameObject> titleBar;
  engine::Ref<engine::GameObject> videoContBar;
  engine::Ref<engine::GameObject> coinContBar;
  engine::Ref<engine::GameObject> counter;
  engine::Ref<engine::GameObject> buyCoinsBar;
  engine::Ref<engine::Text> coinText;
  // Shown beside the coin button when the coins are too few.
  engine::Ref<engine::GameObject> notEnoughCoins;

  int countdown = kCountdownStart;
  engine::Ref<engine::Text> countdownText;
  std::string cubeResId;
  int pendingOrders = 0;
  float showerSeconds = 0;  // length of the last coin shower started

  // Stores the cube to continue with, hides the coin packs and shows the coins.
  void Init(const std::string& resId);
  engine::Routine OnStackPushAnimated() override;
  void OnStackPop() override;
  bool HandleClick(std::string_view handler, int argument) override;

  void OnClickCoin();
  void OnClickVideo();
  void OnVideoCompletion(bool isDone);
  void OnSkipCountdown();
  // One tick: the next number, or the end of the run after 0.
  void Countdown();
  void OnPurchaseCoins(int index);
  void AnimateGetCoin(float secs);

 private:
  engine::Routine CountdownTimer();
  void StopTimer();
  void EndRun();
  engine::RoutineHandle timer_;
  bool timerRunning_ = false;
};

}  // namespace dapple
