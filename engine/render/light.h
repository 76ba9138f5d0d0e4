// Light: the scene's directional light (shining along its transform's
// forward) and the ambient colour. Values may change every frame (tweens).
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Light : public Component {
 public:
  Color color{1.0f, 0.96f, 0.88f, 1};
  float intensity = 1.0f;
  Color ambientColor{0.48f, 0.52f, 0.62f, 1};
  bool shadows = true;
  float shadowStrength = 0.55f;  // 0: shadows invisible, 1: only ambient in shadow

  Vec3 direction() const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
