// Text: cached layout with best fit, and its glyph quads.
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/font_library.h"
#include "engine/ui/ui_mesh_builder.h"

namespace engine {

const TextLayoutResult& Text::layout() {
  const UiPlacement p = RectTransform::PlacementOf(*gameObject());
  return LayoutFor(p.rect, p.toWindow.UniformScale());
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

const TextLayoutResult& Text::LayoutFor(const UiRect& rect, float pixelScale) {
  FontLibrary& fonts = FontLibrary::Main();
  fonts.available();  // opens the font (or warns) once
  const float scale = pixelScale > 0 ? pixelScale : 1.0f;
  const int bucket = FontLibrary::BucketFor(fontSize * scale);
  FontFace& mainFace = fonts.Face(bucket);

  // Compared in place: building a key would copy the string every frame.
  if (hasLayout_ && key_.text == text && key_.fontSize == fontSize && key_.minFontSize == minFontSize &&
      key_.lineSpacing == lineSpacing && key_.alignment == alignment && key_.wrap == wrap &&
      key_.bestFit == bestFit && key_.rect == rect && key_.bucket == bucket &&
      key_.generation == mainFace.generation() && result_.face &&
      result_.atlasGeneration == result_.face->generation()) {
    return result_;
  }
  Key key{text, fontSize, minFontSize, lineSpacing, alignment, wrap, bestFit, rect, bucket, mainFace.generation()};
  if (!hasLayout_ || key.text != key_.text) decoded_ = DecodeUtf8(text);

  TextLayoutSettings settings{fontSize, rect, alignment, wrap, lineSpacing};
  if (bestFit) {
    // Measure downwards one unit at a time; only the chosen size gets rasterised.
    const float smallest = std::max(1.0f, std::min(minFontSize, fontSize));
    float size = fontSize;
    TextLayoutResult measured;
    while (size > smallest) {
      settings.fontSize = size;
      TextLayout::Run(decoded_, settings, fonts.Face(FontLibrary::BucketFor(size * scale)), false, measured);
      if (measured.fits) break;
      size = std::max(smallest, size - 1.0f);
    }
    settings.fontSize = size;
  }
  FontFace& face = fonts.Face(FontLibrary::BucketFor(settings.fontSize * scale));
  TextLayout::Run(decoded_, settings, face, true, result_);
  key.generation = mainFace.generation();
  key_ = std::move(key);
  hasLayout_ = true;
  return result_;
}

void Text::Populate(UiMeshBuilder& builder, const UiPlacement& placement, const Color& tint) {
  const Color drawColor = Multiply(color, tint);
  if (text.empty() || drawColor.a <= 0) return;
  const TextLayoutResult& laid = LayoutFor(placement.rect, placement.toWindow.UniformScale());
  if (!laid.face) return;
  const Image& atlas = laid.face->atlas();
  const float invW = 1.0f / static_cast<float>(std::max(1, atlas.width()));
  const float invH = 1.0f / static_cast<float>(std::max(1, atlas.height()));
  builder.SetMaterial(&atlas, nullptr, material);
  for (const LaidOutGlyph& g : laid.glyphs) {
    if (!g.hasBitmap) continue;
    // Atlas rows run top to bottom, texture v runs bottom to top.
    const float u0 = g.atlasX * invW, u1 = (g.atlasX + g.atlasWidth) * invW;
    const float vTop = 1.0f - g.atlasY * invH, vBottom = 1.0f - (g.atlasY + g.atlasHeight) * invH;
    const UiRect& b = g.box;
    const uint32_t first = builder.AddVertex(placement.toWindow.Apply({b.x, b.y}), {u0, vBottom}, drawColor);
    builder.AddVertex(placement.toWindow.Apply({b.x, b.y + b.height}), {u0, vTop}, drawColor);
    builder.AddVertex(placement.toWindow.Apply({b.x + b.width, b.y + b.height}), {u1, vTop}, drawColor);
    builder.AddVertex(placement.toWindow.Apply({b.x + b.width, b.y}), {u1, vBottom}, drawColor);
    builder.AddQuad(first);
  }
}

}  // namespace engine
