// GiftUI: hands out a gift cube bought with coins on the end-of-run screen.
// The cube is granted (owned and active) as soon as the view is pushed; a gift
// box spins, faster with every tap, and opens on the fifth, after which the
// new cube is presented on the share card. Leaving starts the next run.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/render/particle_system.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class GiftUI : public StackableView {
 public:
  static constexpr float kStartAngular = 30.0f;   // degrees per second
  static constexpr float kAngularPerTap = 60.0f;
  static constexpr float kMaxAngular = 720.0f;
  static constexpr int kTapsToOpen = 5;
  static constexpr float kShareDelaySeconds = 0.1f;
  static constexpr float kLidSeconds = 0.6f;
  static constexpr float kShownCubeLift = 0.35f;  // model units: the cube stands where the box's middle was
  static constexpr const char* kLidName = "lid";  // the box's child that flies off when it opens

  engine::Ref<engine::GameObject> giftBox;
  engine::Ref<engine::GameObject> playButton;
  engine::Ref<engine::ParticleSystem> openPars;
  engine::Ref<engine::GameObject> hand;
  // Shown once the box is open: the cube won, and the way on when no share card opens.
  engine::Ref<engine::Text> giftName;
  engine::Ref<engine::GameObject> startButton;

  float angular = kStartAngular;
  int clickCount = 0;
  std::string giftCubeResId;
  bool opened = false;
  engine::Ref<engine::GameObject> shownCube;  // the cube won, shown when no share card opens

  void OnStackPush() override;
  engine::Routine OnStackPushAnimated() override;
  engine::Routine OnStackPopAnimated() override;
  void Update() override;
  bool HandleClick(std::string_view handler, int argument) override;

  // One tap on the box.
  void OnTap();
  void PromptShare();
  void OnClickStart();

 private:
  void ThrowLid(engine::GameObject& box);
  void ShowGiftCube();
};

}  // namespace dapple
