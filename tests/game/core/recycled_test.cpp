// Recycled blocks: a reserve makes blocks wait ahead of the first surge, and
// what a surge lets go waits for the next one.
#include "game/core/recycled.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace dapple;

struct Small {
  int values[6] = {};
};

TEST(RecycledTest, AReserveWaitsForTheFirstSurgeAndWhatItLetsGoComesBack) {
  constexpr size_t kSurge = 40;
  constexpr size_t kBytes = sizeof(Small);
  recycled::Reserve(kBytes, kSurge);
  const size_t waiting = recycled::Waiting(kBytes);
  EXPECT_GE(waiting, kSurge);

  recycled::Allocator<Small> allocator;
  std::vector<Small*> surge;
  for (size_t i = 0; i < kSurge; ++i) surge.push_back(allocator.allocate(1));
  EXPECT_EQ(recycled::Waiting(kBytes), waiting - kSurge) << "the surge took the reserved blocks";
  for (Small* s : surge) allocator.deallocate(s, 1);
  EXPECT_EQ(recycled::Waiting(kBytes), waiting);

  recycled::Reserve(kBytes, kSurge);
  EXPECT_EQ(recycled::Waiting(kBytes), waiting) << "a reserve already met makes nothing more";
  // Blocks too large to recycle have no class to reserve in.
  recycled::Reserve(recycled::kStep * recycled::kClasses + 1, kSurge);
  EXPECT_EQ(recycled::Waiting(recycled::kStep * recycled::kClasses + 1), 0u);
}

}  // namespace
