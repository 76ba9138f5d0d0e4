// The named levels the stage catalog is written in: FREQ, creature spawn
// intervals in seconds (smaller means more often), and TileFreq, tile weights.
#pragma once

namespace dapple {

struct FREQ {
  static constexpr float NONE = 0.0f;  // no spawns
  static constexpr float RARE = 3.0f;
  static constexpr float FEW = 1.5f;
  static constexpr float SOME = 1.0f;
  static constexpr float MANY = 0.5f;
  static constexpr float LOTS = 0.25f;
};

struct TileFreq {
  static constexpr float COVER = 1.0f;
  static constexpr float TONS = 0.4f;
  static constexpr float LOTS = 0.2f;
  static constexpr float MANY = 0.1f;
  static constexpr float SOME = 0.05f;
  static constexpr float FEW = 0.02f;
  static constexpr float RARE = 0.005f;
  static constexpr float VERY_RARE = 0.001f;
  static constexpr float NONE = 0.0f;
};

}  // namespace dapple
