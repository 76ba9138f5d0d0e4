// FSM: the small state machine every creature runs. States are objects with
// Enter, Update, Exit and a name; a new state object is made for each change,
// so a state may keep per-visit data such as timers.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace dapple {

template <class T>
class FSM {
 public:
  class State : public std::enable_shared_from_this<State> {
   public:
    virtual ~State() = default;
    // Returning a state changes to it at once.
    virtual std::shared_ptr<State> Enter(T& /*self*/) { return nullptr; }
    // Returning a state changes to it; none keeps this one.
    virtual std::shared_ptr<State> Update(T& /*self*/) { return nullptr; }
    virtual void Exit(T& /*self*/) {}
    // Every concrete state answers with its class name.
    virtual std::string name() const { throw std::logic_error("Unimplemented"); }

   protected:
    std::shared_ptr<State> Self() { return this->shared_from_this(); }
  };
  using StatePtr = std::shared_ptr<State>;

  const StatePtr& runningState() const { return state; }

  void Run(T& self, StatePtr initialState) { ChangeState(self, std::move(initialState)); }

  // Forgets the running state without calling its Exit.
  void Stop() { state.reset(); }

  void Update(T& self) {
    if (!state) return;
    // Keep the state alive through its own Update even if it stops the machine.
    StatePtr running = state;
    ChangeState(self, running->Update(self));
  }

  void ChangeState(T& self, StatePtr nextState) {
    while (nextState) {
      if (state) state->Exit(self);
      state = nextState;
      nextState = state->Enter(self);
    }
  }

  StatePtr state;
};

}  // namespace dapple
