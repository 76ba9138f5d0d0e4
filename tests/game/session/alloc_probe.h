// AllocProbe: counts the allocations the armed thread makes (told by the
// engine's counting operator new) and keeps the call stacks of the first few,
// so a test can tell how many a stretch of frames made and where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace session_test {

class AllocProbe {
 public:
  static constexpr size_t kStacksKept = 4096;
  static constexpr int kStackDepth = 24;

  // Counts on the calling thread from now on (other threads, such as the
  // profile's background writer, are not counted).
  static void Arm();
  static void Disarm();
  // Forgets the kept stacks; the next allocations' are kept instead.
  static void KeepStacksFromNow();
  static uint64_t Count();
  // The kept stacks as text, one list of offsets into the binary per
  // allocation, for `addr2line -f -C -i -e <test binary>`.
  static std::string Stacks(size_t most = kStacksKept);
};

}  // namespace session_test
