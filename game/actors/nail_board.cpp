// NailBoard looks and the flicker of its upright frames.
#include "game/actors/nail_board.h"

#include "engine/core/random.h"

namespace dapple {

namespace {
void Show(const engine::Ref<engine::GameObject>& look, bool shown) {
  if (engine::GameObject* o = look.Get()) o->SetActive(shown);
}
bool Shown(const engine::Ref<engine::GameObject>& look) {
  const engine::GameObject* o = look.Get();
  return o && o->activeSelf();
}
}  // namespace

void NailBoard::SetCrushed(bool val) {
  Show(upright, !val);
  Show(crushed, val);
  Show(uprightTall, false);
}

bool NailBoard::isCrushed() const { return Shown(crushed); }

void NailBoard::FrameSwap() {
  if (Shown(crushed)) return;
  if (Shown(upright)) {
    Show(uprightTall, true);
    Show(upright, false);
  } else {
    Show(uprightTall, false);
    Show(upright, true);
  }
}

void NailBoard::OnEnable() {
  engine::RoutineScheduler& scheduler = engine::RoutineScheduler::Main();
  if (scheduler.IsRunning(swapping_)) return;
  // Owned by the board: it stops while the board waits in its pool.
  swapping_ = scheduler.Start(SwapFrames(engine::Random::Global().Range(0.0f, kMaxFirstDelay)), this);
}

engine::Routine NailBoard::SwapFrames(float firstDelay) {
  co_await engine::WaitSeconds(firstDelay);
  for (;;) {
    FrameSwap();
    co_await engine::WaitSeconds(kFrameSeconds);
  }
}

}  // namespace dapple
