// UIStack: the one stack of screens. Index 0 is the bottom (root) view, the
// last entry the top. It shows, hides and (after their exit routines)
// destroys views, runs their entrance and exit routines on itself so they
// outlive any single view, and hands the back key to the top view.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "game/ui/stackable_view.h"

namespace dapple {

class UIStack : public engine::Component {
 public:
  // Puts `o` on top; with keepPrev the view below stays visible.
  void Push(StackableView* o, bool keepPrev);
  // Takes the top view off; it is destroyed when its exit routine ends. Nothing on an empty stack.
  void Pop();
  // Pops every view, top first: all their OnStackPop run before any exit routine ends.
  void PopAll();

  // Scene object of the bottom view, or null when the stack is empty.
  engine::GameObject* root();
  // Scene object of the top view; the stack must not be empty.
  engine::GameObject* top();
  StackableView* topView();
  size_t count();
  bool empty() { return count() == 0; }
  // The views on the stack, bottom first.
  std::vector<StackableView*> views();

  // Menu keys for the top view, once per press: the back key goes to its
  // back button (FocusScope) or its back handler; arrows move the focus over
  // its controls (unless the view takes the arrow itself, OnMenuKey) and
  // confirm presses the focused one.
  void Update() override;

 private:
  void Prune();
  // After a pop's exit routine: destroy the view, show whatever is on top now.
  void FinishPop(StackableView* view);

  std::vector<engine::Ref<StackableView>> stack_;
  uint64_t lastMenuFrame_ = UINT64_MAX;
};

}  // namespace dapple
