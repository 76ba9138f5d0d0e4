// NailBoard looks.
#include "game/actors/nail_board.h"

namespace dapple {

namespace {
void Show(const engine::Ref<engine::GameObject>& look, bool shown) {
  if (engine::GameObject* o = look.Get()) o->SetActive(shown);
}
}  // namespace

void NailBoard::SetCrushed(bool val) {
  Show(upright, !val);
  Show(crushed, val);
  Show(uprightTall, false);
}

bool NailBoard::isCrushed() const {
  const engine::GameObject* o = crushed.Get();
  return o && o->activeSelf();
}

}  // namespace dapple
