// FontLibrary: SDL_ttf faces per pixel-size bucket and their glyph atlases.
#include "engine/ui/font_library.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/ui/text_layout.h"

namespace engine {
namespace {

// Atlases start at the size of their first glyph and double as glyphs come: most
// faces hold a label or two, and at 4 bytes a texel a fixed start of 1024 x 64 cost
// a quarter of a megabyte per face on the CPU and as much again in the driver.
constexpr int kAtlasMinSide = 16;
constexpr int kAtlasWidth = 1024;  // widest; past it the atlas grows downwards
constexpr int kAtlasMaxHeight = 2048;
constexpr int kGlyphPadding = 1;  // keeps linear filtering from bleeding between glyphs

TTF_Font* AsFont(void* f) { return static_cast<TTF_Font*>(f); }

int PowerOfTwoAtLeast(int n) {
  int size = kAtlasMinSide;
  while (size < n) size *= 2;
  return size;
}

// Every face shares one open font (a CJK font costs the better part of a
// megabyte of FreeType tables per open) and sets its pixel size before use.
void* selectedFont = nullptr;
int selectedSize = 0;

}  // namespace

FontFace::FontFace(int pixelSize, void* ttfFont) : pixelSize_(pixelSize), font_(ttfFont) {
  glyphs_.reserve(kReservedGlyphs);
  if (font_ && Select()) {
    ascent_ = static_cast<float>(TTF_FontAscent(AsFont(font_)));
    lineHeight_ = static_cast<float>(TTF_FontHeight(AsFont(font_)));
  } else {
    font_ = nullptr;
    ascent_ = pixelSize * 0.8f;
    lineHeight_ = pixelSize * 1.2f;
  }
  atlas_.SetName("GlyphAtlas" + std::to_string(pixelSize));
  atlas_.alphaMask = true;  // white glyphs: their coverage is all there is
  // A blank texel until the first glyph: faces only measured cost no atlas.
  atlas_.Resize(1, 1);
}

FontFace::~FontFace() = default;

bool FontFace::Select() {
  if (selectedFont == font_ && selectedSize == pixelSize_) return true;
  if (TTF_SetFontSize(AsFont(font_), pixelSize_) != 0) {
    selectedFont = nullptr;
    return false;
  }
  selectedFont = font_;
  selectedSize = pixelSize_;
  return true;
}

void FontLibrary::ForgetSelection() { selectedFont = nullptr; }

const FontFace::Glyph& FontFace::Metrics(char32_t cp) { return Load(cp); }

FontFace::Glyph& FontFace::Load(char32_t cp) {
  auto at = std::lower_bound(glyphs_.begin(), glyphs_.end(), cp,
                             [](const std::pair<char32_t, Glyph>& entry, char32_t key) { return entry.first < key; });
  if (at != glyphs_.end() && at->first == cp) return at->second;
  Glyph g;
  ++FontLibrary::Main().MutableStats().glyphMetricsLoaded;
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  if (font_ && Select() && TTF_GlyphIsProvided32(AsFont(font_), cp) &&
      TTF_GlyphMetrics32(AsFont(font_), cp, &minX, &maxX, &minY, &maxY, &advance) == 0) {
    g.provided = true;
    g.advance = static_cast<float>(advance);
  } else {
    // An empty box of a plausible width keeps line breaking and alignment sensible.
    g.advance = pixelSize_ * (IsWideCodepoint(cp) ? 1.0f : 0.5f);
  }
  return glyphs_.insert(at, {cp, g})->second;
}

const FontFace::Glyph& FontFace::Rasterized(char32_t cp) {
  if (cp >= U'0' && cp <= U'9' && !digitsRasterized_ && pixelSize_ <= kDigitsTogetherMaxSize) {
    // A number's other digits follow soon (a counter, a score): all ten at
    // once, so the atlas does not grow digit by digit in the middle of play.
    // Not at countdown sizes: a big number there shows a digit or two.
    digitsRasterized_ = true;
    for (char32_t digit = U'0'; digit <= U'9'; ++digit) (void)Rasterized(digit);
  }
  Glyph& g = Load(cp);
  if (g.rasterized) return g;
  g.rasterized = true;
  if (!g.provided || !font_ || cp == U'\n' || cp == U'\t' || !Select()) return g;

  SDL_Surface* surface = TTF_RenderGlyph32_Blended(AsFont(font_), cp, SDL_Color{255, 255, 255, 255});
  ++FontLibrary::Main().MutableStats().glyphsRasterized;
  if (!surface) return g;
  // The surface starts at the pen (or left of it for glyphs that overhang) and at the line top.
  int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
  TTF_GlyphMetrics32(AsFont(font_), cp, &minX, &maxX, &minY, &maxY, &advance);
  const int surfaceLeft = std::min(0, minX);

  SDL_LockSurface(surface);
  const SDL_PixelFormat* fmt = surface->format;
  auto alphaAt = [&](int x, int y) -> uint8_t {
    const uint8_t* row = static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch;
    uint32_t pixel = 0;
    std::memcpy(&pixel, row + x * 4, 4);
    return static_cast<uint8_t>((pixel & fmt->Amask) >> fmt->Ashift);
  };
  // Trim the empty border so the atlas holds only inked pixels.
  int x0 = surface->w, x1 = -1, y0 = surface->h, y1 = -1;
  if (fmt->BytesPerPixel == 4) {
    for (int y = 0; y < surface->h; ++y) {
      for (int x = 0; x < surface->w; ++x) {
        if (alphaAt(x, y) == 0) continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
    }
  }
  if (x1 >= x0 && y1 >= y0) {
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    int ax = 0, ay = 0;
    if (!Place(w, h, ax, ay)) {
      // Full atlas: start over. Texts notice the new generation and lay out again.
      ClearAtlas();
      g.rasterized = true;
      Place(w, h, ax, ay);
    }
    Glyph& slot = g;
    if (ax + w <= atlas_.width() && ay + h <= atlas_.height()) {
      std::vector<uint8_t>& pixels = atlas_.MutablePixels();
      for (int y = 0; y < h; ++y) {
        uint8_t* dst = pixels.data() + (static_cast<size_t>(ay + y) * atlas_.width() + ax) * 4;
        for (int x = 0; x < w; ++x) {
          dst[x * 4 + 0] = dst[x * 4 + 1] = dst[x * 4 + 2] = 255;
          dst[x * 4 + 3] = alphaAt(x0 + x, y0 + y);
        }
      }
      slot.hasBitmap = true;
      slot.atlasX = ax;
      slot.atlasY = ay;
      slot.width = w;
      slot.height = h;
      slot.offsetX = surfaceLeft + x0;
      slot.offsetY = y0;
    }
  }
  SDL_UnlockSurface(surface);
  SDL_FreeSurface(surface);
  return g;
}

bool FontFace::Place(int w, int h, int& x, int& y) {
  const int pw = w + kGlyphPadding, ph = h + kGlyphPadding;
  if (pw > kAtlasWidth || ph > kAtlasMaxHeight) return false;
  if (shelfX_ == 0 && shelfY_ == 0 && shelfHeight_ == 0) {
    // The first glyph: an atlas just big enough for it.
    Grow(PowerOfTwoAtLeast(pw), PowerOfTwoAtLeast(ph));
  }
  // Wider first (the current shelf goes on), then a new shelf below.
  while (shelfX_ + pw > atlas_.width() && atlas_.width() < kAtlasWidth) Grow(atlas_.width() * 2, atlas_.height());
  if (shelfX_ + pw > atlas_.width()) {
    shelfY_ += shelfHeight_;
    shelfX_ = 0;
    shelfHeight_ = 0;
  }
  while (shelfY_ + ph > atlas_.height()) {
    if (atlas_.height() * 2 > kAtlasMaxHeight) return false;
    Grow(atlas_.width(), atlas_.height() * 2);
  }
  x = shelfX_;
  y = shelfY_;
  shelfX_ += pw;
  shelfHeight_ = std::max(shelfHeight_, ph);
  return true;
}

void FontFace::Grow(int width, int height) {
  if (width == atlas_.width() && height == atlas_.height()) return;
  // Pixel positions stay valid; texts turn them into texture coordinates when drawn.
  // In place: no copy of the old pixels, and an atlas cleared and filled
  // again grows within the room it had.
  atlas_.Extend(std::max(width, atlas_.width()), std::max(height, atlas_.height()));
}

void FontFace::ClearAtlas() {
  for (auto& [cp, g] : glyphs_) {
    g.rasterized = false;
    g.hasBitmap = false;
  }
  // The next glyph sizes it again.
  atlas_.Resize(1, 1);
  shelfX_ = shelfY_ = shelfHeight_ = 0;
  digitsRasterized_ = false;
  ++generation_;
}

FontLibrary& FontLibrary::Main() {
  // Never destroyed: atlases are Objects and must not outlive the object registry at exit.
  static FontLibrary* library = new FontLibrary();
  return *library;
}

void FontLibrary::SetFontFile(std::string path, int faceIndex) {
  faces_.clear();
  CloseShared();
  path_ = std::move(path);
  faceIndex_ = faceIndex;
  tried_ = false;
  openedPath_.clear();
}

bool FontLibrary::available() {
  if (!tried_) {
    tried_ = true;
    TryOpen();
  }
  return !openedPath_.empty();
}

void FontLibrary::CloseShared() {
  // TTF_CloseFont after TTF_Quit would crash; the library never quits TTF while a font is open.
  if (shared_) TTF_CloseFont(AsFont(shared_));
  shared_ = nullptr;
  ForgetSelection();
}

bool FontLibrary::TryOpen() {
  if (!ttfReady_) {
    if (TTF_Init() != 0) {
      Log::Warning(std::string("UI text: SDL_ttf failed to start (") + TTF_GetError() + "); text shows no glyphs");
      return false;
    }
    ttfReady_ = true;
  }
  std::string path = path_;
  int index = faceIndex_;
  if (!std::filesystem::exists(path)) {
    if (!std::filesystem::exists(kFallbackFontPath)) {
      Log::Warning("UI text: font '" + path + "' not found, nor the fallback '" + kFallbackFontPath +
                   "'; text shows no glyphs");
      return false;
    }
    Log::Warning("UI text: font '" + path + "' not found; using '" + kFallbackFontPath + "' (no CJK glyphs)");
    path = kFallbackFontPath;
    index = 0;
  }
  // A probe open proves the file is a font before any face depends on it.
  TTF_Font* probe = TTF_OpenFontIndex(path.c_str(), 16, index);
  if (!probe) {
    Log::Warning("UI text: cannot open font '" + path + "' (" + TTF_GetError() + "); text shows no glyphs");
    return false;
  }
  shared_ = probe;
  ForgetSelection();
  openedPath_ = path;
  openedIndex_ = index;
  Log::Debug("UI text: font '" + path + "' face " + std::to_string(index));
  return true;
}

int FontLibrary::BucketFor(float pixelSize) {
  int size = static_cast<int>(std::lround(pixelSize));
  size = std::clamp(size, 4, 512);
  // Coarser steps for big sizes bound the number of faces and atlases.
  if (size <= 24) return size;
  if (size <= 64) return (size + 1) / 2 * 2;
  if (size <= 128) return (size + 2) / 4 * 4;
  return (size + 4) / 8 * 8;
}

FontFace& FontLibrary::Face(int bucket) {
  auto it = faces_.find(bucket);
  if (it != faces_.end()) return *it->second;
  TTF_Font* font = nullptr;
  if (available()) {
    font = AsFont(shared_);
    ++stats_.facesOpened;
  }
  auto face = std::make_unique<FontFace>(bucket, font);
  if (font && !face->hasFont()) {
    Log::Warning("UI text: cannot set size " + std::to_string(bucket) + " (" + TTF_GetError() + ")");
  }
  FontFace& ref = *face;
  faces_.emplace(bucket, std::move(face));
  return ref;
}

}  // namespace engine
