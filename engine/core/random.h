// Random: the one uniform source of the game. Unseeded (entropy-seeded) by
// default; tests and --seed make it reproducible. The source in use can be
// swapped so a test injects its own.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
 public:
  Random();                       // seeded from the system's entropy
  explicit Random(uint64_t seed);

  void Seed(uint64_t seed);

  // A value in [0, 1], both ends included.
  float Value();
  // An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // A float in [minInclusive, maxInclusive].
  float Range(float minInclusive, float maxInclusive);

  // The source the game uses. Set() swaps it (tests); nullptr restores the default.
  static Random& Global();
  static void SetGlobal(Random* source);

 private:
  std::mt19937_64 engine_;
};

}  // namespace engine
