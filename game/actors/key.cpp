// Key placement and its idle turn.
#include "game/actors/key.h"

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace dapple {

void Key::Init() {
  if (auto* collider = GetComponentInChildren<engine::Collider>(true)) collider->SetEnabled(true);
}

void Key::Update() {
  // Around its own up axis, whatever the tile's turn.
  transform().Rotate(engine::Vec3(0, kSpinDegreesPerSecond * engine::Time::deltaTime(), 0));
}

}  // namespace dapple
