// Selectable: interactability through canvas groups and the state tint.
#include "engine/ui/selectable.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_graphic.h"

namespace engine {

// The old graphic is released only while its tint still comes from this control, so one since
// claimed by another Selectable is left alone. After a null, OnEnable falls back to this object's
// own graphic.
void Selectable::SetTargetGraphic(UiGraphic* graphic) {
  if (UiGraphic* old = targetGraphic_.Get(); old && old->tintSource_ == this) old->tintSource_.Reset();
  targetGraphic_ = graphic;
  explicitTarget_ = true;
  if (graphic) graphic->tintSource_ = this;
}

// Disabled groups and those awaiting destruction are skipped.
bool Selectable::GroupsAllowInteraction(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      auto* group = dynamic_cast<const CanvasGroup*>(c.get());
      if (group && group->enabled() && !group->destroyRequested() && !group->interactable) return false;
    }
  }
  return true;
}

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(*gameObject());
}

// Disabled wins over pressed.
Color Selectable::CurrentTint() const {
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

// An explicit target that still exists is kept; otherwise the graphic is looked up again on each
// enable.
void Selectable::OnEnable() {
  if (!explicitTarget_ || !targetGraphic_) {
    if (UiGraphic* graphic = GetComponent<UiGraphic>()) {
      targetGraphic_ = graphic;
      graphic->tintSource_ = this;
    }
  } else if (UiGraphic* graphic = targetGraphic_.Get()) {
    graphic->tintSource_ = this;
  }
}

// Without this, a control disabled mid-press would come back showing pressedColor.
void Selectable::OnDisable() { pressed_ = false; }

}  // namespace engine
