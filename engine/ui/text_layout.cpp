// TextLayout: line breaking and alignment over cached glyph metrics.
#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/ui/font_library.h"

namespace engine {

bool IsWideCodepoint(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3041 && cp <= 0x33FF) ||
         (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0xA000 && cp <= 0xA4CF) ||
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x20000 && cp <= 0x3FFFD);
}

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  DecodeUtf8(s, out);
  return out;
}

void DecodeUtf8(std::string_view s, std::u32string& out) {
  out.clear();
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    if (i + extra >= s.size()) {  // cut short at the end
      out.push_back(0xFFFD);
      break;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += extra + 1;
  }
}

namespace {

constexpr size_t kGlyphsReserved = 16;

// Closing marks never start a line (a lone "。" or "!" under CJK text reads as
// a fault); the break moves back one character instead.
bool NoBreakBefore(char32_t cp) {
  switch (cp) {
    case U'!': case U'?': case U'.': case U',': case U':': case U';': case U')':
    case U'\u3001': case U'\u3002': case U'\u300D': case U'\u300F': case U'\u3011': case U'\u30FC':
    case U'\uFF01': case U'\uFF09': case U'\uFF0C': case U'\uFF0E': case U'\uFF1A': case U'\uFF1B': case U'\uFF1F':
      return true;
    default:
      return false;
  }
}

struct Line {
  size_t begin, end;  // characters [begin, end), newline excluded
  float width;        // trailing blanks excluded
};

// Scratch rows reused from one layout to the next, so laying out text that
// changes every frame (a counter, a best-fit size) allocates nothing.
struct Scratch {
  std::vector<Line> lines;
  std::vector<float> advance;
};

Scratch& ScratchBuffers() {
  thread_local Scratch scratch;
  return scratch;
}

void RunOnce(const std::u32string& text, const TextLayoutSettings& settings, FontFace& face, bool rasterize,
             TextLayoutResult& out, bool allowRetry) {
  out.glyphs.clear();
  // At most one glyph per character. Grown by doubling, with room for a short
  // label from the start, so a counter gaining a digit mid-run finds it there.
  if (text.size() > out.glyphs.capacity()) {
    out.glyphs.reserve(std::max({text.size(), out.glyphs.capacity() * 2, kGlyphsReserved}));
  }
  out.face = &face;
  out.fontSize = settings.fontSize;
  const float k = face.pixelSize() > 0 ? settings.fontSize / face.pixelSize() : 0.0f;
  const float maxWidth = settings.wrap ? settings.rect.width : 1e30f;

  // The retry below runs after the last use of these, so it may reuse them too.
  Scratch& scratch = ScratchBuffers();
  std::vector<Line>& lines = scratch.lines;
  std::vector<float>& advance = scratch.advance;
  lines.clear();
  advance.assign(text.size(), 0.0f);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != U'\n') advance[i] = face.Metrics(text[i]).advance * k;
  }
  auto widthOf = [&](size_t begin, size_t end) {
    while (end > begin && (text[end - 1] == U' ' || text[end - 1] == U'\t')) --end;
    float w = 0;
    for (size_t i = begin; i < end; ++i) w += advance[i];
    return w;
  };

  size_t lineStart = 0, lastBreak = 0;
  float pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t cp = text[i];
    if (cp == U'\n') {
      lines.push_back({lineStart, i, widthOf(lineStart, i)});
      lineStart = lastBreak = i + 1;
      pen = 0;
      continue;
    }
    const bool blank = cp == U' ' || cp == U'\t';
    if (IsWideCodepoint(cp) && i > lineStart && !NoBreakBefore(cp)) lastBreak = i;
    if (!blank && pen + advance[i] > maxWidth && i > lineStart) {
      // Break at the last opportunity, or inside the word when there is none.
      const size_t at = lastBreak > lineStart ? lastBreak : i;
      lines.push_back({lineStart, at, widthOf(lineStart, at)});
      lineStart = lastBreak = at;
      pen = 0;
      for (size_t j = at; j < i; ++j) pen += advance[j];
    }
    pen += advance[i];
    const bool closerNext = i + 1 < text.size() && NoBreakBefore(text[i + 1]);
    if (blank || (IsWideCodepoint(cp) && !closerNext)) lastBreak = i + 1;
  }
  lines.push_back({lineStart, text.size(), widthOf(lineStart, text.size())});

  const float boxHeight = face.lineHeight() * k;
  const float lineStep = boxHeight * settings.lineSpacing;
  const float totalHeight = lineStep * static_cast<float>(lines.size() - 1) + boxHeight;
  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);

  const int column = static_cast<int>(settings.alignment) % 3;  // 0 left, 1 centre, 2 right
  const int row = static_cast<int>(settings.alignment) / 3;     // 0 upper, 1 middle, 2 lower
  const UiRect& r = settings.rect;
  float top = r.y + r.height;
  if (row == 1) top = r.y + r.height * 0.5f + totalHeight * 0.5f;
  if (row == 2) top = r.y + totalHeight;

  const uint32_t generationBefore = face.generation();
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& l = lines[li];
    float x = r.x;
    if (column == 1) x = r.x + (r.width - l.width) * 0.5f;
    if (column == 2) x = r.x + r.width - l.width;
    const float lineTop = top - lineStep * static_cast<float>(li);
    for (size_t i = l.begin; i < l.end; ++i) {
      LaidOutGlyph g;
      g.codepoint = text[i];
      g.line = static_cast<int>(li);
      const FontFace::Glyph& fg = rasterize ? face.Rasterized(text[i]) : face.Metrics(text[i]);
      if (rasterize && fg.hasBitmap) {
        g.hasBitmap = true;
        g.atlasX = fg.atlasX;
        g.atlasY = fg.atlasY;
        g.atlasWidth = fg.width;
        g.atlasHeight = fg.height;
        const float w = fg.width * k, h = fg.height * k;
        g.box = {x + fg.offsetX * k, lineTop - fg.offsetY * k - h, w, h};
      } else {
        g.box = {x, lineTop - boxHeight, advance[i], boxHeight};
      }
      out.glyphs.push_back(g);
      x += advance[i];
    }
  }
  out.lineCount = static_cast<int>(lines.size());
  out.size = {widest, totalHeight};
  out.atlasGeneration = face.generation();
  out.fits = totalHeight <= r.height + 0.01f && (settings.wrap ? true : widest <= r.width + 0.01f);
  if (settings.wrap) {
    for (const Line& l : lines) {
      if (l.width > r.width + 0.01f) out.fits = false;  // a single glyph wider than the line
    }
  }
  // A glyph that cleared a full atlas made the earlier atlas positions stale: lay out
  // again, once (a text too big for a whole atlas keeps what it got).
  if (rasterize && face.generation() != generationBefore && allowRetry) {
    RunOnce(text, settings, face, true, out, false);
  }
}

}  // namespace

void TextLayout::Run(const std::u32string& text, const TextLayoutSettings& settings, FontFace& face, bool rasterize,
                     TextLayoutResult& out) {
  RunOnce(text, settings, face, rasterize, out, true);
}

}  // namespace engine
