// Text: a label. A UTF-8 string in one font size and colour, aligned in its
// rectangle, wrapped to its width, optionally shrunk until it fits (best
// fit). The layout is cached and redone only when something it depends on
// changes, so a static label costs no measuring per frame.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/ui/text_layout.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

class Text : public UiGraphic {
 public:
  std::string text;
  float fontSize = 32;  // canvas units per em
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = true;     // wrap at the rectangle's width; false lets lines run over
  bool bestFit = false; // shrink (down to minFontSize) until the text fits the rectangle
  float minFontSize = 10;
  float lineSpacing = 1;
  // Readability over busy backgrounds: an outline drawn around every glyph
  // (width in canvas units, 0 = none) and a drop shadow (offset in canvas
  // units, y down; zero = none). Both reuse the glyph quads of the one layout.
  Color outlineColor{0, 0, 0, 0.75f};
  float outlineWidth = 0;
  Color shadowColor{0, 0, 0, 0.5f};
  Vec2 shadowOffset{0, 0};

  void SetText(std::string value) { text = std::move(value); }

  // Frames a changing on-screen scale must hold still before the text is laid
  // out again at its own size; until then the quads of the face it has are scaled.
  static constexpr int kScaleHoldFrames = 2;

  // The layout at the element's current rectangle and screen scale.
  const TextLayoutResult& layout();
  int glyphCount() { return static_cast<int>(layout().glyphs.size()); }
  int lineCount() { return layout().lineCount; }
  // The size used after best fit.
  float renderedFontSize() { return layout().fontSize; }
  // Width of the widest line and the height of all lines, canvas units.
  Vec2 textSize() { return layout().size; }
  // How often the glyphs were laid out (a cached layout reused does not count).
  uint32_t layoutRuns() const { return layoutRuns_; }
  // Size of the text on one line per explicit newline, at fontSize (no wrap, no best fit).
  Vec2 preferredSize();
  // While loading: puts into the atlas now the glyphs this label will show,
  // `shown` (its own text when empty) laid out as it would be drawn (best fit
  // included) at its rest size, so a view first opened in play adds none.
  // Works on inactive labels (a view's template); the label keeps its text.
  void PrepareGlyphs(std::string_view shown = {});

  void Populate(UiMeshBuilder& builder, const UiPlacement& placement, const Color& tint) override;

 private:
  // `observed` marks the draw pass, the one caller that sees every frame's scale.
  const TextLayoutResult& LayoutFor(const UiRect& rect, float pixelScale, float canvasScale, bool observed);
  // The screen scale the face is chosen for: the current one once it holds,
  // the one laid out at while it moves.
  float LayoutScale(float scale, float canvasScale, bool observed);
  void AddGlyphs(UiMeshBuilder& builder, const TextLayoutResult& laid, const UiPlacement& placement, Vec2 offset,
                 const Color& color) const;

  struct Key {
    std::string text;
    float fontSize = -1, minFontSize = 0, lineSpacing = 0;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = false, bestFit = false;
    UiRect rect;
    int bucket = 0;
    float scale = 0;
    uint32_t generation = 0;
  };
  Key key_;
  bool hasLayout_ = false;
  float laidScale_ = 0;    // the screen scale the current layout's face was chosen for
  float seenScale_ = -1;   // the draw pass's scale last frame (-1: never drawn)
  int heldFrames_ = 0;     // frames seenScale_ has held
  uint32_t layoutRuns_ = 0;
  std::u32string decoded_;
  TextLayoutResult result_;
  TextLayoutResult measured_;  // best-fit trials, kept to reuse their storage
};

}  // namespace engine
