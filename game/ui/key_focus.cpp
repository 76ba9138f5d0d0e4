/*
 * Moves a highlight through a view's active controls by key and presses the chosen one. Update
 * does the work each frame: it checks that its view is on top, turns keys into a focus index, and
 * lets Focused and Highlight apply it. The index counts active controls only, so it can shift as
 * controls appear or hide.
 */
#include "game/ui/key_focus.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "game/ui/stackable_view.h"
#include "game/ui/ui_manager.h"
#include "game/ui/view_button.h"

namespace dapple {

std::vector<engine::GameObject*> KeyFocus::ActiveItems() const {
  std::vector<engine::GameObject*> found;
  for (const std::string& path : items) {
    engine::GameObject* o = gameObject()->Find(path);
    if (o && o->activeInHierarchy()) found.push_back(o);
  }
  return found;
}

engine::GameObject* KeyFocus::Focused() {
  const std::vector<engine::GameObject*> active = ActiveItems();
  if (active.empty()) return nullptr;
  // The list may have shrunk since the last call, so the index is pulled back to the last active
  // control.
  focus = std::clamp(focus, 0, static_cast<int>(active.size()) - 1);
  return active[static_cast<size_t>(focus)];
}

void KeyFocus::Highlight(engine::GameObject* item) {
  engine::GameObject* old = highlighted_.Get();
  if (old == item) return;
  if (old) old->transform().SetLocalScale({1, 1, 1});
  highlighted_ = item;
  if (item) item->transform().SetLocalScale({kFocusScale, kFocusScale, 1});
}

void KeyFocus::Update() {
  using engine::Input;
  using engine::Key;
  StackableView* view = GetComponent<StackableView>();
  if (!view || !view->interactive()) return;
  UIStack* stack = UIManager::Inst()->stack.Get();
  if (!stack || stack->empty() || stack->topView() != view) return;
  const int count = static_cast<int>(ActiveItems().size());
  if (count == 0) return;
  const bool back = Input::GetKeyDown(Key::Left) || Input::GetKeyDown(Key::Forward);
  const bool next = Input::GetKeyDown(Key::Right);
  const bool press = Input::GetKeyDown(Key::Confirm);
  if (!back && !next && !press) {
    if (shown_) Highlight(Focused());  // a control may have come or gone
    return;
  }
  // Adding count before the remainder keeps the value from going negative: with 4 controls, 0
  // steps back to 3. The first key press only reveals the focus.
  if (shown_ && back) focus = (std::clamp(focus, 0, count - 1) + count - 1) % count;
  if (shown_ && next) focus = (std::clamp(focus, 0, count - 1) + 1) % count;
  shown_ = true;
  engine::GameObject* item = Focused();
  Highlight(item);
  if (!press || !item) return;
  // A ViewButton takes precedence, so a control with both components is triggered once.
  if (ViewButton* binding = item->GetComponent<ViewButton>()) {
    binding->Invoke();
  } else if (engine::Button* button = item->GetComponent<engine::Button>()) {
    button->onClick.Invoke();
  }
}

}  // namespace dapple
