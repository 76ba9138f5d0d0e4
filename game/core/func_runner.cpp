/*
 * Each call becomes a coroutine that waits, then runs its action on this object's own scheduler,
 * where KillFuncs stops routines by tag and KillAllFuncs stops them all.
 */
#include "game/core/func_runner.h"

#include <vector>

namespace dapple {

using engine::Ref;
using engine::Routine;
using engine::RoutineHandle;

Routine FuncRunner::CoRun(Ref<engine::GameObject> target, bool needTarget, float time, Action action) {
  co_await engine::WaitSeconds(time);
  // Tested only after the wait, because the target may be destroyed during it.
  if (needTarget && !target) co_return;
  if (action) action();
}

Routine FuncRunner::CoRunInNextFrame(Ref<engine::GameObject> target, bool needTarget, Action action) {
  co_await engine::NextFrame();
  if (needTarget && !target) co_return;
  if (action) action();
}

void FuncRunner::WarmFrames(size_t count) {
  std::vector<Routine> frames;
  frames.reserve(count);
  // The vector keeps all the frames alive together; freed one by one, a single block could serve
  // every pass and only one would be left waiting.
  for (size_t i = 0; i < count; ++i) frames.push_back(CoRun(nullptr, false, 0.0f, nullptr));
}

RoutineHandle FuncRunner::Run(float time, Action action, std::string_view tag) {
  return StartRoutine(CoRun(nullptr, false, time, std::move(action)), tag);
}

RoutineHandle FuncRunner::RunInNextFrame(Action action, std::string_view tag) {
  return StartRoutine(CoRunInNextFrame(nullptr, false, std::move(action)), tag);
}

void FuncRunner::KillFuncs(std::string_view tag) { scheduler_.StopTag(tag); }

void FuncRunner::KillAllFuncs() { scheduler_.StopAll(); }

RoutineHandle FuncRunner::StartRoutine(Routine routine, std::string_view tag) {
  return scheduler_.Start(std::move(routine), this, tag);
}

}  // namespace dapple
