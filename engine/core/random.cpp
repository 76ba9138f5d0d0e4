/*
 * Draws uniform floats and integers from a 64-bit Mersenne Twister and picks the instance the game
 * shares. Draws advance the engine, so a seeded run repeats only if the calls come in the same
 * order.
 */
#include "engine/core/random.h"

namespace engine {
namespace {
Random* g_override = nullptr;
}

Random::Random() {
  std::random_device device;
  engine_.seed((static_cast<uint64_t>(device()) << 32) ^ device());
}

Random::Random(uint64_t seed) : engine_(seed) {}

void Random::Seed(uint64_t seed) { engine_.seed(seed); }

float Random::Value() {
  // 24 bits over 2^24 - 1 steps so both 0 and 1 are reachable, as floats exactly.
  const uint64_t bits = engine_() >> 40;
  return static_cast<float>(static_cast<double>(bits) / static_cast<double>((1u << 24) - 1));
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened before subtracting, because the span from INT_MIN to INT_MAX does not fit in an int.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  std::uniform_int_distribution<uint64_t> dist(0, span - 1);
  return static_cast<int>(minInclusive + static_cast<int64_t>(dist(engine_)));
}

float Random::Range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * Value();
}

Random& Random::Global() {
  static Random defaultSource;
  return g_override ? *g_override : defaultSource;
}

// The pointer is not owned: the source must stay alive until another one, or nullptr, is set.
void Random::SetGlobal(Random* source) { g_override = source; }

}  // namespace engine
