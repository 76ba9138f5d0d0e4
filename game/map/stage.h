// Stage: one named block of rows of the endless map, with its generator, its
// creature spawn intervals, its friend-offer chance, roll-speed factor and
// optional special event. The fixed catalog of stages is MapData.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "engine/core/random.h"
#include "game/map/cell.h"
#include "game/map/int_vec2.h"

namespace dapple {

enum class StageEvent : int32_t { None = 0, FrogRain = 1, BunnyGiant = 2 };

// The declared name ("FrogRain"), as logged when an event is skipped.
const char* ToString(StageEvent event);
inline std::ostream& operator<<(std::ostream& out, StageEvent event) { return out << ToString(event); }

// Fills the first size.x columns and size.y rows of a FLOOR-filled block.
using StageGenFunc = std::function<void(CellBlock& cells, IntVec2 size, engine::Random& random)>;

class Stage {
 public:
  Stage(std::string stageName, int32_t len, float bee, float scorpion, float friendProbability, float speed,
        StageEvent sevent, StageGenFunc gen);

  // A new stage with every field copied; the copy runs the same generator.
  Stage Clone() const { return *this; }

  std::string name;
  int32_t length;
  StageEvent randomEvent;

  // Seconds between bee spawns; 0 means none.
  float beeInterval() const { return beeInterval_; }
  // Seconds between snake spawns; 0 means none.
  float scorpionInterval() const { return scorpionInterval_; }
  const StageGenFunc& genFunc() const { return genFunc_; }
  // Chance weight of offering a friend cube when the stage begins.
  float friendProb() const { return friendProb_; }
  float speedFactor() const { return speedFactor_; }

  // Runs the generator on the block; a stage without one logs and leaves the block as it is.
  void Generate(CellBlock& cells, IntVec2 size, engine::Random& random = engine::Random::Global()) const;

 private:
  float beeInterval_;
  float scorpionInterval_;
  StageGenFunc genFunc_;
  float friendProb_;
  float speedFactor_;
};

}  // namespace dapple
