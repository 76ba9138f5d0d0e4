// FuncRunner: runs an action after a delay or in the next frame as a tagged
// routine of its own scheduler. Stopping all of them (the end of a run does)
// leaves the routines of views and other components alone.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "game/core/singleton.h"

namespace dapple {

class FuncRunner : public Singleton<FuncRunner> {
 public:
  using Action = std::function<void()>;

  engine::RoutineHandle Run(float time, Action action, std::string_view tag = {});
  engine::RoutineHandle RunInNextFrame(Action action, std::string_view tag = {});
  void KillFuncs(std::string_view tag);
  void KillAllFuncs();

  // The routines behind Run and RunInNextFrame: after the wait the action is
  // called, unless needTarget is set and the target no longer exists.
  static engine::Routine CoRun(engine::Ref<engine::GameObject> target, bool needTarget, float time, Action action);
  static engine::Routine CoRunInNextFrame(engine::Ref<engine::GameObject> target, bool needTarget, Action action);
  // Makes `count` frames of a delayed call at once and lets them go, never
  // started, so that many delayed calls (a chest's coins) find their frames
  // waiting instead of on the heap. Touches no scheduler: the order of the
  // calls that then run is what it would have been.
  static void WarmFrames(size_t count);

  // Other timed sequences of the game that the end of a run must stop run here too.
  engine::RoutineHandle StartRoutine(engine::Routine routine, std::string_view tag = {});
  engine::RoutineScheduler& scheduler() { return scheduler_; }

 private:
  engine::RoutineScheduler scheduler_;
};

}  // namespace dapple
