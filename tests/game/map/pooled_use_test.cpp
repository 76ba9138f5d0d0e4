// PooledUse: a callback holding a pooled object's use sees the object only
// while that use lasts, and is small enough to need no heap.
#include "game/map/pooled_use.h"

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

#include "game/map/prefab_root.h"
#include "map_fixture.h"

namespace map_test {
namespace {

using dapple::PooledUse;
using dapple::PrefabRoot;

static_assert(std::is_trivially_copyable_v<PooledUse>, "a std::function keeps it in place only if so");

class PooledUseTest : public MapFixture {};

TEST_F(PooledUseTest, TheObjectOnlyWhileItsUseLasts) {
  enum class Then { Nothing, BackInPool, HandedOutAgain, Destroyed, RootRemoved };
  struct Case {
    Then then;
    bool pooled;
    bool seen;
  };
  const Case cases[] = {
      {Then::Nothing, true, true},        {Then::BackInPool, true, false}, {Then::HandedOutAgain, true, false},
      {Then::Destroyed, true, false},     {Then::Nothing, false, true},    {Then::Destroyed, false, false},
      {Then::RootRemoved, true, true},
  };
  for (const Case& c : cases) {
    GameObject* o = GameObject::Create(scene, "item");
    PrefabRoot* root = c.pooled ? o->AddComponent<PrefabRoot>() : nullptr;
    if (root) root->useSerial = 4;
    const PooledUse use(o);
    switch (c.then) {
      case Then::Nothing: break;
      case Then::BackInPool: root->inPool = true; break;
      case Then::HandedOutAgain: ++root->useSerial; break;
      case Then::Destroyed: engine::Destroy(o); break;
      case Then::RootRemoved: engine::Destroy(root); scene.EndFrame(); break;
    }
    // Held by a callback, as a tween's completion holds it.
    const std::function<void()> held = [use, &o, &c] { EXPECT_EQ(use.Get(), c.seen ? o : nullptr); };
    held();
    scene.EndFrame();
  }
  EXPECT_EQ(PooledUse().Get(), nullptr);
}

}  // namespace
}  // namespace map_test
