// Names of the move directions, for logs.
#include "game/map/map_dir.h"

namespace dapple {

const char* ToString(MapDir dir) {
  switch (dir) {
    case MapDir::None: return "None";
    case MapDir::North: return "North";
    case MapDir::South: return "South";
    case MapDir::West: return "West";
    case MapDir::East: return "East";
  }
  return "?";
}

}  // namespace dapple
