// UiGraphic: the base of everything the UI draws (images, text). It carries
// the colour, whether pointer hits stop at it, and an optional material.
#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Material;
class Selectable;
class UiMeshBuilder;

class UiGraphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  // False: pointer hits pass through to whatever lies below.
  bool raycastTarget = true;
  // Opaque to the UI; forwarded to the draw batch (null: the default UI material).
  const Material* material = nullptr;

  // Appends this graphic's triangles. `tint` already holds the state tint and the group alpha.
  virtual void Populate(UiMeshBuilder& builder, const UiPlacement& placement, const Color& tint) = 0;

  // The control whose state tints this graphic (set by Selectable).
  Selectable* tintSource() const { return tintSource_.Get(); }

 protected:
  static Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

 private:
  friend class Selectable;
  Ref<Selectable> tintSource_;
};

}  // namespace engine
