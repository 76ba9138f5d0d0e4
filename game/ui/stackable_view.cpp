/*
 * Gives stacked views their default behaviour: one-frame push and pop routines, showing and
 * hiding, a click handler that claims nothing, and a gate on input. Views override what they need.
 * Each view also owns a small object that its routines can be started under.
 */
#include "game/ui/stackable_view.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "game/ui/ui_stack.h"

namespace dapple {

class StackableView::RoutineOwner : public engine::Object {
 public:
  explicit RoutineOwner(StackableView& view) : view_(view) {}
  // Does not ask whether the view is active, so by this rule hiding a view does not end its
  // routines; a destroy request on the view, its object or its stack does, as does having no
  // stack.
  bool KeepsRoutinesAlive() const override {
    const engine::GameObject* o = view_.gameObject();
    const UIStack* stack = view_.stack_.Get();
    return !view_.destroyRequested() && o && !o->destroyRequested() && stack && !stack->destroyRequested();
  }

 private:
  StackableView& view_;
};

StackableView::StackableView() : routineOwner_(new RoutineOwner(*this)) {}

StackableView::~StackableView() { delete routineOwner_; }

engine::Object* StackableView::routineOwner() { return routineOwner_; }

void StackableView::Show() {
  if (engine::GameObject* o = gameObject()) o->SetActive(true);
}

void StackableView::Hide() {
  if (engine::GameObject* o = gameObject()) o->SetActive(false);
}

engine::Routine StackableView::OnStackPushAnimated() { co_await engine::NextFrame(); }

engine::Routine StackableView::OnStackPopAnimated() { co_await engine::NextFrame(); }

void StackableView::SetLabel(engine::Text* label, const std::string& value) {
  if (label && label->text != value) label->SetText(value);
}

bool StackableView::HandleClick(std::string_view /*handler*/, int /*argument*/) { return false; }

void StackableView::SetInteractive(bool value) {
  interactive_ = value;
  engine::GameObject* o = gameObject();
  if (!o) return;
  // The toolkit gates every control under a CanvasGroup; hits still land on
  // the view, so a tap during the exit routine reaches nothing below it either.
  engine::CanvasGroup* group = o->GetComponent<engine::CanvasGroup>();
  if (!group) {
    // Without a group nothing is gated here, so one is added at the first disabling.
    if (value) return;
    group = o->AddComponent<engine::CanvasGroup>();
  }
  group->interactable = value;
}

}  // namespace dapple
