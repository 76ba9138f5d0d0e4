/*
 * Pins the cube catalogue down by its two ends, one index and a few keys, and shows that editing a
 * copied entry leaves the table alone.
 */
#include <gtest/gtest.h>

#include "game/cubes/cube_spec.h"

using namespace dapple;

TEST(CubeSpec, CatalogOrderAndKeys) {
  const auto& t = CubeSpec::table();
  ASSERT_EQ(t.size(), 18u);
  EXPECT_EQ(t.front().resId, "android");
  EXPECT_EQ(t.back().resId, "beaver");
  EXPECT_EQ(t.front().name, "box_name");
  EXPECT_EQ(t.front().desc, "box_desc");
  EXPECT_EQ(CubeSpec::IndexOf("panzer"), 10);
  EXPECT_EQ(CubeSpec::Find("nobody"), nullptr);
  for (const CubeSpec& s : t) {
    EXPECT_NE(s.skill, CubeSkill::LargePickupRadius) << s.resId;
    EXPECT_FALSE(CubeVoicePath(s.resId).empty()) << s.resId;
  }
  EXPECT_EQ(CubeVoicePath("gou02"), "Sound/Twins");
}

TEST(CubeSpec, ACopyIsIndependentOfTheCatalog) {
  // Find gives a pointer, so copying what it points to keeps the edit local.
  CubeSpec copy(*CubeSpec::Find("cat"));
  copy.skill = CubeSkill::Ghost;
  EXPECT_EQ(CubeSpec::Find("cat")->skill, CubeSkill::Quantum);
}
