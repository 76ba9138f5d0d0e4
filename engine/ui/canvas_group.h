// CanvasGroup: fades and gates a whole subtree at once. Views fade in and out
// with `alpha`, and stop taking clicks with `interactable` (hits still land
// but controls ignore them) or `blocksRaycasts` (hits pass through).
#pragma once

#include "engine/scene/component.h"

namespace engine {

class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace engine
