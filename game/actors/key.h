// Key: the key prop a cube picks up to open chests. It turns slowly on its
// own vertical axis so it catches the eye.
#pragma once

#include "game/actors/actor.h"

namespace dapple {

class Key : public Actor {
 public:
  static constexpr float kSpinDegreesPerSecond = 180.0f;

  Key() : Actor(ActorType::Key) {}

  // A pooled key may come back with its trigger switched off (a picked key has
  // it off while it flies to the counter), so placing one switches it on.
  void Init();
  void Update() override;
};

}  // namespace dapple
