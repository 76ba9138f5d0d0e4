// StateHash: one number for the game state a replay must reproduce: every
// profile value, the run's score, the leader's cell and the cells of the
// map's visible window. Two runs that agree on it every frame played alike.
#pragma once

#include <cstdint>

namespace engine {
class Scene;
}

namespace dapple {

// Hash of the state in `scene` (the active scene when null); stable across
// window sizes and between headless and windowed runs.
uint64_t StateHash(engine::Scene* scene = nullptr);

}  // namespace dapple
