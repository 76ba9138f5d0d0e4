// Key placement.
#include "game/actors/key.h"

#include "engine/physics/collider.h"
#include "engine/scene/game_object.h"

namespace dapple {

void Key::Init() {
  if (auto* collider = GetComponentInChildren<engine::Collider>(true)) collider->SetEnabled(true);
}

}  // namespace dapple
