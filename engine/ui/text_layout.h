// TextLayout: turns a UTF-8 string into positioned glyph boxes inside a
// rectangle: line breaks at spaces and between CJK characters (and inside a
// word too long for a line), explicit newlines, alignment on both axes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/ui_geometry.h"

namespace engine {

class FontFace;

enum class TextAlignment {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

// Characters set full-width (CJK, Hangul, full-width forms); a line may break on either side of them.
bool IsWideCodepoint(char32_t cp);
// Invalid sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
// The same into `out`, reusing its storage.
void DecodeUtf8(std::string_view text, std::u32string& out);

struct TextLayoutSettings {
  float fontSize = 32;  // canvas units per em
  UiRect rect;          // where the text goes, canvas units
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;
};

struct LaidOutGlyph {
  char32_t codepoint = 0;
  UiRect box;          // canvas units; the ink box, or the empty glyph box when there is no bitmap
  int line = 0;
  bool hasBitmap = false;
  int atlasX = 0, atlasY = 0, atlasWidth = 0, atlasHeight = 0;
};

struct TextLayoutResult {
  std::vector<LaidOutGlyph> glyphs;  // every character but newlines
  int lineCount = 0;
  Vec2 size{0, 0};                   // widest line and total height, canvas units
  float fontSize = 0;
  FontFace* face = nullptr;
  uint32_t atlasGeneration = 0;
  bool fits = true;                  // within the rectangle
};

class TextLayout {
 public:
  // Lays `text` out with `face` scaled to settings.fontSize. With `rasterize`
  // false only metrics are used (measuring) and no atlas position is filled.
  static void Run(const std::u32string& text, const TextLayoutSettings& settings, FontFace& face, bool rasterize,
                  TextLayoutResult& out);
};

}  // namespace engine
