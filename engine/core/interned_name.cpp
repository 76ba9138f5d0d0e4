#include "engine/core/interned_name.h"

#include <mutex>
#include <set>

namespace engine {

const std::string& InternedName::Intern(std::string_view name) {
  if (name.empty()) return EmptyInternedName();
  // Never destroyed: objects torn down at exit may still point into it.
  // Templates may be read off the main thread, hence the lock.
  static auto* names = new std::set<std::string, std::less<>>();
  static auto* lock = new std::mutex();
  std::lock_guard<std::mutex> hold(*lock);
  auto it = names->find(name);
  if (it == names->end()) it = names->emplace(name).first;
  return *it;
}

}  // namespace engine
