// Cube: a cube character on the map. This holds what the session spine needs
// (its catalog entry, its map, its last roll direction); the rolling, the
// reactions to cells and the skills build on it.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "game/cubes/cube_spec.h"
#include "game/map/map_dir.h"

namespace dapple {

class Map;

class Cube : public engine::Component {
 public:
  void Init(Map* owner, const CubeSpec& cubeSpec);

  CubeSpec spec;              // the cube's own copy of its catalog entry
  engine::Ref<Map> map;
  MapDir moveDir = MapDir::North;  // the current or last roll direction
};

}  // namespace dapple
