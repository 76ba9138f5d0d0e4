// Routines owned by scene objects: the scheduler reads an owner only after
// some watched object lost its liveness, so these cases check that every way
// of losing it still ends the owner's routines in the frame it did before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

struct Plain : Component {};

Routine CountFrames(int* frames) {
  for (;;) {
    co_await NextFrame();
    ++*frames;
  }
}

Routine Log(std::vector<std::string>* log, std::string name, double seconds) {
  co_await WaitSeconds(seconds);
  log->push_back(name);
}

class RoutineOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override { Time::Reset(); }
  void TearDown() override {
    scheduler.StopAll();
    Time::Reset();
  }
  void Frame() {
    Time::BeginFrame(0.016667);
    scheduler.Tick();
    scene.EndFrame();
  }
  Scene scene;
  RoutineScheduler scheduler;
};

enum class Loss { Deactivated, ParentDeactivated, Destroyed, ParentDestroyed, ComponentDestroyed };

TEST_F(RoutineOwnerTest, AnOwnerThatLostItsLivenessHasItsRoutineDroppedNotRun) {
  for (const Loss loss : {Loss::Deactivated, Loss::ParentDeactivated, Loss::Destroyed, Loss::ParentDestroyed,
                          Loss::ComponentDestroyed}) {
    for (const bool componentOwner : {false, true}) {
      if (loss == Loss::ComponentDestroyed && !componentOwner) continue;
      SCOPED_TRACE(static_cast<int>(loss) * 2 + componentOwner);
      GameObject* parent = GameObject::Create(scene, "parent");
      GameObject* o = GameObject::Create(scene, "o", &parent->transform());
      Plain* c = o->AddComponent<Plain>();
      Object* owner = componentOwner ? static_cast<Object*>(c) : o;
      // A second owner that stays: its routine goes on, and it keeps the
      // scheduler reading in the frames before the loss.
      GameObject* other = GameObject::Create(scene, "other");
      int lost = 0, kept = 0;
      scheduler.Start(CountFrames(&lost), owner);
      scheduler.Start(CountFrames(&kept), other);
      Frame();
      Frame();
      ASSERT_EQ(lost, 2);
      switch (loss) {
        case Loss::Deactivated: o->SetActive(false); break;
        case Loss::ParentDeactivated: parent->SetActive(false); break;
        case Loss::Destroyed: scene.Destroy(o); break;
        case Loss::ParentDestroyed: scene.Destroy(parent); break;
        case Loss::ComponentDestroyed: scene.Destroy(c); break;
      }
      Frame();
      EXPECT_EQ(lost, 2);
      EXPECT_EQ(kept, 3);
      EXPECT_EQ(scheduler.Count(), 1u);
      // Active again: the routine stays gone, as it was stopped.
      if (loss == Loss::Deactivated) o->SetActive(true);
      if (loss == Loss::ParentDeactivated) parent->SetActive(true);
      Frame();
      EXPECT_EQ(lost, 2);
      scheduler.StopAll();
      scene.Clear();
    }
  }
}

TEST_F(RoutineOwnerTest, AnOwnerHiddenAndShownAgainBeforeTheTickKeepsItsRoutine) {
  GameObject* o = GameObject::Create(scene, "o");
  int frames = 0;
  scheduler.Start(CountFrames(&frames), o);
  Frame();
  o->SetActive(false);
  o->SetActive(true);
  Frame();
  EXPECT_EQ(frames, 2);
}

TEST_F(RoutineOwnerTest, ALossInsideTheTickStopsTheLaterRoutinesOfThatOwnerInTheSameFrame) {
  GameObject* o = GameObject::Create(scene, "o");
  int later = 0;
  // Started first, so resumed first in the frame: it hides the owner of the next one.
  scheduler.Start(
      [](GameObject* target) -> Routine {
        co_await NextFrame();
        target->SetActive(false);
      }(o));
  scheduler.Start(CountFrames(&later), o);
  Frame();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(scheduler.Count(), 0u);
}

TEST_F(RoutineOwnerTest, RoutinesDueInOneFrameResumeInTheOrderTheyStarted) {
  std::vector<GameObject*> owners;
  for (int i = 0; i < 3; ++i) owners.push_back(GameObject::Create(scene, "o" + std::to_string(i)));
  std::vector<std::string> log;
  // Different waits ending in the same frame, on slots reused in between.
  scheduler.Start(Log(&log, "a", 0.05), owners[0]);
  const RoutineHandle gone = scheduler.Start(Log(&log, "x", 0.05), owners[1]);
  scheduler.Start(Log(&log, "b", 0.04), owners[2]);
  scheduler.Stop(gone);
  scheduler.Start(Log(&log, "c", 0.035), owners[1]);  // takes the freed slot between a and b
  scheduler.Start(Log(&log, "d", 0.02), nullptr);
  Frame();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"d"}));
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"d", "a", "c", "b"}));
}

}  // namespace
