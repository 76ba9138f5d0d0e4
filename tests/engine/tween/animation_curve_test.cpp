// Animation curves: Hermite segments through keys, clamped outside them.
#include "engine/tween/animation_curve.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(AnimationCurveTest, ZeroTangentArcRisesToItsPeakAndBack) {
  const float h = 0.4f;
  const AnimationCurve arc = AnimationCurve::WithZeroTangents({{0, 0}, {0.5f, h}, {1, 0}});
  const struct {
    float t, expected;
  } table[] = {
      {0.0f, 0.0f},        {0.125f, h * 0.15625f},  // 3s^2 - 2s^3 at s = 0.25
      {0.25f, h * 0.5f},   {0.5f, h},
      {0.75f, h * 0.5f},   {0.875f, h * 0.15625f},
      {1.0f, 0.0f},
  };
  for (const auto& row : table) EXPECT_NEAR(arc.Evaluate(row.t), row.expected, 1e-6f) << "t=" << row.t;
  // Flat tangents: the peak is a maximum, both halves mirror each other.
  for (float t = 0.0f; t <= 1.0f; t += 0.05f) {
    EXPECT_LE(arc.Evaluate(t), h + 1e-6f);
    EXPECT_NEAR(arc.Evaluate(t), arc.Evaluate(1.0f - t), 1e-5f);
  }
}

TEST(AnimationCurveTest, ClampsOutsideTheKeys) {
  const AnimationCurve curve = AnimationCurve::WithZeroTangents({{0.2f, 3}, {0.8f, 5}});
  EXPECT_EQ(curve.Evaluate(-10.0f), 3.0f);
  EXPECT_EQ(curve.Evaluate(0.0f), 3.0f);
  EXPECT_EQ(curve.Evaluate(0.8f), 5.0f);
  EXPECT_EQ(curve.Evaluate(42.0f), 5.0f);
}

TEST(AnimationCurveTest, TangentsShapeTheSegment) {
  // Tangents equal to the slope make the Hermite segment a straight line.
  const AnimationCurve line = AnimationCurve::Linear(0, 1, 2, 5);
  for (float t : {0.0f, 0.5f, 1.0f, 1.7f, 2.0f}) EXPECT_NEAR(line.Evaluate(t), 1.0f + 2.0f * t, 1e-5f);
  // A steep out tangent bulges the start of the segment above the straight line.
  const AnimationCurve bulge({{0, 0, 0, 4}, {1, 1, 0, 0}});
  EXPECT_GT(bulge.Evaluate(0.25f), 0.25f);
}

TEST(AnimationCurveTest, KeysAreSortedAndEdgeCasesHold) {
  const AnimationCurve unsorted({{1, 10, 0, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(unsorted.keys().front().time, 0.0f);
  EXPECT_NEAR(unsorted.Evaluate(0.5f), 5.0f, 1e-5f);
  EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
  const AnimationCurve single({{0.5f, 7, 0, 0}});
  EXPECT_EQ(single.Evaluate(0.0f), 7.0f);
  EXPECT_EQ(single.Evaluate(1.0f), 7.0f);
  AnimationCurve grown;
  grown.AddKey({1, 2, 0, 0});
  grown.AddKey({0, 0, 0, 0});
  EXPECT_NEAR(grown.Evaluate(0.5f), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace engine
