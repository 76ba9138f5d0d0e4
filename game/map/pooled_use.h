// PooledUse: a pooled object as it is used now. A tween, routine or list
// that outlives the use (the object went back to its pool, or was even
// handed out again for another cell) must not touch it any more.
#pragma once

#include <cstdint>

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "game/map/prefab_root.h"

namespace dapple {

class PooledUse {
 public:
  PooledUse() = default;
  explicit PooledUse(engine::GameObject* o) : object_(o), root_(o ? o->GetComponent<PrefabRoot>() : nullptr) {
    if (PrefabRoot* root = root_.Get()) serial_ = root->useSerial;
  }
  // The object while this use lasts, else null.
  engine::GameObject* Get() const {
    engine::GameObject* o = object_.Get();
    if (!o || o->destroyRequested()) return nullptr;
    if (PrefabRoot* root = root_.Get(); root && (root->inPool || root->useSerial != serial_)) return nullptr;
    return o;
  }

 private:
  engine::Ref<engine::GameObject> object_;
  engine::Ref<PrefabRoot> root_;
  uint32_t serial_ = 0;
};

}  // namespace dapple
