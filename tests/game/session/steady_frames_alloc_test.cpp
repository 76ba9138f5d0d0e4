// Steady frames of a seeded headless session allocate (next to) nothing: the
// map's cells, pools, effects and lists are recycled once the run has warmed
// up. The frames of each run's first 600 are warm-up, as in the binary's own
// exit figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "alloc_probe.h"
#include "game/session/game_manager.h"
#include "game_scene_fixture.h"

namespace session_test {
namespace {

class SteadyFramesTest : public GameSceneFixture {
 protected:
  static bool InPlay() {
    return GameManager::Exists() && GameManager::Inst()->gameRunning && Time::timeScale() > 0;
  }
};

TEST_F(SteadyFramesTest, AllocateNextToNothingAfterTheWarmUp) {
  constexpr int kWarmUpFrames = 600;
  constexpr int kFrames = 2400;
  // Every steady frame is clean now: pools, effects, coins, clouds, friends'
  // calls for help, an alien's arrival, picked flowers and felled trees, event
  // tables, creature moves and states, tween sequences and paths, broad-phase
  // buckets, ground tiles' items, best-fit font faces, draw groups (a kind
  // coming into view trades for an idle kind's room), the group's lists and
  // the headless draw log; friends and boosters built from their templates
  // find their blocks waiting and their long paths interned. (A process that
  // played a game before gives the bot a different game.) One allocation in
  // a steady frame is a fault to look into: the failure lists its stack.
  constexpr double kAllocationsPerFrameMax = 0.0;
  constexpr double kAllocationFreeShareMin = 1.0;

  AutoplayBot* bot = GameObject::Create(scene, "Autoplay")->AddComponent<AutoplayBot>();
  int warmUpLeft = kWarmUpFrames;
  int lastRun = -1;
  int steadyFrames = 0;
  int freeFrames = 0;
  uint64_t steadyAllocations = 0;
  AllocProbe::Arm();
  for (int frame = 0; frame < kFrames; ++frame) {
    const uint64_t before = AllocProbe::Count();
    loop.Step(1.0 / 60);
    const uint64_t made = AllocProbe::Count() - before;
    if (bot->Stats().runs != lastRun) {
      lastRun = bot->Stats().runs;
      warmUpLeft = kWarmUpFrames;
    }
    // As in the binary's own figures only play counts: the screens between
    // runs, a pause and the loading of the next run build views and worlds,
    // and the warm-up starts again when play does.
    if (!InPlay()) {
      warmUpLeft = kWarmUpFrames;
      continue;
    }
    if (warmUpLeft > 0) {
      if (--warmUpLeft == 0 && steadyFrames == 0) AllocProbe::KeepStacksFromNow();
      continue;
    }
    ++steadyFrames;
    steadyAllocations += made;
    if (made == 0) ++freeFrames;
  }
  AllocProbe::Disarm();

  ASSERT_GT(steadyFrames, kFrames / 3) << "the bot's runs were too short to leave steady frames";
  ASSERT_GT(bot->Stats().rows, 10) << "the bot made no headway";
  const double perFrame = static_cast<double>(steadyAllocations) / steadyFrames;
  const double freeShare = static_cast<double>(freeFrames) / steadyFrames;
  RecordProperty("allocs_per_frame_mean_x1000", static_cast<int>(perFrame * 1000));
  RecordProperty("alloc_free_frames_x1000", static_cast<int>(freeShare * 1000));
  EXPECT_LE(perFrame, kAllocationsPerFrameMax) << "first allocations of the steady frames:\n" << AllocProbe::Stacks(24);
  EXPECT_GE(freeShare, kAllocationFreeShareMin);
  if (std::getenv("DD_ALLOC_STACKS")) std::printf("%s", AllocProbe::Stacks().c_str());
  std::printf("rows %d runs %d; steady frames %d: %.3f allocations a frame, %.3f of them free of any\n",
              bot->Stats().rows, bot->Stats().runs, steadyFrames, perFrame, freeShare);
}

}  // namespace
}  // namespace session_test
