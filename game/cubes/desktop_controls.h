// DesktopControls: the keyboard's stand-in for the in-game view's steering
// buttons. Left, Right and Forward press and release the controller's
// controls exactly as the on-screen buttons do; the app adds it to the scene.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace dapple {

class GameManager;

class DesktopControls : public engine::Component {
 public:
  void Update() override;

 private:
  // A key that went down and up within one frame is let go in the next one:
  // the controller reads a side press on a frame in which it is held.
  bool releaseLeft_ = false;
  bool releaseRight_ = false;
  engine::Ref<GameManager> gameManager_;
};

}  // namespace dapple
