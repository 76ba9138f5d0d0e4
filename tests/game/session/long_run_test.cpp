// A long autoplayed session in the real game scene, headless: whatever the
// group leaves behind goes back to its pool or is destroyed, so the number of
// live scene objects stays under a bound set by the window and does not grow
// from the first stretch of play to the last, nor from the first runs to the
// last.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game_scene_fixture.h"

#ifndef DD_LONG_RUN_FRAMES
#define DD_LONG_RUN_FRAMES 100000
#endif

namespace session_test {
namespace {

using LongRunTest = GameSceneFixture;

TEST_F(LongRunTest, ObjectsLeftBehindDoNotPileUp) {
  // The window shows 20 x 24 tiles, and about as many again sink behind it at
  // full speed; with their items, the pools, the UI and the cubes the game
  // needs well under this.
  constexpr size_t kObjectBound = 3000;
  constexpr int kStretches = 5;
  const int frames = DD_LONG_RUN_FRAMES;
  AutoplayBot* bot = GameObject::Create(scene, "Autoplay")->AddComponent<AutoplayBot>();

  std::vector<size_t> stretchMax(kStretches, 0);
  std::vector<size_t> runMax;  // the most live objects during each run the bot started
  int runsSeen = 0;
  for (int frame = 0; frame < frames; ++frame) {
    loop.Step(1.0 / 60);
    const size_t live = scene.objectCount();
    size_t& m = stretchMax[static_cast<size_t>(frame) * kStretches / static_cast<size_t>(frames)];
    m = std::max(m, live);
    if (bot->Stats().runs != runsSeen) {
      runsSeen = bot->Stats().runs;
      runMax.push_back(0);
    }
    if (!runMax.empty()) runMax.back() = std::max(runMax.back(), live);
  }
  ASSERT_GT(bot->Stats().rows, frames / 100) << "the bot made no headway; nothing was left behind";
  for (int i = 0; i < kStretches; ++i) {
    EXPECT_LE(stretchMax[i], kObjectBound) << "stretch " << i;
  }
  // The last stretch holds no more than the first (a fifth of slack for what
  // the stages happen to lay out).
  EXPECT_LE(stretchMax.back(), stretchMax.front() + stretchMax.front() / 5);
  // Run after run the same holds: the pools fill up to their caps during the
  // first runs, and after that the busiest of the last runs is no busier than
  // the busiest of the first (a tenth of slack for the stages' layouts).
  ASSERT_GE(runMax.size(), 3u) << "too few runs to compare";
  const size_t third = runMax.size() / 3;
  const size_t firstRuns = *std::max_element(runMax.begin(), runMax.begin() + third);
  const size_t lastRuns = *std::max_element(runMax.end() - third, runMax.end());
  EXPECT_LE(lastRuns, firstRuns + firstRuns / 10) << runMax.size() << " runs";
  RecordProperty("runs", static_cast<int>(runMax.size()));
  RecordProperty("objects_max_first", static_cast<int>(stretchMax.front()));
  RecordProperty("objects_max_last", static_cast<int>(stretchMax.back()));
}

}  // namespace
}  // namespace session_test
