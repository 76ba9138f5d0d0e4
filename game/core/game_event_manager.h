// GameEventManager: the game's event bus. Gameplay dispatches named events
// with a table of arguments; the interface and the map subscribe. The table
// is replaced at every run preparation, so subscriptions last one run.
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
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

// One argument value of any copyable type. Small plain values (ints, cells,
// object references) sit inline, so building the table of an event that is
// dispatched every few frames does not touch the heap; anything else is boxed.
class EventArg {
 public:
  EventArg() = default;
  template <class T, class D = std::decay_t<T>, class = std::enable_if_t<!std::is_same_v<D, EventArg>>>
  EventArg(T&& value) {  // NOLINT(google-explicit-constructor): arguments are written as plain values
    type_ = &typeid(D);
    if constexpr (kInline<D>) {
      std::construct_at(reinterpret_cast<D*>(inline_), std::forward<T>(value));
    } else {
      boxed_ = std::forward<T>(value);
    }
  }

  // The value as T, or null when it holds another type (or none).
  template <class T>
  const T* As() const {
    if (!type_ || *type_ != typeid(T)) return nullptr;
    if constexpr (kInline<T>) {
      return std::launder(reinterpret_cast<const T*>(inline_));
    } else {
      return std::any_cast<T>(&boxed_);
    }
  }

 private:
  static constexpr size_t kInlineBytes = 24;
  template <class T>
  static constexpr bool kInline = std::is_trivially_copyable_v<T> && sizeof(T) <= kInlineBytes &&
                                  alignof(T) <= alignof(std::max_align_t);

  const std::type_info* type_ = nullptr;
  alignas(std::max_align_t) unsigned char inline_[kInlineBytes] = {};
  std::any boxed_;
};

// Named argument values: ints, object references, grid cells. The first few
// live inside the table itself.
class EventArgs {
 public:
  struct Entry {
    Entry() = default;
    template <class T>
    Entry(std::string_view k, T&& v) : key(k), value(std::forward<T>(v)) {}
    std::string key;  // argument names are short: no heap
    EventArg value;
  };

  EventArgs() = default;
  EventArgs(std::initializer_list<Entry> values) {
    for (const Entry& e : values) Put(e.key, e.value);
  }

  template <class T>
  void Set(std::string_view key, T&& value) {
    Put(key, EventArg(std::forward<T>(value)));
  }
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // The value of `key` as T, or `fallback` when absent or of another type.
  template <class T>
  T Get(std::string_view key, T fallback = T()) const {
    const Entry* e = Find(key);
    if (!e) return fallback;
    if (const T* v = e->value.template As<T>()) return *v;
    return fallback;
  }

 private:
  static constexpr size_t kInlineEntries = 4;
  void Put(std::string_view key, const EventArg& value) {
    if (Entry* e = Find(key)) {
      e->value = value;
    } else if (count_ < kInlineEntries) {
      entries_[count_].key.assign(key.data(), key.size());
      entries_[count_++].value = value;
    } else {
      more_.push_back(Entry(key, value));
    }
  }
  const Entry* Find(std::string_view key) const { return FindIn(*this, key); }
  Entry* Find(std::string_view key) { return FindIn(*this, key); }
  template <class Self, class E = std::conditional_t<std::is_const_v<Self>, const Entry, Entry>>
  static E* FindIn(Self& self, std::string_view key) {
    for (size_t i = 0; i < self.count_; ++i) {
      if (self.entries_[i].key == key) return &self.entries_[i];
    }
    for (auto& e : self.more_) {
      if (e.key == key) return &e;
    }
    return nullptr;
  }

  std::array<Entry, kInlineEntries> entries_;
  size_t count_ = 0;
  std::vector<Entry> more_;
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
  void Dispatch(std::string_view evt, const EventArgs* args = nullptr);
  void Dispatch(std::string_view evt, const EventArgs& args) { Dispatch(evt, &args); }

  // Subscribers of `evt` (0 when none).
  size_t SubscriberCount(std::string_view evt) const;

  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::shared_ptr<CallbackList>, NameHash, std::equal_to<>> eventTable;

 private:
  template <class M>
  static std::string MethodKey(M method) {
    std::string key(sizeof(M), '\0');
    std::memcpy(key.data(), &method, sizeof(M));
    return key;
  }
  // Called before the list of `evt` changes: a dispatch walking it ends
  // after its current callback, and the list to change is a fresh copy, so
  // the walk's own list (and the callback running from it) stays untouched.
  CallbackList& ListToChange(const std::string& evt);

  struct Walk {
    const CallbackList* list;
    bool changed;
  };
  // Lists being walked right now (dispatch may nest).
  std::vector<Walk> walks_;
};

}  // namespace dapple
