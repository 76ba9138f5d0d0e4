// KeyProb: one entry of a weighted table, and the two operations on such
// tables: turning weights into cumulative shares, and picking a key for a draw.
#pragma once

#include <limits>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace dapple {

template <class T>
struct KeyProb {
  T key{};
  // Before ToAdditive: the entry's weight (any scale). After: the cumulative share in [0, 1].
  float prob = 0;

  KeyProb() = default;
  KeyProb(T k, float v) : key(std::move(k)), prob(v) {}

  // Turns weights into cumulative shares in place and returns the same list.
  // Apply once per table: a second pass changes the shares. The last share
  // of a table with positive total is exactly 1.
  static std::vector<KeyProb>& ToAdditive(std::vector<KeyProb>& probList) {
    float sum = 0;
    for (KeyProb& entry : probList) {
      sum = sum + entry.prob;
      entry.prob = sum;
    }
    if (!(sum > 0)) {
      // No valid shares (0/0). Every share becomes NaN, which no draw is at
      // or below, so each pick yields the empty key; no division is made.
      if (!probList.empty()) engine::Log::Warning("KeyProb table has no positive total weight; it picks nothing");
      for (KeyProb& entry : probList) entry.prob = std::numeric_limits<float>::quiet_NaN();
      return probList;
    }
    for (KeyProb& entry : probList) entry.prob = entry.prob / sum;
    return probList;
  }

  // The key of the first entry whose cumulative share is at least val
  // (val in [0, 1]); T's empty value when none is.
  static T FetchKeyByProb(const std::vector<KeyProb>& table, float val) {
    for (const KeyProb& entry : table) {
      if (val <= entry.prob) return entry.key;
    }
    return T{};
  }
};

}  // namespace dapple
