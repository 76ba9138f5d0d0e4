// Easing curves: every ease starts at 0 and lands exactly on 1, known
// midpoints match the standard formulas, and names parse both ways.
#include "engine/tween/ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

// Casting the loop counter to Ease covers the whole enum only while the enumerators run from 0 to
// kEaseCount - 1 without gaps. An ease added inside that range is picked up here with no edit.
TEST(EaseTest, EveryEaseStartsAtZeroAndEndsExactlyAtOne) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease ease = static_cast<Ease>(i);
    SCOPED_TRACE(std::string(EaseName(ease)));
    // Exact equality on purpose: the plain InExpo formula 2^(10t - 10) gives about 0.00098 at t =
    // 0, so the ends have to be hit exactly and not merely approached.
    EXPECT_EQ(EvaluateEase(ease, 0.0f), 0.0f);
    EXPECT_EQ(EvaluateEase(ease, 1.0f), 1.0f);
    // Outside [0, 1] the ends hold, so a late frame never overshoots the end value.
    EXPECT_EQ(EvaluateEase(ease, -0.5f), 0.0f);
    EXPECT_EQ(EvaluateEase(ease, 1.5f), 1.0f);
    // Just inside the ends the curve is close to them (no jump at either end;
    // Circ is steepest there, with an infinite slope).
    EXPECT_NEAR(EvaluateEase(ease, 1e-6f), 0.0f, 0.01f);
    // The 0.01 tolerance leaves room for the steep curves: InCirc at 1 - 1e-6 is 1 - sqrt(2e-6),
    // about 0.9986.
    EXPECT_NEAR(EvaluateEase(ease, 1.0f - 1e-6f), 1.0f, 0.01f);
  }
}

struct Midpoint {
  Ease ease;
  float t;
  float expected;
};

TEST(EaseTest, KnownValues) {
  // sin(45°) and cos(45°) share this value, about 0.70711, so OutSine at the middle is s and
  // InSine is 1 - s.
  const float s = std::sqrt(0.5f);
  // Expected values come from the formulas by hand. InOutQuad at 0.25 is 2 * 0.25² = 0.125 and at
  // 0.75 its mirror, 0.875. OutBounce at 0.5 is 7.5625 * (0.5 - 1.5 / 2.75)² + 0.75 = 0.765625,
  // which makes InBounce 0.234375.
  const Midpoint table[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InQuint, 0.5f, 0.03125f},
      {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 1.0f - s},
      {Ease::OutSine, 0.5f, s},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InCirc, 0.5f, 1.0f - std::sqrt(0.75f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::InBack, 0.5f, -0.0876975f},  // dips below 0 before leaving
      {Ease::OutBack, 0.5f, 1.0876975f},  // overshoots 1 before settling
      {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::InElastic, 0.5f, -0.015625f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // first bounce touches the ground
  };
  for (const Midpoint& m : table) {
    // Some eases have two rows, so the trace carries t as well as the name.
    SCOPED_TRACE(std::string(EaseName(m.ease)) + " at " + std::to_string(m.t));
    EXPECT_NEAR(EvaluateEase(m.ease, m.t), m.expected, 1e-5f);
  }
}

TEST(EaseTest, InOutEasesPassTheMiddleAndAreSymmetric) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease ease = static_cast<Ease>(i);
    const std::string name(EaseName(ease));
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test. Plain In and Out eases are skipped.
    if (name.rfind("InOut", 0) != 0) continue;
    SCOPED_TRACE(name);
    EXPECT_NEAR(EvaluateEase(ease, 0.5f), 0.5f, 1e-5f);
    for (float t : {0.1f, 0.2f, 0.35f, 0.45f}) {
      // Point symmetry about (0.5, 0.5): InOutQuad gives 0.08 at 0.2 and 0.92 at 0.8, which sum to
      // 1.
      EXPECT_NEAR(EvaluateEase(ease, t) + EvaluateEase(ease, 1.0f - t), 1.0f, 1e-4f) << "t=" << t;
    }
  }
}

TEST(EaseTest, InIsTheMirrorOfOut) {
  const Ease pairs[][2] = {{Ease::InSine, Ease::OutSine},       {Ease::InQuad, Ease::OutQuad},
                           {Ease::InCubic, Ease::OutCubic},     {Ease::InQuart, Ease::OutQuart},
                           {Ease::InQuint, Ease::OutQuint},     {Ease::InExpo, Ease::OutExpo},
                           {Ease::InCirc, Ease::OutCirc},       {Ease::InBack, Ease::OutBack},
                           {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce}};
  for (const auto& pair : pairs) {
    SCOPED_TRACE(std::string(EaseName(pair[0])));
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) {
      // Turning the Out curve by 180 degrees must give the In curve: InQuad at 0.3 is 0.09,
      // OutQuad at 0.7 is 0.91, and 1 - 0.91 = 0.09.
      EXPECT_NEAR(EvaluateEase(pair[0], t), 1.0f - EvaluateEase(pair[1], 1.0f - t), 1e-4f) << "t=" << t;
    }
  }
}

TEST(EaseTest, NamesRoundTrip) {
  for (int i = 0; i < kEaseCount; ++i) {
    const Ease ease = static_cast<Ease>(i);
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(ParseEase(EaseName(ease), parsed)) << EaseName(ease);
    EXPECT_EQ(parsed, ease);
  }
  // Left without a value, so each parse below is an ASSERT: a failure ends the test before e is
  // read.
  Ease e;
  ASSERT_TRUE(ParseEase("OutBack", e));
  EXPECT_EQ(e, Ease::OutBack);
  ASSERT_TRUE(ParseEase("InOutSine", e));
  EXPECT_EQ(e, Ease::InOutSine);
}

TEST(EaseTest, UnknownNameWarnsOnceAndFallsBack) {
  // InQuad serves as a marker: a failed parse must leave the output argument as it was.
  Ease e = Ease::InQuad;
  EXPECT_FALSE(ParseEase("outback", e));  // names are case-sensitive, as templates write them
  EXPECT_FALSE(ParseEase("", e));
  EXPECT_EQ(e, Ease::InQuad);
  // Capture begins after the two failed parses, so the single warning counted belongs to
  // EaseFromName, which also has to return the given fallback.
  LogCapture log;
  EXPECT_EQ(EaseFromName("Wobble", Ease::OutQuad), Ease::OutQuad);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("Wobble"));
}

}  // namespace
}  // namespace engine
