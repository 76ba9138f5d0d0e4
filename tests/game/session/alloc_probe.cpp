// The session tests' allocation probe (see alloc_probe.h): an observer of the
// engine's counting operator new, which this binary links.
#include "alloc_probe.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>

#include "engine/core/alloc_counter.h"

namespace session_test {
namespace {

struct Stack {
  std::array<void*, AllocProbe::kStackDepth> frames{};
  int depth = 0;
};

thread_local bool tArmed = false;
thread_local bool tInside = false;  // backtrace() itself must not be counted or recurse
std::atomic<uint64_t> gCount{0};
std::array<Stack, AllocProbe::kStacksKept> gStacks;
std::atomic<size_t> gKept{0};
std::atomic<uint64_t> gStackBase{0};

void Note(std::size_t) {
  if (!tArmed || tInside) return;
  tInside = true;
  const uint64_t n = gCount.fetch_add(1, std::memory_order_relaxed) - gStackBase.load(std::memory_order_relaxed);
  if (n < AllocProbe::kStacksKept) {
    Stack& s = gStacks[n];
    s.depth = ::backtrace(s.frames.data(), AllocProbe::kStackDepth);
    gKept.store(n + 1, std::memory_order_relaxed);
  }
  tInside = false;
}

}  // namespace

void AllocProbe::Arm() {
  // backtrace() loads its unwinder on first use, which allocates: do it now.
  std::array<void*, 2> warm{};
  ::backtrace(warm.data(), 2);
  gCount.store(0);
  gKept.store(0);
  gStackBase.store(0);
  tArmed = true;
  engine::AllocCounter::SetObserver(&Note);
}

void AllocProbe::KeepStacksFromNow() {
  gKept.store(0);
  gStackBase.store(gCount.load());
}

void AllocProbe::Disarm() {
  tArmed = false;
  engine::AllocCounter::SetObserver(nullptr);
}

uint64_t AllocProbe::Count() { return gCount.load(); }

std::string AllocProbe::Stacks(size_t most) {
  std::string out;
  const size_t kept = std::min(gKept.load(), most);
  for (size_t i = 0; i < kept; ++i) {
    out += "allocation " + std::to_string(i) + ":";
    for (int f = 0; f < gStacks[i].depth; ++f) {
      // Offsets into their file, so a position-independent binary can be read back.
      void* pc = gStacks[i].frames[static_cast<size_t>(f)];
      Dl_info info{};
      char address[64];
      if (::dladdr(pc, &info) != 0 && info.dli_fbase) {
        std::snprintf(address, sizeof address, " %#lx",
                      static_cast<unsigned long>(static_cast<char*>(pc) - static_cast<char*>(info.dli_fbase)));
      } else {
        std::snprintf(address, sizeof address, " %p", pc);
      }
      out += address;
    }
    out += '\n';
  }
  return out;
}

}  // namespace session_test
