// InGameUI: the view on top while a run is played. It shows the score, the
// coins and the keys of the run and turns the run's bus events into them.
// The pause button ends the run for now; the pause dialog, the steering
// buttons and the score effects come with the full HUD.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class EventArgs;
class GameSession;

class InGameUI : public StackableView {
 public:
  std::shared_ptr<GameSession> session;
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> keyText;
  int scoreFactor = 1;

  // Stores the run and refreshes the counters.
  void Init(std::shared_ptr<GameSession> runSession);

  engine::Routine OnStackPushAnimated() override;
  void OnAndroidBackButton() override { OnClickPause(); }
  bool HandleClick(std::string_view handler, int argument) override;

  void UpdateCoin();
  void UpdateScore();
  void UpdateKeyCount();
  // Adds `count` to the profile's coins (negative spends).
  void AddCoin(int count);
  // Adds `count` times the group size to the score.
  void AddScore(int count);
  void SetScoreEffect(int factor) { scoreFactor = factor; }

  void OnClickPause();

 private:
  void Subscribe();
};

}  // namespace dapple
