// FuncRunner::WarmFrames: delayed calls made after it find their routine
// frames waiting, and warming starts nothing.
#include "game/core/func_runner.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/alloc_counter.h"

namespace {

using dapple::FuncRunner;

TEST(FuncRunnerTest, WarmedFramesServeThatManyDelayedCallsWithoutTheHeap) {
  constexpr size_t kCalls = 16;
  engine::AllocCounter::CountOnlyThisThread();
  FuncRunner::WarmFrames(kCalls);
  std::vector<engine::Routine> calls;
  calls.reserve(kCalls);
  const uint64_t before = engine::AllocCounter::Count();
  for (size_t i = 0; i < kCalls; ++i) calls.push_back(FuncRunner::CoRun(nullptr, false, 1.0f, nullptr));
  EXPECT_EQ(engine::AllocCounter::Count(), before);
  calls.reserve(4 * kCalls);
  EXPECT_GT(engine::AllocCounter::Count(), before) << "the counter sees this thread";
}

}  // namespace
