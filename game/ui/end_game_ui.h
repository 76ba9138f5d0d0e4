// EndGameUI: the screen after a run. It records the run in the profile, shows
// the score, the best score before the run and the coins, and starts the next
// run. The offers (gift cube, free coins, videos, coin packs) come with the
// full screen.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class GameSession;

class EndGameUI : public StackableView {
 public:
  std::shared_ptr<GameSession> session;
  engine::Ref<engine::Text> finalScore;
  engine::Ref<engine::Text> highestScore;
  engine::Ref<engine::Text> finalCoin;

  // Records the run in the profile and fills the labels.
  void Init(std::shared_ptr<GameSession> runSession);
  void OnAndroidBackButton() override { OnClickPlay(); }
  bool HandleClick(std::string_view handler, int argument) override;

  // Pushes LoadingUI; this view and the in-game view stay below until the next start.
  void OnClickPlay();
  void OnClickLeaderboard() {}
};

}  // namespace dapple
