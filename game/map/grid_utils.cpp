// Grid helpers that need the log or the engine maths.
#include "game/map/grid_utils.h"

namespace dapple {

namespace detail {
int PositiveModByZero(int v) {
  engine::Log::Error("PositiveMod of " + std::to_string(v) + " by 0; using 0");
  return 0;
}
}  // namespace detail

IntVec2 RoundToInt(const engine::Vec3& v) {
  return IntVec2(engine::math::RoundToInt(v.x), engine::math::RoundToInt(v.z));
}

}  // namespace dapple
