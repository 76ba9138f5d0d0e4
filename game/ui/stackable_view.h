// StackableView: the base of every screen. The stack calls its hooks when the
// view is pushed and popped, runs its entrance and exit routines, and passes
// it the back key while it is on top. Buttons reach a view's handlers by name
// through ViewButton.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"

namespace engine {
class Text;
}  // namespace engine

namespace dapple {

class UIStack;

class StackableView : public engine::Component {
 public:
  StackableView();
  ~StackableView() override;

  void Show();
  void Hide();

  // Called once, right after the view went onto the stack.
  virtual void OnStackPush() {}
  // Called once, right after the view came off the stack.
  virtual void OnStackPop() {}
  // The entrance routine, run after the push. Default: waits one frame.
  virtual engine::Routine OnStackPushAnimated();
  // The exit routine, run after the pop; the view is destroyed when it ends. Default: waits one frame.
  virtual engine::Routine OnStackPopAnimated();
  // The back key went down while this view is on top.
  virtual void OnAndroidBackButton() {}
  // An arrow key (Up, Down, Left, Right) went down while this view is on top
  // and takes menu keys, before the stack moves the focus with it. True: the
  // view used the key itself (a carousel stepping), the focus stays.
  virtual bool OnMenuKey(engine::Key /*key*/) { return false; }

  // A button handler by name ("OnClickStart"), with the button's argument.
  // False when the view has no handler of that name.
  virtual bool HandleClick(std::string_view handler, int argument);

  // False from the moment the view is popped: it must take no more clicks
  // while its exit routine plays, or a double tap would act twice.
  bool interactive() const { return interactive_; }
  void SetInteractive(bool value);
  bool popped() const { return popped_; }

  // Writes `value` into `label` when it differs (a label that keeps its text costs no re-layout).
  static void SetLabel(engine::Text* label, const std::string& value);

  // Owns the view's entrance and exit routines: alive while the view and its
  // stack exist, whether the view is shown or hidden.
  engine::Object* routineOwner();

 private:
  friend class UIStack;
  class RoutineOwner;
  RoutineOwner* routineOwner_ = nullptr;
  engine::Ref<UIStack> stack_;
  bool interactive_ = true;
  bool popped_ = false;
};

}  // namespace dapple
