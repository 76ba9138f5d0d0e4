#include "game/core/game_event_manager.h"

#include "engine/core/log.h"

namespace dapple {

void GameEventManager::Init() { eventTable = {}; }

void GameEventManager::NoteChange(const std::string& evt) {
  auto it = eventTable.find(evt);
  if (it == eventTable.end()) return;
  for (Walk& walk : walks_) {
    if (walk.list == it->second.get() && !walk.changed) {
      walk.changed = true;
      engine::Log::Error("[GameEventManager] The subscribers of '" + evt +
                         "' changed while it was being dispatched; that dispatch ends here");
    }
  }
}

void GameEventManager::Subscribe(const std::string& evt, Callback callback) {
  auto& list = eventTable[evt];
  if (!list) list = std::make_shared<CallbackList>();
  NoteChange(evt);
  list->push_back(std::move(callback));
}

void GameEventManager::Unsubscribe(const std::string& evt, const void* target, const std::string& method) {
  auto it = eventTable.find(evt);
  if (it == eventTable.end()) return;
  CallbackList& list = *it->second;
  for (auto c = list.begin(); c != list.end(); ++c) {
    if (c->target == target && c->method == method) {
      NoteChange(evt);
      list.erase(c);
      return;
    }
  }
}

void GameEventManager::Dispatch(const std::string& evt, const EventArgs* args) {
  auto it = eventTable.find(evt);
  if (it == eventTable.end()) return;
  // Hold the list: a callback may clear the whole table (a new run being prepared).
  const std::shared_ptr<CallbackList> list = it->second;
  const size_t walkIndex = walks_.size();
  walks_.push_back({list.get(), false});
  struct Pop {
    std::vector<Walk>& walks;
    size_t index;
    ~Pop() { walks.resize(index); }
  } pop{walks_, walkIndex};
  for (size_t i = 0; i < list->size(); ++i) {
    // Copy: the callback may change the list it lives in.
    const Func func = (*list)[i].func;
    if (func) func(args);
    if (walks_[walkIndex].changed) return;
  }
}

size_t GameEventManager::SubscriberCount(const std::string& evt) const {
  auto it = eventTable.find(evt);
  return it == eventTable.end() ? 0 : it->second->size();
}

}  // namespace dapple
