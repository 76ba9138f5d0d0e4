// Map: what cubes and creatures do to cells. For now only the hook of the
// fall event; cutting, crushing, picking, planting and corpses land here.
#include "game/map/map.h"

namespace dapple {

void Map::OnStartFallingInTile(engine::GameObject* o, IntVec2 pp) {
  // The lotus leaf under a falling cube sinks with it; that comes with the
  // interactions. The falling object itself is not needed.
  (void)o;
  (void)pp;
}

}  // namespace dapple
