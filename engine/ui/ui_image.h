// UiImage: a textured, tinted rectangle. It shows a sprite (an Image and a
// uv sub-rectangle) or a render texture (a 3D view inside the UI), optionally
// keeping the sprite's aspect, and can be partly filled: horizontally,
// vertically or radially (a clock wipe).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/image.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

class RenderTexture;

class UiImage : public UiGraphic {
 public:
  enum class FillMethod { None, Horizontal, Vertical, Radial360 };
  // Where the fill starts. Horizontal: Left, Right. Vertical: Bottom, Top. Radial360: all four.
  enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

  Ref<const Image> sprite;                // null: plain colour
  Vec4 uvRect{0, 0, 1, 1};                // x, y, width, height in texture coordinates (0,0 bottom-left)
  const RenderTexture* renderTexture = nullptr;  // owned by the renderer; wins over the sprite
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;                   // 0..1
  FillOrigin fillOrigin = FillOrigin::Left;
  bool fillClockwise = true;              // Radial360 only
  bool preserveAspect = false;

  void SetSprite(const Image* image, Vec4 uv = {0, 0, 1, 1}) {
    sprite = image;
    uvRect = uv;
  }

  // The shape to draw in normalised coordinates of the drawn rectangle:
  // points (0,0) bottom-left .. (1,1) top-right, and triangles over them.
  struct Shape {
    std::vector<Vec2> points;
    std::vector<uint32_t> triangles;
  };
  void BuildShape(Shape& out) const;
  // The rectangle actually covered: `rect` itself, or the sprite's aspect fitted inside it.
  UiRect DrawnRect(const UiRect& rect) const;

  void Populate(UiMeshBuilder& builder, const UiPlacement& placement, const Color& tint) override;
};

}  // namespace engine
