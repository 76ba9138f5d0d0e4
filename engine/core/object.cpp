#include "engine/core/object.h"

#include <cassert>

namespace engine {
namespace {

struct Slot {
  Object* object = nullptr;
  uint32_t generation = 0;
};

// Slot table of every live object. Freed slots are reused with a bumped
// generation, so stale ids never resolve to a newer object.
struct Registry {
  std::vector<Slot> slots;
  std::vector<uint32_t> freeList;
  size_t live = 0;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

Object::Object() {
  Registry& r = TheRegistry();
  uint32_t index;
  if (!r.freeList.empty()) {
    index = r.freeList.back();
    r.freeList.pop_back();
  } else {
    index = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
    // Every slot may come back at once: the free list has room for all of
    // them now, so letting an object go never reaches the heap.
    if (r.freeList.capacity() < r.slots.capacity()) r.freeList.reserve(r.slots.capacity());
  }
  Slot& slot = r.slots[index];
  slot.generation = slot.generation + 1 == 0 ? 1 : slot.generation + 1;
  slot.object = this;
  id_ = {index, slot.generation};
  ++r.live;
}

Object::~Object() {
  Registry& r = TheRegistry();
  assert(id_.index < r.slots.size() && r.slots[id_.index].object == this);
  r.slots[id_.index].object = nullptr;
  NoteLivenessLost();
  r.freeList.push_back(id_.index);
  --r.live;
}

bool Object::Exists(ObjectId id) { return Resolve(id) != nullptr; }

Object* Object::Resolve(ObjectId id) {
  const Registry& r = TheRegistry();
  if (id.generation == 0 || id.index >= r.slots.size()) return nullptr;
  const Slot& slot = r.slots[id.index];
  return slot.generation == id.generation ? slot.object : nullptr;
}

size_t Object::LiveCount() { return TheRegistry().live; }

}  // namespace engine
