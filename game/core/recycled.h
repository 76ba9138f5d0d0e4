// MakeRecycled: std::make_shared whose storage comes from free lists of
// earlier blocks of the same size class, so objects made and dropped again
// and again (creature states, map cells) reach the heap only while their
// number still grows. Blocks are kept for the life of the program; the lists
// never hold more than the most such objects alive at once.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "engine/scene/object_blocks.h"

namespace dapple {

namespace recycled {

// The scene's own block lists (engine/scene/object_blocks.h): 16-byte classes
// up to 2 KiB, larger blocks straight to the heap. Sharing them lets a block
// a destroyed object gave back serve a creature state, and the other way.
constexpr size_t kStep = engine::object_blocks::kStep;
constexpr size_t kClasses = engine::object_blocks::kClasses;

using engine::object_blocks::Give;
using engine::object_blocks::Take;
// Blocks waiting in the class of `bytes` (for tests and measurements).
using engine::object_blocks::Waiting;
// Makes blocks until at least `count` wait in the class of `bytes`, so the
// first surge of such objects takes them instead of reaching the heap.
using engine::object_blocks::Reserve;

// A standard allocator on those lists.
template <class T>
using Allocator = engine::object_blocks::Allocator<T>;

}  // namespace recycled

template <class T, class... Args>
std::shared_ptr<T> MakeRecycled(Args&&... args) {
  return std::allocate_shared<T>(recycled::Allocator<T>(), std::forward<Args>(args)...);
}

}  // namespace dapple
