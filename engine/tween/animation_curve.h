// AnimationCurve: a value over time drawn as a cubic Hermite spline through
// keys (time, value, in and out tangents). Outside the keys it holds the
// first or last value. The cube's roll arc and other authored motions use it.
#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

struct CurveKey {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving the key
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are kept sorted by time.
  explicit AnimationCurve(std::vector<CurveKey> keys);
  AnimationCurve(std::initializer_list<CurveKey> keys) : AnimationCurve(std::vector<CurveKey>(keys)) {}

  // A curve through (time, value) points with flat (zero) tangents at every key,
  // e.g. {{0, 0}, {0.5f, h}, {1, 0}} is a smooth arc rising to h at the middle.
  struct Point {
    float time;
    float value;
  };
  static AnimationCurve WithZeroTangents(std::initializer_list<Point> points);
  // Straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);

  // 0 for an empty curve; the first/last value before/after the keys.
  float Evaluate(float time) const;

  void AddKey(const CurveKey& key);
  const std::vector<CurveKey>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

 private:
  void Sort();
  std::vector<CurveKey> keys_;
};

}  // namespace engine
