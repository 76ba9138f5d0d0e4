// Hermite evaluation of AnimationCurve (see animation_curve.h).
#include "engine/tween/animation_curve.h"

#include <algorithm>

namespace engine {

// Holds keys sorted by time and interpolates between the two around a requested time. The
// constructor and AddKey both end in Sort, because Evaluate relies on the order for its end checks
// and its binary search.
AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) { Sort(); }

AnimationCurve AnimationCurve::WithZeroTangents(std::initializer_list<Point> points) {
  std::vector<CurveKey> keys;
  keys.reserve(points.size());
  for (const Point& p : points) keys.push_back({p.time, p.value, 0.0f, 0.0f});
  return AnimationCurve(std::move(keys));
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // With both tangents equal to the slope the cubic reduces to a line. Equal times give slope 0
  // instead of a division by zero.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

void AnimationCurve::AddKey(const CurveKey& key) {
  keys_.push_back(key);
  Sort();
}

// The stable sort keeps keys of equal time in the order given, so an interior pair makes a step:
// the later key's value holds from that time on.
void AnimationCurve::Sort() {
  std::stable_sort(keys_.begin(), keys_.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (time <= keys_.front().time) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;
  // First key strictly after `time`; its predecessor starts the segment.
  auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                               [](float t, const CurveKey& k) { return t < k.time; });
  const CurveKey& a = *(next - 1);
  const CurveKey& b = *next;
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time, so span rescales them to s. Flat keys (0, 0) and (0.5,
  // h) at time 0.25 give s = 0.5, h01 = 0.5 and the result h / 2.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace engine
