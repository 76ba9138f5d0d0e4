// DesktopControls: the keyboard's stand-in for the in-game view's steering
// buttons. Left, Right and Forward press and release the controller's
// controls exactly as the on-screen buttons do; the app adds it to the scene.
#pragma once

#include "engine/scene/component.h"

namespace dapple {

class DesktopControls : public engine::Component {
 public:
  void Update() override;
};

}  // namespace dapple
