// SharePreRender: the off-screen twin of the share card. Its cube stands on
// the "Share" render layer, which only the share camera draws, somewhere far
// from the world; the camera draws it into a render texture. The UI toolkit
// draws only to the screen, so the picture's two labels are laid out with the
// game's font and drawn onto the read-back image here: their Text components
// describe size, colour and alignment, their rectangles are picture pixels
// around the picture's centre.
#pragma once

#include <string>

#include "engine/core/image.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"

namespace dapple {

class SharePreRender : public engine::Component {
 public:
  static constexpr float kModelDistance = 50.0f;  // units behind the holder, along the model's backward
  static constexpr float kModelScale = 2.0f;      // times the model's own scale

  engine::Ref<engine::Text> cubeName, cubeDesc;
  engine::Ref<engine::GameObject> cubeRoot;
  engine::Ref<engine::GameObject> model;

  void SetCube(const std::string& resId);
  // Draws both labels onto `picture` (rows top to bottom).
  void DrawLabels(engine::Image& picture) const;
  // Draws `label`'s text into its rectangle on `picture`; false when nothing could be drawn (no font).
  static bool DrawLabel(engine::Image& picture, const engine::Text& label);
};

// The rotation of a cube on the card and in the picture: half a turn, then a slight tilt.
engine::Quat ShareCubeRotation();

}  // namespace dapple
