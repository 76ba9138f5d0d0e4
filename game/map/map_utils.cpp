// Column queries through the physics world's ray test.
#include "game/map/map_utils.h"

#include <algorithm>

namespace dapple {

// One cast per query fills the shared hitCache, and the caller reads the hits back by index before
// the next cast overwrites them.
int MapUtils::CastColumn(const engine::Vec3& pos) {
  return engine::PhysicsWorld::Main().RaycastAll(engine::Vec3(pos.x, kRayStartHeight, pos.z), engine::math::kUp,
                                                 kRayLength, hitCache.data(), cacheSize,
                                                 engine::Layers::kDefaultRaycastMask, engine::QueryTriggers::Collide);
}

int MapUtils::GetNoAlloc(const engine::Vec3& pos, std::span<engine::Ref<engine::GameObject>> outObjs) {
  const int hits = CastColumn(pos);
  // With 9 hits and room for 4, four slots are written but 9 is returned, so callers must bound
  // their reading by their own span.
  const int copied = std::min(hits, static_cast<int>(outObjs.size()));
  for (int i = 0; i < copied; ++i) {
    engine::Collider* collider = hitCache[static_cast<size_t>(i)].collider.Get();
    outObjs[static_cast<size_t>(i)] = collider ? collider->gameObject() : nullptr;
  }
  return hits;
}

}  // namespace dapple
