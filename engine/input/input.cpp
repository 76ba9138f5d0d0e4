#include "engine/input/input.h"

namespace engine {

Input::State& Input::state() {
  static State s;
  return s;
}

void Input::BeginFrame() {
  State& s = state();
  s.down.fill(false);
  s.up.fill(false);
  s.pointerDown = s.pointerUp = false;
  s.events.clear();
}

void Input::ReportKey(Key key, bool pressed) {
  State& s = state();
  const size_t i = Index(key);
  if (pressed && !s.held[i]) s.down[i] = true;
  if (!pressed && s.held[i]) s.up[i] = true;
  s.held[i] = pressed;
}

void Input::ReportPointer(PointerEvent::Type type, Vec2 position, int pointerId) {
  State& s = state();
  s.pointer = position;
  if (type == PointerEvent::Type::Press) {
    s.pointerDown = true;
    s.pointerHeld = true;
  } else if (type == PointerEvent::Type::Release) {
    s.pointerUp = true;
    s.pointerHeld = false;
  }
  s.events.push_back({type, position, pointerId});
}

void Input::Reset() { state() = State(); }

}  // namespace engine
