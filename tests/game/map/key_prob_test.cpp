// Weighted tables: cumulative shares and picks, exact and over a seeded source.
#include "game/map/key_prob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/map/tile_type.h"

namespace dapple {
namespace {

using TileProb = KeyProb<TileType>;
using T = TileType;

// The weights add up to 1.105, which gives the cumulative shares 1 / 1.105 = 0.9050, 1.1 / 1.105 =
// 0.9955 and 1 that the tests using this table rely on.
std::vector<TileProb> FloorTreeFlower() {
  return {{T::FLOOR, 1.0f}, {T::TREE, 0.1f}, {T::FLOWER, 0.005f}};
}

TEST(KeyProbTest, ToAdditiveTurnsWeightsIntoCumulativeSharesInPlace) {
  std::vector<TileProb> table = FloorTreeFlower();
  std::vector<TileProb>& result = TileProb::ToAdditive(table);
  EXPECT_EQ(&result, &table);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].key, T::FLOOR);
  EXPECT_NEAR(table[0].prob, 0.9050, 1e-4);
  EXPECT_NEAR(table[1].prob, 0.9955, 1e-4);
  // A draw of 1.0 is valid, so a last share rounded to just below 1 would leave that draw without
  // a key.
  EXPECT_EQ(table[2].prob, 1.0f);  // exactly
}

TEST(KeyProbTest, LastShareIsExactlyOneOnAnyScale) {
  // The totals run from 0.003 to 11.405, with one single-entry table and one with zeros in the
  // middle.
  const std::vector<std::vector<float>> weightSets = {
      {1, 0.4f, 0.005f, 10}, {0.001f, 0.001f, 0.001f}, {0.2f, 0.2f, 0.05f}, {3}, {0.1f, 0, 0, 1}};
  for (const auto& weights : weightSets) {
    std::vector<TileProb> table;
    for (float w : weights) table.emplace_back(T::FLOOR, w);
    TileProb::ToAdditive(table);
    EXPECT_EQ(table.back().prob, 1.0f);
    // Equal neighbours are allowed because a zero weight adds nothing: {0.1, 0, 0, 1} becomes
    // 0.0909, 0.0909, 0.0909, 1.
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LE(table[i - 1].prob, table[i].prob);
  }
}

TEST(KeyProbTest, FetchKeyByProbTakesTheFirstShareAtOrAboveTheDraw) {
  std::vector<TileProb> table = FloorTreeFlower();
  TileProb::ToAdditive(table);
  struct Case {
    float draw;
    TileType key;
  };
  // The draw equal to table[0].prob pins the bound as inclusive. 0.95 lies between 0.9050 and
  // 0.9955, and 0.999 lies above both, so only the last share covers it.
  const Case cases[] = {
      {0.0f, T::FLOOR}, {0.9f, T::FLOOR},  {table[0].prob, T::FLOOR}, {0.95f, T::TREE},
      {0.999f, T::FLOWER}, {1.0f, T::FLOWER},
  };
  for (const Case& c : cases) EXPECT_EQ(TileProb::FetchKeyByProb(table, c.draw), c.key) << c.draw;
  // Above every share (not a valid draw) there is no key.
  EXPECT_EQ(TileProb::FetchKeyByProb(table, 1.5f), T::HOLE);
}

TEST(KeyProbTest, ZeroWeightEntries) {
  // Behind a positive entry: its share ties with the predecessor's, which wins.
  std::vector<TileProb> padding = {{T::FLOOR, 0.1f}, {T::FLOWER, 0}, {T::HOLE, 0}, {T::TREE, 1}};
  TileProb::ToAdditive(padding);
  EXPECT_EQ(TileProb::FetchKeyByProb(padding, padding[0].prob), T::FLOOR);
  // nextafter gives the smallest float above the tied share of 0.1 / 1.1, so the very next draw
  // must skip both zero entries and land on TREE.
  EXPECT_EQ(TileProb::FetchKeyByProb(padding, std::nextafter(padding[0].prob, 1.0f)), T::TREE);
  // At the head: picked only by a draw of exactly 0.
  std::vector<TileProb> head = {{T::TREE, 0}, {T::FLOOR, 1}};
  TileProb::ToAdditive(head);
  EXPECT_EQ(TileProb::FetchKeyByProb(head, 0.0f), T::TREE);
  EXPECT_EQ(TileProb::FetchKeyByProb(head, 1e-7f), T::FLOOR);
}

TEST(KeyProbTest, TableWithoutPositiveTotalPicksTheEmptyKey) {
  engine::LogCapture log;
  std::vector<TileProb> table = {{T::FLOOR, 0}, {T::TREE, 0}};
  TileProb::ToAdditive(table);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 1u);
  // Draw 0 is the telling case: shares simply left at 0 would satisfy the at-or-above rule and
  // return FLOOR.
  for (float draw : {0.0f, 0.5f, 1.0f}) EXPECT_EQ(TileProb::FetchKeyByProb(table, draw), T::HOLE);

  std::vector<KeyProb<std::string>> names = {{"Floors/grass_01", 0}};
  KeyProb<std::string>::ToAdditive(names);
  EXPECT_EQ(KeyProb<std::string>::FetchKeyByProb(names, 0.0f), "");
  // An empty table is no mistake worth a warning, and picks nothing.
  std::vector<TileProb> empty;
  // The tables above have already logged, so the capture is emptied before counting what the empty
  // table adds.
  log.Clear();
  TileProb::ToAdditive(empty);
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_EQ(TileProb::FetchKeyByProb(empty, 0.3f), T::HOLE);
}

TEST(KeyProbTest, SingleEntryAlwaysPicked) {
  // The lone weight 0.3 is scaled to a share of 1, which is why draws above 0.3 still find it.
  std::vector<KeyProb<std::string>> table = {{"Floors/grass_01", 0.3f}};
  KeyProb<std::string>::ToAdditive(table);
  for (float draw : {0.0f, 0.3f, 0.77f, 1.0f}) EXPECT_EQ(KeyProb<std::string>::FetchKeyByProb(table, draw), "Floors/grass_01");
}

// Each entry is picked with probability weight / total, whatever the scale.
TEST(KeyProbTest, PickSharesOverASeededSource) {
  struct Case {
    std::vector<float> weights;
  };
  const Case cases[] = {{{1, 0.1f, 0.005f}}, {{1, 0.4f, 0.005f, 10}}, {{0.2f, 0.2f, 0.05f}}, {{0.05f, 0, 1}}};
  // Weights are matched to kinds by position, so a case can have at most four. HOLE is left out
  // because it is the result for no key, which lets the count below prove that every draw found an
  // entry.
  const TileType kinds[] = {T::FLOOR, T::TREE, T::FLOWER, T::TRUNK};
  // One source runs through all cases, so adding or reordering a case changes the draws of those
  // after it.
  engine::Random random(20240601);
  constexpr int kDraws = 200000;
  for (const Case& c : cases) {
    std::vector<TileProb> table;
    float total = 0;
    for (size_t i = 0; i < c.weights.size(); ++i) {
      table.emplace_back(kinds[i], c.weights[i]);
      total += c.weights[i];
    }
    TileProb::ToAdditive(table);
    std::map<TileType, int> counts;
    for (int i = 0; i < kDraws; ++i) ++counts[TileProb::FetchKeyByProb(table, random.Value())];
    EXPECT_EQ(counts.count(T::HOLE), 0u);
    for (size_t i = 0; i < c.weights.size(); ++i) {
      const double p = c.weights[i] / total;
      const double observed = static_cast<double>(counts[kinds[i]]) / kDraws;
      // Five standard deviations of a binomial share: for p = 0.905 that is about 0.0033. For a
      // zero weight only 1e-6 remains, less than the 5e-6 of a single pick, so even one pick
      // fails.
      const double tolerance = 5 * std::sqrt(p * (1 - p) / kDraws) + 1e-6;
      EXPECT_NEAR(observed, p, tolerance) << "entry " << i;
    }
  }
}

}  // namespace
}  // namespace dapple
