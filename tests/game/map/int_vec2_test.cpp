// The cell coordinate, the inclusive rectangle and the move directions.
#include "game/map/int_vec2.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <unordered_map>

#include "game/map/int_rect.h"
#include "game/map/map_dir.h"

namespace dapple {
namespace {

TEST(IntVec2Test, EqualityComparesBothComponents) {
  EXPECT_EQ(IntVec2(1, 2), IntVec2(1, 2));
  EXPECT_NE(IntVec2(1, 2), IntVec2(2, 1));
  EXPECT_TRUE(IntVec2(1, 2).Equals(IntVec2(1, 2)));
  EXPECT_FALSE(IntVec2(1, 2).Equals(IntVec2(1, 3)));
  // A value of another kind is never equal, even with the same numbers.
  EXPECT_FALSE(IntVec2(1, 2).Equals(std::string("1, 2")));
  EXPECT_FALSE(IntVec2(0, 0).Equals(0));
}

TEST(IntVec2Test, ArithmeticWrapsAroundAt32Bits) {
  EXPECT_EQ(IntVec2(1, -2) + IntVec2(3, 5), IntVec2(4, 3));
  EXPECT_EQ(IntVec2(1, -2) - IntVec2(3, 5), IntVec2(-2, -7));
  // Signed overflow is undefined in C++, so a plain int addition would not guarantee this result;
  // the operators have to wrap.
  EXPECT_EQ(IntVec2(INT_MAX, 0) + IntVec2(1, 0), IntVec2(INT_MIN, 0));
  EXPECT_EQ(IntVec2(0, INT_MIN) - IntVec2(0, 1), IntVec2(0, INT_MAX));
  IntVec2 v(5, 5);
  v += IntVec2(1, -1);
  EXPECT_EQ(v, IntVec2(6, 4));
  v -= IntVec2(6, 4);
  EXPECT_EQ(v, IntVec2(0, 0));
}

TEST(IntVec2Test, RectDistanceIsManhattan) {
  // The distances along the axes are added, 3 + 4 = 7, and swapping the two points must not change
  // the sum.
  EXPECT_EQ(IntVec2(0, 0).RectDistance(IntVec2(-3, 4)), 7);
  EXPECT_EQ(IntVec2(-3, 4).RectDistance(IntVec2(0, 0)), 7);
  EXPECT_EQ(IntVec2(2, 2).RectDistance(IntVec2(2, 2)), 0);
  EXPECT_EQ(IntVec2(-5, 10).RectDistance(IntVec2(5, -10)), 30);
}

TEST(IntVec2Test, ToVector3PutsRowOnWorldZ) {
  const engine::Vec3 w = IntVec2(2, 7).ToVector3(0.5f);
  EXPECT_FLOAT_EQ(w.x, 2.0f);
  EXPECT_FLOAT_EQ(w.y, 0.5f);
  EXPECT_FLOAT_EQ(w.z, 7.0f);
}

TEST(IntVec2Test, HashCodeAndTextForm) {
  struct Case {
    IntVec2 v;
    int32_t hash;
    const char* text;
  };
  // The hash is x * 31 + y + 22103, cut to 32 bits. For two INT_MAX the first two terms come to
  // -32 modulo 2^32, so the hash is 22071, the same as for (-1, -1).
  const Case cases[] = {
      {{0, 0}, 22103, "0, 0"},
      {{1, 0}, 22134, "1, 0"},
      {{0, 1}, 22104, "0, 1"},
      {{3, -2}, 3 * 31 - 2 + 22103, "3, -2"},
      {{-1, -1}, -31 - 1 + 22103, "-1, -1"},
      {{INT_MAX, INT_MAX}, static_cast<int32_t>(0x7fffffffu * 31u + 0x7fffffffu + 22103u), "2147483647, 2147483647"},
      {{INT_MIN, 0}, static_cast<int32_t>(0x80000000u * 31u + 22103u), "-2147483648, 0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.GetHashCode(), c.hash) << c.v;
    // Going through uint32_t keeps a negative hash from being sign-extended when size_t is wider:
    // (INT_MIN, 0) has a negative hash code but must give a value below 2^32.
    EXPECT_EQ(std::hash<IntVec2>{}(c.v), static_cast<size_t>(static_cast<uint32_t>(c.hash))) << c.v;
    EXPECT_EQ(c.v.ToString(), c.text);
  }
}

TEST(IntVec2Test, KeysAnUnorderedMap) {
  std::unordered_map<IntVec2, int> table;
  // The range holds keys with equal hashes, such as (0, 19) and (1, -12), both 22122, so reaching
  // 40 * 40 entries also relies on equality telling them apart.
  for (int x = -20; x < 20; ++x)
    for (int y = -20; y < 20; ++y) table[IntVec2(x, y)] = x * 100 + y;
  ASSERT_EQ(table.size(), 1600u);
  EXPECT_EQ(table.at(IntVec2(-7, 13)), -687);
  EXPECT_EQ(table.count(IntVec2(20, 0)), 0u);
}

TEST(IntRectTest, ContainsPointIncludesAllEdges) {
  const IntRect r(IntVec2(-2, 3), IntVec2(4, 8));
  struct Case {
    IntVec2 p;
    bool inside;
  };
  // Both corners belong to the rectangle, so it spans 7 columns and 6 rows. The outside points
  // each miss by one cell: low x, high x, low y, then high y.
  const Case cases[] = {
      {{-2, 3}, true},  {{4, 8}, true},  {{-2, 8}, true},  {{4, 3}, true}, {{1, 5}, true},
      {{-3, 5}, false}, {{5, 5}, false}, {{1, 2}, false}, {{1, 9}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(r.ContainsPoint(c.p), c.inside) << c.p;
}

TEST(IntRectTest, DegenerateRectanglesHoldOneCell) {
  const IntRect one(IntVec2(3, 3), IntVec2(3, 3));
  EXPECT_TRUE(one.ContainsPoint(IntVec2(3, 3)));
  EXPECT_FALSE(one.ContainsPoint(IntVec2(3, 4)));
  // The "nothing shown yet" value still holds the cell (0, 0).
  const IntRect zero;
  // A default rectangle cannot be told apart from a real one that covers just (0, 0).
  EXPECT_EQ(zero, IntRect(IntVec2(0, 0), IntVec2(0, 0)));
  EXPECT_TRUE(zero.ContainsPoint(IntVec2(0, 0)));
  EXPECT_FALSE(zero.ContainsPoint(IntVec2(1, 0)));
  // min above max holds nothing.
  EXPECT_FALSE(IntRect(IntVec2(1, 1), IntVec2(0, 0)).ContainsPoint(IntVec2(0, 0)));
}

TEST(MapDirTest, ValuesStepsAndWorldDirections) {
  struct Case {
    MapDir dir;
    int32_t value;
    IntVec2 step;
    engine::Vec3 world;
    const char* name;
  };
  // The step's y becomes world z, so North is (0, 1) on the map and (0, 0, 1) in the world. The
  // numbers 0 to 4 are pinned, so reordering the directions fails here.
  const Case cases[] = {
      {MapDir::None, 0, {0, 0}, {0, 0, 0}, "None"},     {MapDir::North, 1, {0, 1}, {0, 0, 1}, "North"},
      {MapDir::South, 2, {0, -1}, {0, 0, -1}, "South"}, {MapDir::West, 3, {-1, 0}, {-1, 0, 0}, "West"},
      {MapDir::East, 4, {1, 0}, {1, 0, 0}, "East"},
  };
  static_assert(sizeof(MapDir) == 4);
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int32_t>(c.dir), c.value);
    EXPECT_EQ(StepOf(c.dir), c.step) << c.name;
    EXPECT_EQ(WorldDirectionOf(c.dir), c.world) << c.name;
    EXPECT_STREQ(ToString(c.dir), c.name);
  }
}

}  // namespace
}  // namespace dapple
