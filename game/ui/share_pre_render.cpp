/*
 * Stages a cube model for the share camera and paints the two captions into the image read back
 * from it. SetCube stores the captions in the Text components and puts a fresh model under the
 * holder; DrawLabels later reads those same components, so SetCube has to come first for the text
 * to match the cube. Painting is done on the CPU, by sampling glyphs from the font atlas and
 * blending them into the picture's pixels.
 */
#include "game/ui/share_pre_render.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/l10n/localization.h"
#include "engine/resources/resources.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/ui/font_library.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_layout.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"

namespace dapple {

// The card and the picture both take their pose from here, so a change shows in both.
engine::Quat ShareCubeRotation() {
  return engine::math::Euler({0, 180, 0}) * engine::math::Euler({7, 30, 3});
}

void SharePreRender::SetCube(const std::string& resId) {
  const CubeSpec* spec = CubeSpec::Find(resId);
  // An unknown id returns before anything changes, so captions and model still belong together.
  if (!spec) {
    engine::Log::Warning("[SharePreRender] no cube '" + resId + "'; the picture keeps its cube");
    return;
  }
  engine::Localization& l10n = engine::Localization::Main();
  if (engine::Text* t = cubeName.Get()) t->SetText(l10n.Get(spec->name));
  if (engine::Text* t = cubeDesc.Get()) t->SetText(l10n.Get(spec->desc));
  if (engine::GameObject* old = model.Get()) old->scene()->Destroy(old);
  engine::GameObject* holder = cubeRoot.Get();
  engine::GameObject* created =
      engine::Resources::Instantiate("Cubes/" + resId, holder ? &holder->transform() : &transform());
  if (!created) return;
  if (Cube* gameplay = created->GetComponent<Cube>()) created->scene()->Destroy(gameplay);
  created->SetLayerRecursively(engine::Layers::kShare);
  // Taken before SetLocalRotation replaces the rotation, so the direction comes from the model's
  // own orientation. For an unrotated model it is (0, 0, -1), which puts the model at (0, 0, -50).
  const engine::Vec3 backward = -(created->transform().rotation() * engine::Vec3(0, 0, 1));
  created->transform().SetLocalPosition(backward * kModelDistance);
  created->transform().SetLocalRotation(ShareCubeRotation());
  created->transform().SetLocalScale(created->transform().localScale() * kModelScale);
  model = created;
}

void SharePreRender::DrawLabels(engine::Image& picture) const {
  if (const engine::Text* t = cubeName.Get()) DrawLabel(picture, *t);
  if (const engine::Text* t = cubeDesc.Get()) DrawLabel(picture, *t);
}

bool SharePreRender::DrawLabel(engine::Image& picture, const engine::Text& label) {
  engine::FontLibrary& fonts = engine::FontLibrary::Main();
  if (label.text.empty() || !fonts.available() || picture.width() <= 0) return false;
  const engine::RectTransform* rect = label.gameObject()->GetComponent<engine::RectTransform>();
  const engine::Vec2 center = rect ? rect->anchoredPosition : engine::Vec2(0, 0);
  const engine::Vec2 size = rect ? rect->sizeDelta : engine::Vec2(picture.width(), picture.height());
  const float width = static_cast<float>(picture.width()), height = static_cast<float>(picture.height());

  engine::TextLayoutSettings settings;
  settings.fontSize = label.fontSize;
  settings.alignment = label.alignment;
  // Turns a centre-based rectangle into one measured from the picture's bottom left. On a 720 x
  // 720 picture, a 600 x 100 label at (0, -200) starts at x = 360 + 0 - 300 = 60 and y = 360 - 200
  // - 50 = 110.
  settings.rect = engine::UiRect(width / 2 + center.x - size.x / 2, height / 2 + center.y - size.y / 2, size.x, size.y);
  engine::FontFace& face = fonts.Face(engine::FontLibrary::BucketFor(label.fontSize));
  engine::TextLayoutResult laid;
  engine::TextLayout::Run(engine::DecodeUtf8(label.text), settings, face, true, laid);

  const engine::Image& atlas = face.atlas();
  const std::vector<uint8_t>& source = atlas.pixels();
  std::vector<uint8_t>& target = picture.MutablePixels();
  const engine::Color ink = label.color;
  bool drew = false;
  for (const engine::LaidOutGlyph& glyph : laid.glyphs) {
    // A zero box size would divide by zero below, and an empty atlas cell would give clamp an
    // upper bound of -1.
    if (!glyph.hasBitmap || glyph.box.width <= 0 || glyph.box.height <= 0) continue;
    if (glyph.atlasWidth <= 0 || glyph.atlasHeight <= 0) continue;
    const int x0 = static_cast<int>(std::floor(glyph.box.x));
    const int x1 = static_cast<int>(std::ceil(glyph.box.x + glyph.box.width));
    const int y0 = static_cast<int>(std::floor(glyph.box.y));
    const int y1 = static_cast<int>(std::ceil(glyph.box.y + glyph.box.height));
    for (int py = std::max(0, y0); py < std::min(picture.height(), y1); ++py) {
      // Layout y grows upwards, image and atlas rows downwards.
      const float v = 1.0f - (static_cast<float>(py) + 0.5f - glyph.box.y) / glyph.box.height;
      // Rounding the box outwards lets pixel centres fall outside it. With box.y 10.8, height 5
      // and 20 atlas rows, py 10 gives v = 1.06 and row 21, which clamps to 19.
      const int sy = glyph.atlasY + std::clamp(static_cast<int>(v * glyph.atlasHeight), 0, glyph.atlasHeight - 1);
      const int row = picture.height() - 1 - py;
      for (int px = std::max(0, x0); px < std::min(picture.width(), x1); ++px) {
        const float u = (static_cast<float>(px) + 0.5f - glyph.box.x) / glyph.box.width;
        const int sx = glyph.atlasX + std::clamp(static_cast<int>(u * glyph.atlasWidth), 0, glyph.atlasWidth - 1);
        const size_t from = (static_cast<size_t>(sy) * atlas.width() + sx) * 4;
        if (from + 3 >= source.size()) continue;
        const float alpha = source[from + 3] / 255.0f * ink.a;
        if (alpha <= 0) continue;
        uint8_t* to = target.data() + (static_cast<size_t>(row) * picture.width() + px) * 4;
        const float channels[3] = {ink.r, ink.g, ink.b};
        for (int c = 0; c < 3; ++c) {
          // Ink over picture: a byte of 100 under full white ink at alpha 0.5 becomes 50 + 127.5,
          // rounded to 178.
          to[c] = static_cast<uint8_t>(std::lround(to[c] * (1 - alpha) + channels[c] * 255.0f * alpha));
        }
        to[3] = 255;
        drew = true;
      }
    }
  }
  return drew;
}

}  // namespace dapple
