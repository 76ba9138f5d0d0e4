// The creature tally: counts by kind, and its first count of a kind takes an
// entry made ahead, so counting in the middle of a run needs no heap.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/actors/creature_common.h"

namespace {

using dapple::CreatureTally;

TEST(CreatureTallyTest, NewKindsTakeSpareEntriesAndResetGivesThemBack) {
  CreatureTally tally;
  const size_t spares = tally.spareEntries();
  ASSERT_GT(spares, 3u);
  tally.Spawned("bee");
  tally.Spawned("bee");
  tally.Spawned("shooter_flower");
  tally.Killed("bee");
  tally.CubeDied("collapse");
  EXPECT_EQ(tally.spawned, (CreatureTally::Counts{{"bee", 2}, {"shooter_flower", 1}}));
  EXPECT_EQ(tally.killed, (CreatureTally::Counts{{"bee", 1}}));
  EXPECT_EQ(tally.deaths, (CreatureTally::Counts{{"collapse", 1}}));
  EXPECT_EQ(tally.spareEntries(), spares - 4) << "one entry for each kind first counted";

  // A reused entry starts from nothing: no count or name of its former kind.
  tally.Reset();
  EXPECT_TRUE(tally.spawned.empty());
  EXPECT_TRUE(tally.killed.empty());
  EXPECT_TRUE(tally.deaths.empty());
  EXPECT_EQ(tally.spareEntries(), spares);
  tally.Killed("frog");
  EXPECT_EQ(tally.killed, (CreatureTally::Counts{{"frog", 1}}));

  // Past the spares, new kinds are still counted.
  for (size_t i = 0; i < spares + 5; ++i) tally.Spawned("kind_" + std::to_string(i));
  EXPECT_EQ(tally.spawned.size(), spares + 5);
  EXPECT_EQ(tally.spareEntries(), 0u);
  EXPECT_EQ(tally.spawned.at("kind_0"), 1);
}

}  // namespace
