/*
 * Turns a button click into a call of a view's handler by name. Awake finds the view among the
 * parents and subscribes to the Button; Invoke then passes the handler name and argument to
 * HandleClick while the view is interactive.
 */
#include "game/ui/view_button.h"

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "game/ui/stackable_view.h"

namespace dapple {

void ViewButton::Awake() {
  view_ = GetComponentInParent<StackableView>();
  engine::Button* button = GetComponent<engine::Button>();
  if (!button) {
    engine::Log::Warning("[ViewButton] '" + gameObject()->Path() + "' has no Button; handler '" + handler +
                         "' is never called");
    return;
  }
  // The listener holds a reference instead of this, so a click after the component is gone does
  // nothing.
  const engine::Ref<ViewButton> self(this);
  button->onClick.AddListener([self] {
    if (ViewButton* b = self.Get()) b->Invoke();
  });
}

void ViewButton::Invoke() {
  StackableView* view = view_.Get();
  // A popped view is on its way out; its buttons must not act again.
  if (!view || !view->interactive()) return;
  // HandleClick stands first in the condition, so it runs on every click; the flag silences just
  // the repeated warning.
  if (!view->HandleClick(handler, argument) && !reported_) {
    reported_ = true;
    engine::Log::Warning("[ViewButton] " + view->TypeName() + " has no handler '" + handler + "' (button '" +
                         gameObject()->Path() + "')");
  }
}

}  // namespace dapple
