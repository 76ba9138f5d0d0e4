// GameEventManager: the game's event bus. Gameplay dispatches named events
// with a table of arguments; the interface and the map subscribe. The table
// is replaced at every run preparation, so subscriptions last one run.
#pragma once

#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/core/singleton.h"

namespace dapple {

// Every event name of the bus.
struct GE {
  static constexpr const char* ChangeCoin = "GE_ChangeCoin";
  static constexpr const char* AddScore = "GE_AddScore";
  static constexpr const char* FriendCountChanged = "GE_FriendCountChanged";
  static constexpr const char* StartingFalling = "GE_StartFalling";
  static constexpr const char* KeyCountChanged = "GE_KeyCountChanged";
  static constexpr const char* KeyFlyOverAnimation = "GE_KeyFlyOverAnimation";
  static constexpr const char* UseMoveForward = "GE_UseMoveForward";
};

// Named argument values: ints, object references, grid cells.
class EventArgs {
 public:
  EventArgs() = default;
  EventArgs(std::initializer_list<std::pair<const std::string, std::any>> values) : values_(values) {}

  void Set(const std::string& key, std::any value) { values_[key] = std::move(value); }
  bool Has(const std::string& key) const { return values_.count(key) != 0; }
  // The value of `key` as T, or `fallback` when absent or of another type.
  template <class T>
  T Get(const std::string& key, T fallback = T()) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (const T* v = std::any_cast<T>(&it->second)) return *v;
    return fallback;
  }

 private:
  std::unordered_map<std::string, std::any> values_;
};

class GameEventManager : public Singleton<GameEventManager> {
 public:
  using Func = std::function<void(const EventArgs*)>;

  // One subscriber. Two callbacks are equal when they name the same target and method.
  struct Callback {
    const void* target = nullptr;
    std::string method;
    Func func;
  };
  using CallbackList = std::vector<Callback>;

  void Init();
  void Clear() { Init(); }

  void Subscribe(const std::string& evt, Callback callback);
  void Unsubscribe(const std::string& evt, const void* target, const std::string& method);

  // Member-function shorthands: the method's identity makes Unsubscribe work.
  template <class T>
  void Subscribe(const std::string& evt, T* target, void (T::*method)(const EventArgs*)) {
    Subscribe(evt, Callback{target, MethodKey(method), [target, method](const EventArgs* a) { (target->*method)(a); }});
  }
  template <class T>
  void Unsubscribe(const std::string& evt, T* target, void (T::*method)(const EventArgs*)) {
    Unsubscribe(evt, target, MethodKey(method));
  }

  // Calls every subscriber of `evt` in order with `args` (may be null).
  void Dispatch(const std::string& evt, const EventArgs* args = nullptr);
  void Dispatch(const std::string& evt, const EventArgs& args) { Dispatch(evt, &args); }

  // Subscribers of `evt` (0 when none).
  size_t SubscriberCount(const std::string& evt) const;

  std::unordered_map<std::string, std::shared_ptr<CallbackList>> eventTable;

 private:
  template <class M>
  static std::string MethodKey(M method) {
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }
  void NoteChange(const std::string& evt);

  struct Walk {
    const CallbackList* list;
    bool changed;
  };
  // Lists being walked right now (dispatch may nest).
  std::vector<Walk> walks_;
};

}  // namespace dapple
