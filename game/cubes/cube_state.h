// CubeState: where a cube is in its life. Falling and Dead are final.
#pragma once

#include <cstdint>

namespace dapple {

enum class CubeState : int32_t { Idle = 0, Rolling = 1, Falling = 2, Dead = 3 };

const char* ToString(CubeState state);

}  // namespace dapple
