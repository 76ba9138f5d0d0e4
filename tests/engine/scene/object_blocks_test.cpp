// Scene objects and components take their storage from free lists of earlier
// ones' blocks: a destroyed object's block serves the next of its size, and a
// component made in a reused block starts from its own defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/object_blocks.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

struct Counter : Component {
  int count = 7;
  std::string label = "fresh";
};

struct alignas(64) Wide : Component {
  float lanes[16] = {};
};

TEST(ObjectBlocksTest, AFreedBlockServesTheNextOfItsSizeAndTheHeapServesTheRest) {
  void* a = object_blocks::Take(40);
  const size_t before = object_blocks::Waiting(40);
  object_blocks::Give(a, 40);
  EXPECT_EQ(object_blocks::Waiting(40), before + 1);
  EXPECT_EQ(object_blocks::Waiting(33), before + 1) << "one class for 33 to 48 bytes";
  EXPECT_EQ(object_blocks::Take(48), a);
  EXPECT_EQ(object_blocks::Waiting(40), before);
  object_blocks::Give(a, 48);

  object_blocks::Reserve(200, 5);
  EXPECT_GE(object_blocks::Waiting(200), 5u);
  // Past the largest class the heap is used directly and nothing waits.
  const size_t huge = object_blocks::kStep * object_blocks::kClasses + 1;
  void* big = object_blocks::Take(huge);
  ASSERT_NE(big, nullptr);
  object_blocks::Give(big, huge);
  EXPECT_EQ(object_blocks::Waiting(huge), 0u);
}

TEST(ObjectBlocksTest, AComponentInAReusedBlockStartsFromItsDefaults) {
  Scene scene;
  Scene::SetActive(&scene);
  GameObject* first = GameObject::Create(scene, "first");
  Counter* old = first->AddComponent<Counter>();
  old->count = 99;
  old->label = "a label long enough to live on the heap";
  const void* oldBlock = old;
  const void* oldObject = first;
  Destroy(first);
  scene.EndFrame();

  GameObject* second = GameObject::Create(scene, "second");
  Counter* reused = second->AddComponent<Counter>();
  EXPECT_EQ(static_cast<const void*>(reused), oldBlock) << "the block came back";
  EXPECT_EQ(static_cast<const void*>(second), oldObject);
  EXPECT_EQ(reused->count, 7);
  EXPECT_EQ(reused->label, "fresh");
  EXPECT_EQ(reused->gameObject(), second);

  // An over-aligned component keeps its alignment (the global heap serves it).
  Wide* wide = second->AddComponent<Wide>();
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % 64, 0u);
  scene.Clear();
  Scene::SetActive(nullptr);
}

}  // namespace

namespace {

// Blocks ever made for the class of `bytes`: those in use and those waiting.
size_t Made(size_t bytes) { return engine::object_blocks::InUse(bytes) + engine::object_blocks::Waiting(bytes); }

TEST(ObjectBlocksTest, ANeedSumsKindsKeepsTheLargerAndAsksOnlyOnceForIt) {
  using engine::object_blocks::Need;
  constexpr size_t kA = 1040, kB = 1072;  // classes little else uses
  Need friends, booster;
  friends.Add(kA, 2);
  friends.Add(kA, 3);
  booster.Add(kA, 4);
  booster.Add(kB, 1);
  EXPECT_EQ(friends.Wanted(kA), 5u) << "summed";
  friends.KeepLarger(booster);
  EXPECT_EQ(friends.Wanted(kA), 5u) << "the larger kept";
  EXPECT_EQ(friends.Wanted(kB), 1u);

  friends.Reserve();
  EXPECT_GE(engine::object_blocks::Waiting(kA), 5u);
  EXPECT_GE(engine::object_blocks::Waiting(kB), 1u);
  const size_t made = Made(kA);
  friends.Reserve();
  EXPECT_EQ(Made(kA), made) << "asking again makes nothing more";

  // Headroom: a share of the blocks in use waits on top of what was asked for.
  std::vector<void*> held;
  for (int i = 0; i < 40; ++i) held.push_back(engine::object_blocks::Take(kB));
  Need none;
  none.Reserve(25, 2);
  EXPECT_GE(engine::object_blocks::Waiting(kB), 10u) << "a quarter of the 40 in use";
  for (void* block : held) engine::object_blocks::Give(block, kB);
}

}  // namespace
