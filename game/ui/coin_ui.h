// CoinUI: pays out the coins of a watched reward video. A treasure chest drops
// in, shakes, opens wide and spills the coins one by one while a counter runs
// up; then the start button closes the view. The coins reach the profile when
// the pay-out starts, so closing the game mid-animation loses nothing.
#pragma once

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class Chest;

class CoinUI : public StackableView {
 public:
  static constexpr float kDropSeconds = 0.6f;
  static constexpr float kDropHeight = 15.0f;   // model units above the rest position
  static constexpr float kPushBack = 0.15f;     // model units away from the viewer
  static constexpr float kShakeSeconds = 0.5f;
  static constexpr float kCoinInterval = 0.03f;

  engine::Ref<engine::GameObject> chest;        // the child named "chest"
  engine::Ref<engine::GameObject> startButton;  // the child named "Start"
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::GameObject> coinTextNode;

  int paidOut = 0;        // coins shown so far
  bool payoutDone = false;

  void Awake() override;
  void OnStackPush() override;
  void OnStackPop() override;
  bool HandleClick(std::string_view handler, int argument) override;

  // Credits `count` coins and starts their pay-out animation.
  void StartCoins(int count);
  engine::Routine GetCoin(int count);
  void OnClickStart();

 private:
  Chest* chestActor() const;
  engine::Routine LandAfterDrop(int count);
  void OnChestLanded(int count);
  void OnChestShaken(int count);
};

}  // namespace dapple
