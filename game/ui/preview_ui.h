// PreviewUI: the hub before a run. It shows the coins, the start button, the
// keys-for-coins offer to seasoned players and, when a reward video is ready,
// a free trial of a cube the player does not own, and the way to the cube shop.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class PreviewUI : public StackableView {
 public:
  static constexpr int kKeysOfferMinGames = 10;  // the offer shows from the 11th counted game
  static constexpr int kKeysPrice = 100;         // coins
  static constexpr int kKeysGiven = 3;
  static constexpr float kTrialChance = 0.5f;
  static constexpr float kTrialModelScale = 100.0f;
  static constexpr int kTrialRuns = 2;
  static inline const std::string kTrialPlacement = "start_try";

  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::GameObject> getKeyBar;
  engine::Ref<engine::GameObject> trialCubeBanner;
  engine::Ref<engine::GameObject> cubeRoot;
  engine::Ref<engine::Text> cubeDesc;
  std::string trialResId;

  void OnStackPush() override;
  void OnAndroidBackButton() override;
  void Update() override;
  bool HandleClick(std::string_view handler, int argument) override;

  void OnClickStart();
  // The cube shop, over the shared backdrop.
  void OnClickSelectCube();
  void OnTrialStart();
  void OnVideoCompletion(bool success);
  void OnClickGetKeys();
  void GooglePlaySignIn() {}
  void OnClickAchievements() {}

 private:
  void OfferTrial();
};

}  // namespace dapple
