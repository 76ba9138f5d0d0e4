// PositiveMod, the world-to-cell rounding and the block copy.
#include "game/map/grid_utils.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/log.h"
#include "game/map/array_2d.h"
#include "game/map/circular_array_2d.h"

namespace dapple {
namespace {

TEST(PositiveModTest, ResultLiesInZeroToModulus) {
  struct Case {
    int v, m, expected;
  };
  // The expected value is the non-negative remainder: -13 + 2 * 12 is 11. INT_MIN with -1 is a
  // special case because the plain C++ remainder overflows there, yet 0 is required.
  const Case cases[] = {
      {-13, 12, 11}, {24, 12, 0}, {-1, 5, 4},  {10, 5, 0},         {-1, 12, 11},         {0, 7, 0},
      {6, 7, 6},     {-7, 7, 0},  {-240, 240, 0}, {INT_MIN, 12, 4}, {INT_MAX, 12, 7}, {INT_MIN, -1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PositiveMod(c.v, c.m), c.expected) << c.v << " mod " << c.m;
}

TEST(PositiveModTest, ZeroModulusLogsAndYieldsZero) {
  engine::LogCapture log;
  EXPECT_EQ(PositiveMod(5, 0), 0);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("PositiveMod"));
}

TEST(RoundToIntTest, RoundsXAndZHalvesToEven) {
  struct Case {
    engine::Vec3 v;
    IntVec2 cell;
  };
  // The world height is ignored. The halves are exact in float and so true ties: 2.5 gives 2 but
  // 3.5 gives 4, and -2.5 gives -2.
  const Case cases[] = {
      {{0.5f, 7, -1.5f}, {0, -2}}, {{2.49f, 0, 2.51f}, {2, 3}}, {{2.5f, 0, 3.5f}, {2, 4}},
      {{-0.5f, 9, -2.5f}, {0, -2}}, {{-0.51f, 0, 11.0f}, {-1, 11}},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundToInt(c.v), c.cell);
}

// The + 1 keeps every element above 0, so a copied value cannot be mistaken for an untouched
// target element: (0, 0) holds 1 and (2, 1) holds 202.
Array2D<int> Numbered(int w, int h) {
  Array2D<int> a(w, h);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) a(x, y) = 100 * x + y + 1;
  return a;
}

TEST(CopyArray2DTest, CopiesAtTheOffset) {
  const Array2D<int> src = Numbered(3, 2);
  Array2D<int> dst(6, 5);
  engine::LogCapture log;
  CopyArray2D(src, dst, 2, 3);
  EXPECT_EQ(log.Lines().size(), 0u);
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 5; ++y) {
      // The source ends exactly at the target's far edges, which must not log anything.
      const bool inside = x >= 2 && x < 5 && y >= 3 && y < 5;
      EXPECT_EQ(dst(x, y), inside ? src(x - 2, y - 3) : 0) << x << "," << y;
    }
}

TEST(CopyArray2DTest, PartOutsideTheTargetIsSkippedWithOneError) {
  const Array2D<int> src = Numbered(3, 3);
  struct Case {
    int xOffset, yOffset;
  };
  // With offset (-1, -2), target (0, 0) gets source (1, 2), which is 103; with (10, 10) nothing is
  // copied. One call logs once, however many elements it skips.
  for (const Case c : {Case{4, 0}, Case{-1, -2}, Case{0, 3}, Case{10, 10}}) {
    Array2D<int> dst(5, 4);
    engine::LogCapture log;
    CopyArray2D(src, dst, c.xOffset, c.yOffset);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 4; ++y) {
        const int i = x - c.xOffset, j = y - c.yOffset;
        const bool fromSrc = i >= 0 && i < 3 && j >= 0 && j < 3;
        EXPECT_EQ(dst(x, y), fromSrc ? src(i, j) : 0) << x << "," << y;
      }
  }
}

TEST(CopyArray2DTest, CopiesIntoACircularGridWithoutWrapping) {
  const Array2D<int> src = Numbered(2, 2);
  CircularArray2D<int> dst(4, 4);
  CopyArray2D(src, dst, 2, 2);
  EXPECT_EQ(dst(3, 3), src(1, 1));
  // Reading still wraps, so this is the element at (3, 3) again.
  EXPECT_EQ(dst(-1, -1), src(1, 1));
  EXPECT_EQ(dst(0, 0), 0);
}

}  // namespace
}  // namespace dapple
