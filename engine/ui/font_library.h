// FontLibrary and FontFace: the UI's font (Noto Sans CJK, so Latin, Cyrillic,
// Chinese, Japanese and Korean all render) opened once through SDL_ttf and
// set to a few pixel-size buckets, each with its own glyph atlas. Glyph metrics and bitmaps
// are cached: measuring text never rasterises, and a glyph is rasterised once
// per bucket. Without SDL_ttf or a font file, faces report fixed metrics and
// no bitmaps, so layout still works headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/image.h"

namespace engine {

class FontFace {
 public:
  struct Glyph {
    float advance = 0;     // pen advance, pixels
    bool provided = false; // the font has this glyph
    bool rasterized = false;
    bool hasBitmap = false;  // false for blanks and for glyphs the font lacks
    int atlasX = 0, atlasY = 0, width = 0, height = 0;  // atlas pixels, rows from the top
    int offsetX = 0, offsetY = 0;  // bitmap top-left from the pen position and the line top, pixels
  };

  FontFace(int pixelSize, void* ttfFont);
  ~FontFace();
  FontFace(const FontFace&) = delete;
  FontFace& operator=(const FontFace&) = delete;

  int pixelSize() const { return pixelSize_; }
  bool hasFont() const { return font_ != nullptr; }
  float ascent() const { return ascent_; }
  // Height of one line of glyph boxes (ascent plus descent), pixels.
  float lineHeight() const { return lineHeight_; }

  // Metrics only; cached.
  const Glyph& Metrics(char32_t codepoint);
  // Metrics and an atlas bitmap; rasterised on first use.
  const Glyph& Rasterized(char32_t codepoint);

  const Image& atlas() const { return atlas_; }
  // Bumped whenever the atlas had to be cleared: atlas positions from before are stale.
  uint32_t generation() const { return generation_; }

 private:
  bool Place(int width, int height, int& x, int& y);
  // Resizes the atlas, keeping its pixels where they are.
  void Grow(int width, int height);
  void ClearAtlas();
  // Sets the shared font to this face's size; false if the font refuses it.
  bool Select();
  // The cached glyph of a codepoint, its metrics loaded on first use.
  Glyph& Load(char32_t codepoint);

  int pixelSize_;
  void* font_;  // the library's shared TTF_Font (not owned), kept out of this header
  float ascent_ = 0;
  float lineHeight_ = 0;
  // Sorted by codepoint. Room for a few screens' worth is reserved when the
  // face opens, so a glyph first met in play (a digit the score reaches) is
  // stored without a heap allocation, as a node of a hash map would need.
  static constexpr size_t kReservedGlyphs = 256;
  std::vector<std::pair<char32_t, Glyph>> glyphs_;
  Image atlas_;
  int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
  bool digitsRasterized_ = false;  // the first digit brings the other nine
  // Up to the scores of the end screens (62-68 pixels at 720p, about 100 at
  // 1080p): a long run shows every digit there, one more face growth each
  // time if they came one by one. Countdown sizes above keep to the few shown.
  static constexpr int kDigitsTogetherMaxSize = 104;
  uint32_t generation_ = 1;
};

class FontLibrary {
 public:
  static constexpr const char* kDefaultFontPath = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
  // Face 2 of the collection: Simplified Chinese glyph forms.
  static constexpr int kDefaultFaceIndex = 2;
  static constexpr const char* kFallbackFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  struct Stats {
    uint64_t glyphsRasterized = 0;
    uint64_t glyphMetricsLoaded = 0;
    uint64_t facesOpened = 0;
  };

  static FontLibrary& Main();

  // Chooses the font file (Android ships its own); drops every open face and atlas.
  void SetFontFile(std::string path, int faceIndex);
  // Opens SDL_ttf and the font on first call; false when text will have no glyphs.
  bool available();
  // The font actually opened (empty when none).
  const std::string& fontPath() const { return openedPath_; }

  // Pixel size a requested size is drawn at: exact up to 24, then coarser steps.
  static int BucketFor(float pixelSize);
  // The face for a bucket (see BucketFor), opened on first use.
  FontFace& Face(int bucketPixelSize);

  const Stats& stats() const { return stats_; }
  Stats& MutableStats() { return stats_; }

 private:
  FontLibrary() = default;
  bool TryOpen();
  void CloseShared();
  static void ForgetSelection();

  std::string path_ = kDefaultFontPath;
  int faceIndex_ = kDefaultFaceIndex;
  std::string openedPath_;
  int openedIndex_ = 0;
  bool tried_ = false;
  bool ttfReady_ = false;
  void* shared_ = nullptr;  // TTF_Font every face draws with
  std::unordered_map<int, std::unique_ptr<FontFace>> faces_;
  Stats stats_;
};

}  // namespace engine
