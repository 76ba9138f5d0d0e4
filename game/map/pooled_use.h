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
  explicit PooledUse(engine::GameObject* o) : object_(o ? o->id() : engine::ObjectId{}) {
    if (PrefabRoot* root = o ? o->GetComponent<PrefabRoot>() : nullptr) {
      pooled_ = true;
      serial_ = root->useSerial;
    }
  }
  // The object while this use lasts, else null.
  engine::GameObject* Get() const {
    auto* o = static_cast<engine::GameObject*>(engine::Object::Resolve(object_));
    if (!o || o->destroyRequested()) return nullptr;
    if (!pooled_) return o;
    if (PrefabRoot* root = o->GetComponent<PrefabRoot>(); root && (root->inPool || root->useSerial != serial_)) {
      return nullptr;
    }
    return o;
  }

 private:
  // An id and a serial, not pointers: small enough that a callback holding a
  // use needs no heap (a tween's completion, a delayed call).
  engine::ObjectId object_;
  uint32_t serial_ = 0;
  bool pooled_ = false;
};
static_assert(sizeof(PooledUse) <= 16, "a callback holding a use would reach the heap");

}  // namespace dapple
