// MapUtils: column queries, "what stands on this cell?", answered by one ray
// straight up through the cell. One shared hit array serves every query, so
// spawn checks and the controller's look-ups allocate nothing.
#pragma once

#include <array>
#include <span>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"

namespace dapple {

class MapUtils {
 public:
  static constexpr int cacheSize = 16;
  // The ray starts this far below the ground and is twice as long.
  static constexpr float kRayStartHeight = -5.0f;
  static constexpr float kRayLength = 10.0f;

  static inline std::array<engine::RaycastHit, cacheSize> hitCache{};

  // The objects in the column of pos (its x and z), nearest the ground first,
  // copied into outObjs from index 0 as far as it has room. Returns the number
  // of hits (at most 16); slots beyond what was copied keep their contents.
  static int GetNoAlloc(const engine::Vec3& pos, std::span<engine::Ref<engine::GameObject>> outObjs);

  // The T of the first object in the column that carries one, or null.
  template <class T>
  static T* GetObj(const engine::Vec3& pos) {
    const int n = CastColumn(pos);
    for (int i = 0; i < n; ++i) {
      engine::Collider* collider = hitCache[static_cast<size_t>(i)].collider.Get();
      if (!collider) continue;
      if (T* found = collider->gameObject()->GetComponent<T>()) return found;
    }
    return nullptr;
  }

 private:
  // Fills hitCache; returns the hit count.
  static int CastColumn(const engine::Vec3& pos);
};

}  // namespace dapple
