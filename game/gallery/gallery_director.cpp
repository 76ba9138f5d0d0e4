/*
 * Turns the gallery's camera pivot a little each frame and counts button clicks into a label, with
 * a sound. It also registers this component and CreatureStage by name, with the fields a scene may
 * set. Each reference is checked before use, so a scene can leave any of them out.
 */
#include "game/gallery/gallery_director.h"

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/resources/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/gallery/creature_stage.h"

namespace dapple {

void GalleryDirector::Start() {
  if (engine::Button* button = countButton.Get()) {
    // The listener holds a Ref, not a bare this, so a click after the director is gone does
    // nothing.
    const engine::Ref<GalleryDirector> self(this);
    button->onClick.AddListener([self] {
      if (GalleryDirector* d = self.Get()) d->OnClickCount();
    });
  }
  if (engine::Text* label = countLabel.Get()) label->text = engine::Localization::Main().Format("gallery_clicks", clicks);
}

void GalleryDirector::Update() {
  if (engine::GameObject* pivot = cameraPivot.Get()) {
    // Scaled by frame time, so the speed is independent of frame rate: 20 degrees per second makes
    // a full turn in 18 seconds.
    pivot->transform().Rotate(engine::Vec3(0, degreesPerSecond * engine::Time::deltaTime(), 0));
  }
}

void GalleryDirector::OnClickCount() {
  ++clicks;
  if (engine::Text* label = countLabel.Get()) label->text = engine::Localization::Main().Format("gallery_clicks", clicks);
  if (engine::AudioSource* sound = clickSound.Get()) sound->Play();
}

void RegisterGalleryComponents() {
  engine::ComponentRegistry::Main()
      .Register<GalleryDirector>("GalleryDirector")
      .Field("cameraPivot", &GalleryDirector::cameraPivot)
      .Field("countButton", &GalleryDirector::countButton)
      .Field("countLabel", &GalleryDirector::countLabel)
      .Field("clickSound", &GalleryDirector::clickSound)
      .Field("degreesPerSecond", &GalleryDirector::degreesPerSecond);
  engine::ComponentRegistry::Main()
      .Register<CreatureStage>("CreatureStage")
      .Field("creature", &CreatureStage::creature)
      .Field("repeatSeconds", &CreatureStage::repeatSeconds);
}

}  // namespace dapple
