// GalleryDirector: the cube gallery, a stand-alone scene for looking at
// models under the game's light: the camera circles the display, a button
// counts clicks with a sound, and labels show Latin and CJK text.
#pragma once

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine

namespace dapple {

class GalleryDirector : public engine::Component {
 public:
  void Start() override;
  void Update() override;
  void OnClickCount();

  engine::Ref<engine::GameObject> cameraPivot;  // turned about its vertical axis
  engine::Ref<engine::Button> countButton;
  engine::Ref<engine::Text> countLabel;
  engine::Ref<engine::AudioSource> clickSound;
  float degreesPerSecond = 20.0f;
  int clicks = 0;
};

void RegisterGalleryComponents();

}  // namespace dapple
