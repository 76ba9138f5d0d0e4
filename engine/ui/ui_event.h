// UiEvent: a list of listeners a UI control calls (a button's click, a
// toggle's new value). Listeners may add or remove listeners, or destroy the
// control, while the event runs: Invoke works on a copy.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  using Handle = uint32_t;

  // Returns a handle for RemoveListener.
  Handle AddListener(Listener listener) {
    const Handle handle = ++lastHandle_;
    listeners_.push_back({handle, std::move(listener)});
    return handle;
  }
  void RemoveListener(Handle handle) {
    std::erase_if(listeners_, [handle](const Entry& e) { return e.handle == handle; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) const {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      if (e.listener) e.listener(args...);
    }
  }

 private:
  struct Entry {
    Handle handle;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  Handle lastHandle_ = 0;
};

}  // namespace engine
