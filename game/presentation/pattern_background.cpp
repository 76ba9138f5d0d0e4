/*
 * Gives an interface image its own pattern material, created on first use by whichever of
 * OnEnable, SetAlpha or an outside caller needs it first. Later calls reuse that copy.
 */
#include "game/presentation/pattern_background.h"

#include "engine/scene/game_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"

namespace dapple {

engine::Material* PatternBackground::material() {
  auto* image = GetComponent<engine::UiImage>();
  if (!image) return nullptr;
  if (!own_) {
    // A copy per element: the aspect belongs to this rectangle, not to every user of the material.
    own_ = image->material ? image->material->Copy() : std::make_unique<engine::Material>(kShader);
    // The image still holds its original material here, so the default colours go only to a newly
    // made one and never overwrite a template's.
    if (!image->material) {
      own_->SetColor("_BGColor", engine::Color(0.23f, 0.55f, 0.87f, 1));
      own_->SetColor("_FrontColor", engine::Color(0.33f, 0.65f, 0.95f, 1));
    }
    image->material = own_.get();
  }
  return own_.get();
}

void PatternBackground::OnEnable() {
  if (started_) return;
  started_ = true;
  engine::Material* m = material();
  const auto* rect = GetComponent<engine::RectTransform>();
  if (!m || !rect) return;
  const engine::Vec2 size = rect->size();
  // Height over width: 200 by 100 gives 0.5. A zero width is skipped to avoid dividing by it.
  if (size.x > 0) m->SetFloat("Aspect", size.y / size.x);
}

void PatternBackground::SetAlpha(float val) {
  engine::Material* m = material();
  if (!m) return;
  for (const char* name : {"_BGColor", "_FrontColor"}) {
    engine::Color c = m->GetColor(name);
    c.a = val;
    m->SetColor(name, c);
  }
}

}  // namespace dapple
