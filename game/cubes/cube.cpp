#include "game/cubes/cube.h"

#include "game/map/map.h"

namespace dapple {

void Cube::Init(Map* owner, const CubeSpec& cubeSpec) {
  map = owner;
  spec = CubeSpec(cubeSpec);
  moveDir = MapDir::North;
}

}  // namespace dapple
