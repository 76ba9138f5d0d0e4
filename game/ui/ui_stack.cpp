#include "game/ui/ui_stack.h"

#include <cassert>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/scene/scene.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/selectable.h"

namespace dapple {
namespace {

// Runs `inner` step by step inside this routine rather than as a child
// routine, so `done` runs in the very frame in which `inner` ends: a child's
// end reaches its parent only on the scheduler's next pass over the parent,
// which can be a frame later.
engine::Routine RunThen(engine::Routine inner, std::function<void()> done) {
  struct Owned {
    engine::Routine::Handle handle;
    ~Owned() {
      if (handle) handle.destroy();
    }
  } owned{inner.Release()};
  while (owned.handle && !owned.handle.done()) {
    owned.handle.resume();
    if (owned.handle.done()) break;
    engine::Routine::promise_type& promise = owned.handle.promise();
    const engine::WaitRequest wait = promise.wait;
    engine::Routine* child = promise.pendingChild;
    promise.wait = {};
    promise.pendingChild = nullptr;
    if (wait.kind == engine::WaitKind::Routine) {
      // A routine the view itself awaits runs as our child.
      if (child && child->valid()) co_await *child;
      continue;
    }
    co_await engine::WaitForRequest{wait};
  }
  if (done) done();
}

}  // namespace

void UIStack::Prune() {
  // A view destroyed behind the stack's back (a scene clear) simply leaves it.
  std::erase_if(stack_, [](const engine::Ref<StackableView>& v) { return !v.Alive(); });
}

void UIStack::Push(StackableView* o, bool keepPrev) {
  if (!o || !o->gameObject()) {
    engine::Log::Error("[UIStack] Push: no view to push");
    assert(false && "UIStack::Push needs a view");
    return;
  }
  Prune();
  o->stack_ = this;
  o->popped_ = false;
  o->transform().SetParent(&transform(), false);
  o->Show();
  o->transform().SetLocalPosition({0, 0, 0});
  if (!stack_.empty() && !keepPrev) stack_.back()->Hide();
  stack_.emplace_back(o);
  o->OnStackPush();
  // A view that popped itself in OnStackPush still gets its entrance routine.
  if (!o->destroyRequested()) {
    // Push passes no completion action.
    engine::RoutineScheduler::Main().Start(RunThen(o->OnStackPushAnimated(), nullptr), o->routineOwner(),
                                           "ui_stack");
  }
}

void UIStack::Pop() {
  Prune();
  if (stack_.empty()) return;
  StackableView* view = stack_.back().Get();
  stack_.pop_back();
  view->popped_ = true;
  view->SetInteractive(false);
  view->OnStackPop();
  const engine::Ref<UIStack> self(this);
  const engine::Ref<StackableView> popped(view);
  engine::RoutineScheduler::Main().Start(RunThen(view->OnStackPopAnimated(),
                                                 [self, popped] {
                                                   if (UIStack* s = self.Get()) s->FinishPop(popped.Get());
                                                 }),
                                         view->routineOwner(), "ui_stack");
}

void UIStack::PopAll() {
  Prune();
  while (!stack_.empty()) Pop();
}

void UIStack::FinishPop(StackableView* view) {
  if (view) {
    engine::GameObject* o = view->gameObject();
    o->scene()->Destroy(o);
  }
  // Whatever is on top now is revealed, which need not be the view that was below.
  Prune();
  if (!stack_.empty()) stack_.back()->Show();
}

engine::GameObject* UIStack::root() {
  Prune();
  return stack_.empty() ? nullptr : stack_.front()->gameObject();
}

engine::GameObject* UIStack::top() {
  StackableView* view = topView();
  assert(view && "UIStack::top on an empty stack");
  return view ? view->gameObject() : nullptr;
}

StackableView* UIStack::topView() {
  Prune();
  return stack_.empty() ? nullptr : stack_.back().Get();
}

size_t UIStack::count() {
  Prune();
  return stack_.size();
}

std::vector<StackableView*> UIStack::views() {
  Prune();
  std::vector<StackableView*> out;
  out.reserve(stack_.size());
  for (const auto& v : stack_) out.push_back(v.Get());
  return out;
}

void UIStack::Update() {
  StackableView* view = topView();
  engine::FocusNavigator& focus = engine::FocusNavigator::Main();
  const engine::FocusScope* settings = view ? view->GetComponent<engine::FocusScope>() : nullptr;
  const bool menuKeys = view && view->interactive() && (!settings || settings->navigable);
  if (menuKeys) {
    focus.SetScope(view->gameObject(), settings ? settings->defaultButton.Get() : nullptr);
  } else {
    focus.ClearScope();
  }

  const uint64_t frame = engine::Time::frameCount();
  // One action per frame, even if Update ran twice: the view on top after a
  // handler waits for the next press.
  if (frame == lastMenuFrame_) return;
  lastMenuFrame_ = frame;
  using engine::Input;
  using engine::Key;
  if (Input::GetKeyDown(Key::Back)) {
    if (!view) return;
    engine::Selectable* back = nullptr;
    if (engine::GameObject* o = settings ? settings->backButton.Get() : nullptr) back = o->GetComponent<engine::Selectable>();
    if (back) engine::FocusNavigator::PressControl(back);
    else view->OnAndroidBackButton();
    return;
  }
  if (!menuKeys) return;
  if (Input::GetKeyDown(Key::Confirm)) {
    focus.Press();
    return;
  }
  // Window pixels: y grows downwards.
  struct Arrow {
    Key key;
    engine::Vec2 direction;
  };
  for (const Arrow a : {Arrow{Key::Up, {0, -1}}, Arrow{Key::Down, {0, 1}}, Arrow{Key::Left, {-1, 0}},
                        Arrow{Key::Right, {1, 0}}}) {
    if (!Input::GetKeyDown(a.key)) continue;
    if (!view->OnMenuKey(a.key)) focus.Move(a.direction);
    return;
  }
}

}  // namespace dapple
