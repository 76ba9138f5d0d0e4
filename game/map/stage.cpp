// The stage record and the names of stage events.
#include "game/map/stage.h"

#include <utility>

#include "engine/core/log.h"

namespace dapple {

// Gives stage events their fixed log strings, builds a stage from its settings, and runs the
// stage's stored generator on a block of cells that the caller owns.
const char* ToString(StageEvent event) {
  switch (event) {
    case StageEvent::None: return "None";
    case StageEvent::FrogRain: return "FrogRain";
    case StageEvent::BunnyGiant: return "BunnyGiant";
  }
  return "?";
}

// The four floats in a row convert silently if swapped, so keep the order bee, scorpion, friend
// probability, speed.
Stage::Stage(std::string stageName, int32_t len, float bee, float scorpion, float friendProbability, float speed,
             StageEvent sevent, StageGenFunc gen)
    : name(std::move(stageName)),
      length(len),
      randomEvent(sevent),
      beeInterval_(bee),
      scorpionInterval_(scorpion),
      genFunc_(std::move(gen)),
      friendProb_(friendProbability),
      speedFactor_(speed) {}

void Stage::Generate(CellBlock& cells, IntVec2 size, engine::Random& random) const {
  // Calling an empty std::function would throw std::bad_function_call.
  if (!genFunc_) {
    engine::Log::Error("Stage " + name + " has no generator; its block stays as it is");
    return;
  }
  genFunc_(cells, size, random);
}

}  // namespace dapple
