#include "game/cubes/cube_controller.h"

#include "game/cubes/cube.h"
#include "game/map/map.h"

namespace dapple {

void CubeController::Init(Map* owner, Cube* cube) {
  map = owner;
  SetCubeAsLeader(cube);
}

void CubeController::ClearMove() { hasPendingMove = false; }

void CubeController::SetCubeAsLeader(Cube* cube) { leaderCube = cube; }

void CubeController::DyingScream() {
  // Creatures arrive with their own components; until then the map holds none to kill.
}

}  // namespace dapple
