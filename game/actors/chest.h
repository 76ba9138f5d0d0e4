// Chest: the treasure chest prop. A key opens it for coins; its lid is the
// child object named "top". The coin reward view uses a big chest too.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "game/actors/actor.h"

namespace dapple {

class Chest : public Actor {
 public:
  static constexpr float kLidSeconds = 0.5f;
  static constexpr float kOpenDegrees = -120.0f;     // around the lid's local x axis
  static constexpr float kOpenBigDegrees = -150.0f;
  static constexpr float kCloseDegrees = 90.0f;
  static constexpr const char* kLidName = "top";

  Chest() : Actor(ActorType::Chest) {}

  void Open();
  // Wider than Open, and turned as a rotation rather than through Euler angles.
  void OpenBig();
  void Close();
  // The lid shut at once.
  void ResetTop();

  // The lid object, or null (one warning) when the template has none.
  engine::GameObject* Lid();

 private:
  bool reportedNoLid_ = false;
};

}  // namespace dapple
