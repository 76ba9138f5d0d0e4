// Image::Extend: a glyph atlas grows in place, every pixel keeping its spot.
#include "engine/core/image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace engine {
namespace {

TEST(ImageTest, ExtendKeepsEveryPixelInPlaceAndClearsTheNewOnes) {
  struct Case {
    int width, height;
  };
  // Wider, taller, both, and the same size.
  for (const Case grown : {Case{8, 3}, Case{4, 6}, Case{16, 8}, Case{4, 3}}) {
    Image image(4, 3);
    for (int y = 0; y < 3; ++y) {
      // The colour depends on x and y, so a pixel that lands in the wrong row or column shows up.
      // Blue and alpha are full, so no old pixel can pass for a cleared one.
      for (int x = 0; x < 4; ++x) image.SetPixel(x, y, Color(x / 4.0f, y / 4.0f, 1.0f, 1.0f));
    }
    const std::vector<uint8_t> before = image.pixels();
    const uint64_t revision = image.revision();
    image.Extend(grown.width, grown.height);
    ASSERT_EQ(image.width(), grown.width);
    ASSERT_EQ(image.height(), grown.height);
    ASSERT_EQ(image.pixels().size(), static_cast<size_t>(grown.width) * grown.height * 4);
    // Holds for the 4x3 case too: the revision rises even when the size stays the same.
    EXPECT_GT(image.revision(), revision) << "a renderer uploads it again";
    for (int y = 0; y < grown.height; ++y) {
      for (int x = 0; x < grown.width; ++x) {
        for (int channel = 0; channel < 4; ++channel) {
          // The old index counts rows of 4, the new one rows of grown.width: pixel (1, 2) starts
          // at byte 36 before and at byte 68 once the image is 8 wide.
          const uint8_t want = x < 4 && y < 3 ? before[static_cast<size_t>(y * 4 + x) * 4 + channel] : 0;
          const uint8_t got = image.pixels()[(static_cast<size_t>(y) * grown.width + x) * 4 + channel];
          ASSERT_EQ(got, want) << grown.width << "x" << grown.height << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(ImageTest, ExtendGrowsWithinTheRoomTheImageOnceHad) {
  Image image(64, 64);
  const uint8_t* storage = image.pixels().data();
  // The pixel storage must keep its capacity through this shrink, or the last Extend would have to
  // allocate.
  image.Resize(1, 1);  // as a cleared atlas
  image.Extend(32, 16);
  image.Extend(64, 64);
  EXPECT_EQ(image.pixels().data(), storage) << "no new storage below the old size";
}

}  // namespace
}  // namespace engine
