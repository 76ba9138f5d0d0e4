// PrefabRoot: marks the root of an object that came from a pool (poolKey names
// the pool) or was made for a tile from the resource loader (no poolKey).
// MapPoolManager::PoolDestroy returns the first kind and destroys the second.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/interned_name.h"

#include "engine/scene/component.h"

namespace dapple {

class PrefabRoot : public engine::Component {
 public:
  // Interned: handing out an object of a pool whose name is longer than a
  // short string (an effect's path) then copies no characters.
  engine::InternedName poolKey;

  // Bumped each time a pool hands the object out, so a routine that holds the
  // object from an earlier use can tell it has been recycled and reused since.
  uint32_t useSerial = 0;
  // True while the object waits in its pool; guards against returning it twice.
  bool inPool = false;
  // True while the pool counts the object as out on the map. An object
  // destroyed while out (a killed creature, a cut tree) gives its place back
  // here, or the pool would count it lent for the rest of the game.
  bool countedLent = false;

  void OnDestroy() override;
};

}  // namespace dapple
