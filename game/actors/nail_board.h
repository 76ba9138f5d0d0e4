// NailBoard: the spiked board prop. Its template carries three child looks;
// exactly one of them shows at a time.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "game/actors/actor.h"

namespace dapple {

class NailBoard : public Actor {
 public:
  NailBoard() : Actor(ActorType::NailBoard) {}

  engine::Ref<engine::GameObject> upright;      // spikes up
  engine::Ref<engine::GameObject> uprightTall;  // spikes up, tall frame
  engine::Ref<engine::GameObject> crushed;      // flattened board

  // true: the crushed look; false: the upright look. The tall frame is hidden
  // either way (the two-frame swap that shows it lands with the prop behaviour).
  void SetCrushed(bool val);
  bool isCrushed() const;
};

}  // namespace dapple
