// The replaced global operator new of the session tests (see alloc_probe.h).
#include "alloc_probe.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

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

void Note() {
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

void* Allocate(std::size_t size) {
  Note();
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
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
}

void AllocProbe::KeepStacksFromNow() {
  gKept.store(0);
  gStackBase.store(gCount.load());
}

void AllocProbe::Disarm() { tArmed = false; }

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

// The replacements pair malloc with free themselves; GCC cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) { return session_test::Allocate(size); }
void* operator new[](std::size_t size) { return session_test::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return session_test::AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return session_test::AllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
