/*
 * Checks the engine's core services against fixed expectations: seeded random draws, the frame
 * clock, rotations and rounding, references to destroyed objects, and log capture. No test builds
 * on another's result. The global random source and the clock are shared by the whole process, so
 * the test that swaps the source hands it back, and the clock tests begin with a reset.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

using namespace engine;

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  Random a(42), b(42);
  bool sawMin = false;
  for (int i = 0; i < 20000; ++i) {
    const float v = a.Value();
    // Both generators must make the same kinds of draw in the same order; a draw left out on one
    // side would set the sequences apart.
    ASSERT_EQ(v, b.Value());
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    const int n = a.Range(3, 7);
    ASSERT_EQ(n, b.Range(3, 7));
    ASSERT_GE(n, 3);
    ASSERT_LT(n, 7);
    sawMin |= n == 3;
    const float f = a.Range(-2.0f, 5.0f);
    ASSERT_EQ(f, b.Range(-2.0f, 5.0f));
    ASSERT_GE(f, -2.0f);
    ASSERT_LE(f, 5.0f);
  }
  EXPECT_TRUE(sawMin);
  EXPECT_EQ(a.Range(5, 5), 5);  // empty integer range answers its lower end
}

TEST(Random, GlobalSourceCanBeInjected) {
  Random injected(7), reference(7);
  Random::SetGlobal(&injected);
  EXPECT_EQ(Random::Global().Value(), reference.Value());
  // Must come before the local generator goes out of scope, or the global source would still refer
  // to it.
  Random::SetGlobal(nullptr);
  EXPECT_NE(&Random::Global(), &injected);
}

TEST(Time, ThirtyFramesOfASixtiethMakeHalfASecond) {
  Time::Reset();
  int steps = 0;
  for (int i = 0; i < 30; ++i) steps += Time::BeginFrame(0.016667f);
  EXPECT_GE(Time::time() + Time::kEpsilon, 0.5);
  // 30 frames of 0.016667 s make 0.50001 s, which holds 25 whole steps; BeginFrame returns how
  // many fell due in its frame.
  EXPECT_EQ(steps, 25);  // 0.5 s of 0.02 s physics steps
  EXPECT_EQ(Time::frameCount(), 30u);
}

TEST(Time, ScaleZeroFreezesScaledTimeAndLongFramesAreBounded) {
  Time::Reset();
  Time::SetTimeScale(0);
  EXPECT_EQ(Time::BeginFrame(0.1), 0);
  EXPECT_EQ(Time::time(), 0.0);
  EXPECT_NEAR(Time::unscaledTime(), 0.1, 1e-9);
  Time::SetTimeScale(1);
  // A 5 s hitch does not owe 250 physics steps.
  const int steps = Time::BeginFrame(5.0);
  // The cast rounds down, hence the one extra step.
  EXPECT_LE(steps, static_cast<int>(Time::kMaxFrameStep / Time::kFixedStep) + 1);
  Time::Reset();
}

TEST(Math, EulerAndLookRotationAgree) {
  // A quarter turn about y takes forward to right.
  const Vec3 f = math::Euler(0, 90, 0) * math::kForward;
  EXPECT_NEAR(f.x, 1, 1e-5);
  EXPECT_NEAR(f.z, 0, 1e-5);
  const struct { Vec3 euler; } cases[] = {{{0, 0, 0}}, {{30, 45, 0}}, {{10, 200, 30}}, {{-20, 90, 5}}, {{0, 270, 0}}};
  for (const auto& c : cases) {
    const Quat q = math::Euler(c.euler);
    const Quat back = math::Euler(math::ToEuler(q));
    // Compares the rotations and not the angles, since different Euler triples can describe the
    // same rotation.
    EXPECT_LT(math::Angle(q, back), 0.01f) << c.euler.x << "," << c.euler.y << "," << c.euler.z;
  }
  const Quat look = math::LookRotation(Vec3(-1, 0, 0));
  EXPECT_NEAR(math::ToEuler(look).y, 270, 1e-3);
}

TEST(Math, RoundToIntHalvesToEven) {
  const struct { float in; int out; } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {0.49f, 0}, {0.51f, 1}};
  for (const auto& c : cases) EXPECT_EQ(math::RoundToInt(c.in), c.out) << c.in;
}

TEST(ObjectRef, EmptyAfterDestructionAndSlotReuseIsNotConfused) {
  struct Thing : Object {};
  auto* first = new Thing();
  Ref<Thing> ref(first);
  EXPECT_TRUE(ref);
  delete first;
  EXPECT_FALSE(ref);
  auto* second = new Thing();  // likely reuses the slot
  // Even if the new object sits where the old one was, the old reference must not pick it up.
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  delete second;
}

TEST(Log, CaptureSeesLinesAndLevelFilters) {
  LogCapture capture;
  Log::Warning("careful");
  Log::SetLevel(LogLevel::Error);
  Log::Info("dropped");
  Log::Error("bad");
  EXPECT_TRUE(capture.Contains("careful"));
  EXPECT_FALSE(capture.Contains("dropped"));
  EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
}
