// InGameUI: the view on top while a run is played. It shows the score, the
// coins and the keys of the run and turns the run's bus events into them,
// multiplies the score by the group's size (with a glow per size and the
// music's pitch), carries the on-screen steering buttons and pauses the game
// in place or through the pause dialog.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class EventArgs;
class GameSession;

class InGameUI : public StackableView {
 public:
  // --- Tuning ----------------------------------------------------------------
  static constexpr float kMusicPitchPerCube = 0.04f;
  static constexpr float kLabelFlyInSeconds = 1.0f;
  static constexpr float kLabelFlyInOffset = 200.0f;  // canvas units above the resting place
  static constexpr float kCoinPunch = 0.3f;
  static constexpr float kCoinPunchSeconds = 0.2f;
  static constexpr float kKeyFlySeconds = 0.3f;
  static constexpr float kKeyFlyDepth = 6.0f;  // world units in front of the camera where the counter "is"

  std::shared_ptr<GameSession> session;
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> keyText;
  engine::Ref<engine::UiImage> cleanPauseIcon;
  engine::Ref<engine::GameObject> leaveButton;
  engine::Ref<engine::GameObject> keyLeft;
  engine::Ref<engine::GameObject> keyRight;
  engine::Ref<engine::GameObject> keyForward;
  // Paths below the view, one per score multiplier level (the template's slots).
  std::vector<std::string> fontEffectPars;
  std::vector<std::string> fontEffectMasks;
  int scoreFactor = 1;
  bool punching = false;
  float oldTimeScale = 1.0f;
  bool paused = false;

  // Stores the run, refreshes the counters, switches the glows off and hides
  // the side buttons when the player turned the on-screen controls off.
  void Init(std::shared_ptr<GameSession> runSession);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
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
  void SetScoreEffect(int factor);
  void SetFontEffectEnabled(int index, bool val);
  bool FontEffectEnabled(int index) const;
  // Flies a picked key to the key counter, then hands it back to its pool.
  engine::Routine MoveKeyToUI(engine::Ref<engine::GameObject> key);

  void OnClickPause();
  void OnClickPauseClean();
  void OnKeyForwardDown();

 private:
  void Subscribe();
  void SetSideButtonsActive(bool active);
  engine::GameObject* FontEffect(int index) const;
  engine::GameObject* FontEffectMask(int index) const;
  engine::Vec3 KeyCounterWorldPoint(const engine::Vec3& fallback) const;

  int pauseListener_ = -1;
};

// SteeringButton: an on-screen steering button that reports both its press
// and its release (a held left or right keeps turning) to the view above it,
// by handler name ("OnLeftDown", "OnLeftUp", ...). Mouse and touch alike.
class SteeringButton : public engine::Component {
 public:
  std::string press;
  std::string release;
  void Start() override;
};

}  // namespace dapple
