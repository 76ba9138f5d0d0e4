// A steady-state tick allocates nothing: the pools are preallocated and no
// callback is copied per frame. Counted by the engine's counting operator new.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/alloc_counter.h"
#include "tween_fixture.h"

namespace engine {
namespace {

// Allocations since construction, as the engine's counting operator new (linked into this binary) reports them.
class AllocationCount {
 public:
  long count() const { return static_cast<long>(AllocCounter::Count() - start_); }

 private:
  uint64_t start_ = AllocCounter::Count();
};

TEST_F(TweenTest, SteadyStateTickDoesNotAllocate) {
  Tweens().SetCapacity(2000, 200);
  std::vector<GameObject*> objects;
  int completions = 0, sequenceCallbacks = 0;
  for (int i = 0; i < 1800; ++i) {
    objects.push_back(Make("o"));
    // Staggered durations, so tweens complete (and are killed) during the measured frames.
    Tweens().Move(objects.back()->transform(), Vec3(1, 2, 3), 0.5f + 0.0005f * i).OnComplete([&] { ++completions; });
  }
  for (int i = 0; i < 150; ++i) {
    GameObject* o = Make("s");
    SequenceHandle s = Tweens().CreateSequence();
    s.Append(Tweens().MoveX(o->transform(), 1.0f, 0.2f))
        .AppendCallback([&] { ++sequenceCallbacks; })
        .Join(Tweens().PunchScale(o->transform(), Vec3(0.2f), 0.3f))
        .Append(Tweens().ShakePosition(o->transform(), 0.3f, 0.1f));
    s.SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart);
  }
  Frames(1);  // first tick starts everything
  long allocations = 0;
  {
    AllocationCount counter;
    Frames(120);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  {
    // The counter does see allocations: building a callback with a large capture allocates.
    AllocationCount counter;
    std::vector<int>* big = nullptr;
    double padding[8] = {};
    Tweens().CreateSequence().AppendCallback([big, padding] { (void)big, (void)padding; });
    EXPECT_GT(counter.count(), 0);
  }
  EXPECT_EQ(completions, 1800);
  EXPECT_GT(sequenceCallbacks, 150);
}

TEST_F(TweenTest, SequencesAndPunchesMadeAgainReuseTheRoomOfFinishedOnes) {
  Tweens().SetCapacity(2000, 200);
  GameObject* o = Make("o");
  const auto build = [&] {
    SequenceHandle s = Tweens().CreateSequence();
    s.Append(Tweens().MoveX(o->transform(), 1.0f, 0.1f))
        .Join(Tweens().PunchScale(o->transform(), Vec3(0.2f), 0.1f))
        .Append(Tweens().ShakePosition(o->transform(), 0.1f, 0.1f));
  };
  // More at once than the slots made ready up front, so the later rounds
  // live on the room the finished ones left behind.
  constexpr int kAtOnce = 80;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < kAtOnce; ++i) build();
    Frames(30);
  }
  AllocationCount counter;
  for (int i = 0; i < kAtOnce; ++i) build();
  Frames(30);
  EXPECT_EQ(counter.count(), 0);
}

TEST_F(TweenTest, AColourFieldTweensInPlaceWithoutTheHeap) {
  Tweens().SetCapacity(2000, 200);
  GameObject* o = Make("o");
  Color tint{1, 1, 1, 1};
  Color other{0, 0, 0, 1};
  long allocations = 0;
  {
    AllocationCount counter;
    Tweens().ColorTo(o, &tint, Color(0.5f, 0.25f, 0, 1), 1.0f);
    Tweens().ColorTo(o, &other, Color(1, 1, 1, 1), 0.5f);
    allocations = counter.count();
  }
  EXPECT_EQ(allocations, 0);
  Frames(30);  // half a second at the fixture's step
  EXPECT_GT(tint.r, 0.5f);
  EXPECT_LT(tint.r, 1.0f);
  EXPECT_NEAR(other.r, 1.0f, 1e-4f);
  Frames(60);
  EXPECT_NEAR(tint.r, 0.5f, 1e-4f);
  EXPECT_NEAR(tint.g, 0.25f, 1e-4f);
  // Killed with its target: the field is not written after the object goes.
  tint = Color(1, 1, 1, 1);
  Tweens().ColorTo(o, &tint, Color(0, 0, 0, 1), 1.0f);
  Tweens().KillAll(o);
  Frames(30);
  EXPECT_EQ(tint.r, 1.0f);
  EXPECT_FALSE(Tweens().ColorTo(o, nullptr, Color(0, 0, 0, 1), 1.0f).IsActive());
}

}  // namespace
}  // namespace engine
