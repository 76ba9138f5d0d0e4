// ShooterFlower placement.
#include "game/actors/shooter_flower.h"

#include "game/map/map.h"

namespace dapple {

void ShooterFlower::Init(Map* owner) { map = owner; }

}  // namespace dapple
