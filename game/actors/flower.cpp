// Flower picking.
#include "game/actors/flower.h"

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace dapple {

void Flower::SetPicked() { engine::Destroy(gameObject()); }

}  // namespace dapple
