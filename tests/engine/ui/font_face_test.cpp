// The glyph cache of a face: a glyph first met in play (a digit the score
// reaches, a name in another script) is stored without a heap allocation, and
// every glyph is found again however the codepoints arrived. Allocation is
// counted through the replaced global operator new below (it serves the whole
// test binary).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/alloc_counter.h"
#include "engine/ui/font_library.h"

// The replacement pairs malloc with free on purpose; GCC cannot see that once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  engine::AllocCounter::Note();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace engine::testing {
namespace {

TEST(FontFaceTest, NewGlyphsAreCachedWithoutAllocatingAndFoundAgainInAnyOrder) {
  // A size no other test uses, so the face starts empty (with or without the font).
  FontFace& face = FontLibrary::Main().Face(FontLibrary::BucketFor(17));
  // Latin, Cyrillic and CJK, arriving out of order, with repeats.
  std::vector<char32_t> codepoints;
  for (char32_t c = U'z'; c >= U'0'; c -= 3) codepoints.push_back(c);
  for (char32_t c = 0x410; c < 0x440; c += 2) codepoints.push_back(c);
  for (char32_t c = 0x4E00 + 90; c > 0x4E00; c -= 9) codepoints.push_back(c);
  codepoints.push_back(U'A');
  codepoints.push_back(U'A');
  codepoints.push_back(0x4E00 + 9);
  ASSERT_LT(codepoints.size(), 120u);

  std::vector<float> advances;
  advances.reserve(codepoints.size());
  const uint64_t loadedBefore = FontLibrary::Main().stats().glyphMetricsLoaded;
  const uint64_t allocationsBefore = g_allocations.load();
  for (char32_t c : codepoints) advances.push_back(face.Metrics(c).advance);
  EXPECT_EQ(g_allocations.load(), allocationsBefore);
  const uint64_t loaded = FontLibrary::Main().stats().glyphMetricsLoaded - loadedBefore;
  EXPECT_EQ(loaded, codepoints.size() - 3) << "each new codepoint is loaded once";

  // Asked again, in reverse: every glyph is the one stored, nothing is loaded again.
  for (size_t i = codepoints.size(); i-- > 0;) {
    SCOPED_TRACE(static_cast<uint32_t>(codepoints[i]));
    EXPECT_GT(face.Metrics(codepoints[i]).advance, 0.0f);
    EXPECT_EQ(face.Metrics(codepoints[i]).advance, advances[i]);
  }
  EXPECT_EQ(FontLibrary::Main().stats().glyphMetricsLoaded - loadedBefore, loaded);
  if (face.hasFont()) {
    EXPECT_LT(face.Metrics(U'i').advance, face.Metrics(U'W').advance);
  }
}

}  // namespace
}  // namespace engine::testing
