// The loop dispatches the bridge's messages every frame; nearly every frame
// has none, and such a frame must not touch the heap. Counted by the
// engine's counting operator new, which this binary links.
#include <gtest/gtest.h>

#include "engine/core/alloc_counter.h"
#include "engine/platform/desktop_android_bridge.h"

namespace engine {
namespace {

TEST(BridgeDispatchCost, AnEmptyQueueCostsNoAllocation) {
  DesktopAndroidBridge bridge;
  int received = 0;
  bridge.RegisterReceiver("SdkManager", [&received](const std::string&, const std::string&) { ++received; });
  // Buffers grow once, on the first messages.
  bridge.SendMessage("SdkManager", "onAdShow", "VIDEO");
  EXPECT_EQ(bridge.DispatchMessages(), 1u);
  const uint64_t before = AllocCounter::Count();
  size_t delivered = 0;
  for (int frame = 0; frame < 1000; ++frame) delivered += bridge.DispatchMessages();
  const uint64_t allocations = AllocCounter::Count() - before;
  EXPECT_EQ(delivered, 0u);
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(bridge.PendingMessages(), 0u);
  // Still delivers afterwards.
  bridge.SendMessage("SdkManager", "onAdClose", "VIDEO");
  EXPECT_EQ(bridge.PendingMessages(), 1u);
  EXPECT_EQ(bridge.DispatchMessages(), 1u);
  EXPECT_EQ(received, 2);
}

}  // namespace
}  // namespace engine
