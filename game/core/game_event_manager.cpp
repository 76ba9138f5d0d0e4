/*
 * Maps event names to shared lists of subscribers and calls them in order of subscription. Every
 * change to a list goes through ListToChange, which compares it with the walks recorded by running
 * dispatches. A list being walked is replaced in the table by a copy, and its dispatch stops after
 * the current callback.
 */
#include "game/core/game_event_manager.h"

#include "engine/core/log.h"

namespace dapple {

void GameEventManager::Init() { eventTable = {}; }

GameEventManager::CallbackList& GameEventManager::ListToChange(const std::string& evt) {
  std::shared_ptr<CallbackList>& list = eventTable[evt];
  if (!list) list = std::make_shared<CallbackList>();
  bool walked = false;
  for (Walk& walk : walks_) {
    if (walk.list != list.get()) continue;
    walked = true;
    if (!walk.changed) {
      walk.changed = true;
      engine::Log::Error("[GameEventManager] The subscribers of '" + evt +
                         "' changed while it was being dispatched; that dispatch ends here");
    }
  }
  if (walked) list = std::make_shared<CallbackList>(*list);
  return *list;
}

void GameEventManager::Subscribe(const std::string& evt, Callback callback) {
  ListToChange(evt).push_back(std::move(callback));
}

void GameEventManager::Unsubscribe(const std::string& evt, const void* target, const std::string& method) {
  auto it = eventTable.find(evt);
  if (it == eventTable.end()) return;
  for (auto c = it->second->begin(); c != it->second->end(); ++c) {
    if (c->target == target && c->method == method) {
      // The position is taken before ListToChange, which may put a copy in the table; the iterator
      // would still point into the old list.
      const auto index = c - it->second->begin();
      CallbackList& list = ListToChange(evt);
      list.erase(list.begin() + index);
      return;
    }
  }
}

void GameEventManager::Dispatch(std::string_view evt, const EventArgs* args) {
  auto it = eventTable.find(evt);
  if (it == eventTable.end()) return;
  // Hold the list: a callback may clear the whole table (a new run being
  // prepared). A callback that changes this list changes a copy of it
  // (ListToChange), so the one walked here never moves under its callbacks.
  const std::shared_ptr<CallbackList> list = it->second;
  const size_t walkIndex = walks_.size();
  walks_.push_back({list.get(), false});
  // Trims the record on every way out, including the early return and a throwing callback.
  struct Pop {
    std::vector<Walk>& walks;
    size_t index;
    ~Pop() { walks.resize(index); }
  } pop{walks_, walkIndex};
  for (size_t i = 0; i < list->size(); ++i) {
    if (const Func& func = (*list)[i].func) func(args);
    // Looked up by index each time, since a nested dispatch may grow walks_ and move its elements.
    if (walks_[walkIndex].changed) return;
  }
}

size_t GameEventManager::SubscriberCount(std::string_view evt) const {
  auto it = eventTable.find(evt);
  return it == eventTable.end() ? 0 : it->second->size();
}

}  // namespace dapple
