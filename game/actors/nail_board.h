// NailBoard: the spiked board prop. Its template carries three child looks;
// exactly one of them shows at a time. An upright board flickers between its
// two upright frames twice a second; a crushed one stays flat.
#pragma once

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "game/actors/actor.h"

namespace dapple {

class NailBoard : public Actor {
 public:
  static constexpr float kFrameSeconds = 0.5f;     // between frame swaps
  static constexpr float kMaxFirstDelay = 1.0f;    // boards do not swap in step

  NailBoard() : Actor(ActorType::NailBoard) {}

  engine::Ref<engine::GameObject> upright;      // spikes up
  engine::Ref<engine::GameObject> uprightTall;  // spikes up, tall frame
  engine::Ref<engine::GameObject> crushed;      // flattened board

  // true: the crushed look; false: the upright look. The tall frame is hidden either way.
  void SetCrushed(bool val);
  bool isCrushed() const;
  // One step of the two-frame flicker; nothing while crushed.
  void FrameSwap();

  // Starts the flicker (a board taken from its pool starts it again).
  void OnEnable() override;

 private:
  engine::Routine SwapFrames(float firstDelay);
  engine::RoutineHandle swapping_;
};

}  // namespace dapple
