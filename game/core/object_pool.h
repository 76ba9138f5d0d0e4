// ObjectPool: a last-in, first-out stack of recycled objects with a creation
// callback. The pool neither resets nor activates what it hands out.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace dapple {

template <class T>
class ObjectPool {
 public:
  explicit ObjectPool(std::function<T()> creatorFn) : creator(std::move(creatorFn)) {}

  T Get() {
    if (!queue.empty()) {
      T o = std::move(queue.back());
      queue.pop_back();
      return o;
    }
    return creator();
  }

  void Recycle(T o) { queue.push_back(std::move(o)); }

  size_t Count() const { return queue.size(); }

  std::function<T()> creator;
  std::vector<T> queue;
};

}  // namespace dapple
