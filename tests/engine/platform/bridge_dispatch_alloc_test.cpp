// The loop dispatches the bridge's messages every frame; nearly every frame
// has none, and such a frame must not touch the heap.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/platform/desktop_android_bridge.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<size_t> allocations{0};
}  // namespace

// A counting replacement of the global allocator; GCC does not see that the
// replaced new and delete are a malloc/free pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace engine {
namespace {

TEST(BridgeDispatchCost, AnEmptyQueueCostsNoAllocation) {
  DesktopAndroidBridge bridge;
  int received = 0;
  bridge.RegisterReceiver("SdkManager", [&received](const std::string&, const std::string&) { ++received; });
  // Buffers grow once, on the first messages.
  bridge.SendMessage("SdkManager", "onAdShow", "VIDEO");
  EXPECT_EQ(bridge.DispatchMessages(), 1u);
  allocations = 0;
  counting = true;
  size_t delivered = 0;
  for (int frame = 0; frame < 1000; ++frame) delivered += bridge.DispatchMessages();
  counting = false;
  EXPECT_EQ(delivered, 0u);
  EXPECT_EQ(allocations.load(), 0u);
  EXPECT_EQ(bridge.PendingMessages(), 0u);
  // Still delivers afterwards.
  bridge.SendMessage("SdkManager", "onAdClose", "VIDEO");
  EXPECT_EQ(bridge.PendingMessages(), 1u);
  EXPECT_EQ(bridge.DispatchMessages(), 1u);
  EXPECT_EQ(received, 2);
}

}  // namespace
}  // namespace engine
