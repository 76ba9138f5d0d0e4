// Text: cached layout with best fit, and its glyph quads.
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font_library.h"
#include "engine/ui/ui_mesh_builder.h"

namespace engine {

const TextLayoutResult& Text::layout() {
  const UiPlacement p = RectTransform::PlacementOf(*gameObject());
  return LayoutFor(p.rect, p.toWindow.UniformScale(), p.canvasScale, false);
}

Vec2 Text::preferredSize() {
  const UiPlacement p = RectTransform::PlacementOf(*gameObject());
  FontLibrary& fonts = FontLibrary::Main();
  fonts.available();
  FontFace& face = fonts.Face(FontLibrary::BucketFor(fontSize * p.toWindow.UniformScale()));
  TextLayoutSettings settings{fontSize, p.rect, alignment, false, lineSpacing};
  TextLayoutResult measured;
  TextLayout::Run(DecodeUtf8(text), settings, face, false, measured);
  return measured.size;
}

void Text::PrepareGlyphs(std::string_view shown) {
  if (shown.empty() || shown == text) {
    (void)layout();
    return;
  }
  std::string own = std::move(text);
  text.assign(shown);
  (void)layout();
  text = std::move(own);
}

float Text::LayoutScale(float scale, float canvasScale, bool observed) {
  if (observed) {
    if (scale != seenScale_) {
      seenScale_ = scale;
      heldFrames_ = 0;
    } else if (heldFrames_ < kScaleHoldFrames) {
      ++heldFrames_;
    }
  }
  // Outside the draw pass (never drawn, or measured between frames) the current scale is taken as it is.
  const bool settled = seenScale_ < 0 || (scale == seenScale_ && heldFrames_ >= kScaleHoldFrames);
  if (hasLayout_) {
    // Moving (a punch, a view opening or closing): scale the quads of the face it
    // has, so no step of the animation opens a face or lays glyphs out. A face
    // blown up past twice its size turns soft, so growth beyond that takes a bigger one.
    if (!settled && scale <= laidScale_ * 2.0f) return laidScale_;
    return scale;
  }
  // First seen far smaller than its canvas: scaling in from nothing. Lay out for
  // the size it comes to rest at rather than for a face of a few pixels.
  if (!settled && scale < canvasScale * 0.5f) return canvasScale;
  return scale;
}

const TextLayoutResult& Text::LayoutFor(const UiRect& rect, float pixelScale, float canvasScale, bool observed) {
  FontLibrary& fonts = FontLibrary::Main();
  fonts.available();  // opens the font (or warns) once
  const float restScale = canvasScale > 0 ? canvasScale : 1.0f;
  const float scale = LayoutScale(pixelScale > 0 ? pixelScale : restScale, restScale, observed);
  const int bucket = FontLibrary::BucketFor(fontSize * scale);
  FontFace& mainFace = fonts.Face(bucket);

  // Compared in place: building a key would copy the string every frame.
  if (hasLayout_ && key_.text == text && key_.fontSize == fontSize && key_.minFontSize == minFontSize &&
      key_.lineSpacing == lineSpacing && key_.alignment == alignment && key_.wrap == wrap &&
      key_.bestFit == bestFit && key_.rect == rect && key_.bucket == bucket &&
      // Best fit picks a face per trial size from the exact scale, not only the bucket.
      (!bestFit || key_.scale == scale) &&
      key_.generation == mainFace.generation() && result_.face &&
      result_.atlasGeneration == result_.face->generation()) {
    laidScale_ = scale;  // the same face serves the scale it now holds at
    return result_;
  }
  if (!hasLayout_ || key_.text != text) {
    // Room for a short label from the first layout on: a count that gains a
    // digit in play (a score, coins) then decodes without the heap.
    constexpr size_t kShortText = 24;
    if (decoded_.capacity() < kShortText) decoded_.reserve(kShortText);
    DecodeUtf8(text, decoded_);
    key_.text.assign(text);  // into the key's own storage: a changing counter allocates nothing
  }

  TextLayoutSettings settings{fontSize, rect, alignment, wrap, lineSpacing};
  if (bestFit) {
    // Measure downwards one unit at a time; only the chosen size gets rasterised.
    const float smallest = std::max(1.0f, std::min(minFontSize, fontSize));
    if (!hasLayout_ || key_.fontSize != fontSize || key_.minFontSize != minFontSize || key_.bucket != bucket) {
      // Open every face the fit may try now, so a score that grows past its
      // width later in the run measures with faces it already has.
      for (float s = fontSize; s > smallest; s = std::max(smallest, s - 1.0f)) fonts.Face(FontLibrary::BucketFor(s * scale));
      fonts.Face(FontLibrary::BucketFor(smallest * scale));
    }
    float size = fontSize;
    while (size > smallest) {
      settings.fontSize = size;
      TextLayout::Run(decoded_, settings, fonts.Face(FontLibrary::BucketFor(size * scale)), false, measured_);
      if (measured_.fits) break;
      size = std::max(smallest, size - 1.0f);
    }
    settings.fontSize = size;
  }
  FontFace& face = fonts.Face(FontLibrary::BucketFor(settings.fontSize * scale));
  TextLayout::Run(decoded_, settings, face, true, result_);
  ++layoutRuns_;
  key_.fontSize = fontSize;
  key_.minFontSize = minFontSize;
  key_.lineSpacing = lineSpacing;
  key_.alignment = alignment;
  key_.wrap = wrap;
  key_.bestFit = bestFit;
  key_.rect = rect;
  key_.bucket = bucket;
  key_.scale = scale;
  key_.generation = mainFace.generation();
  laidScale_ = scale;
  hasLayout_ = true;
  return result_;
}

void Text::Populate(UiMeshBuilder& builder, const UiPlacement& placement, const Color& tint) {
  const Color drawColor = Multiply(color, tint);
  if (text.empty() || drawColor.a <= 0) return;
  const TextLayoutResult& laid =
      LayoutFor(placement.rect, placement.toWindow.UniformScale(), placement.canvasScale, true);
  if (!laid.face) return;
  builder.SetMaterial(&laid.face->atlas(), nullptr, material);
  // Behind the glyphs, in drawing order: shadow, outline, then the text itself.
  if (shadowColor.a > 0 && (shadowOffset.x != 0 || shadowOffset.y != 0)) {
    AddGlyphs(builder, laid, placement, {shadowOffset.x, -shadowOffset.y}, Multiply(shadowColor, tint));
  }
  if (outlineWidth > 0 && outlineColor.a > 0) {
    // Eight copies around the glyph read as a solid rim at HUD sizes.
    static constexpr float kDiagonal = 0.7071f;
    static constexpr Vec2 kRing[8] = {{1, 0},  {-1, 0}, {0, 1},  {0, -1}, {kDiagonal, kDiagonal},
                                      {-kDiagonal, kDiagonal}, {kDiagonal, -kDiagonal}, {-kDiagonal, -kDiagonal}};
    const Color rim = Multiply(outlineColor, tint);
    for (const Vec2& d : kRing) AddGlyphs(builder, laid, placement, d * outlineWidth, rim);
  }
  AddGlyphs(builder, laid, placement, {0, 0}, drawColor);
}

void Text::AddGlyphs(UiMeshBuilder& builder, const TextLayoutResult& laid, const UiPlacement& placement, Vec2 offset,
                     const Color& drawColor) const {
  const Image& atlas = laid.face->atlas();
  const float invW = 1.0f / static_cast<float>(std::max(1, atlas.width()));
  const float invH = 1.0f / static_cast<float>(std::max(1, atlas.height()));
  for (const LaidOutGlyph& g : laid.glyphs) {
    if (!g.hasBitmap) continue;
    // Atlas rows run top to bottom, texture v runs bottom to top.
    const float u0 = g.atlasX * invW, u1 = (g.atlasX + g.atlasWidth) * invW;
    const float vTop = 1.0f - g.atlasY * invH, vBottom = 1.0f - (g.atlasY + g.atlasHeight) * invH;
    const float x = g.box.x + offset.x, y = g.box.y + offset.y;
    const float w = g.box.width, h = g.box.height;
    const uint32_t first = builder.AddVertex(placement.toWindow.Apply({x, y}), {u0, vBottom}, drawColor);
    builder.AddVertex(placement.toWindow.Apply({x, y + h}), {u0, vTop}, drawColor);
    builder.AddVertex(placement.toWindow.Apply({x + w, y + h}), {u1, vTop}, drawColor);
    builder.AddVertex(placement.toWindow.Apply({x + w, y}), {u1, vBottom}, drawColor);
    builder.AddQuad(first);
  }
}

}  // namespace engine
