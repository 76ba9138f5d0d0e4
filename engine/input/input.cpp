/*
 * Turns raw key and pointer reports into per-frame state: what is held, what changed, and the
 * ordered events. BeginFrame has to come before the frame's reports, since it wipes edges and
 * events but keeps what is held. Backend reports pass through the mute check and then join the
 * same Feed path that playback uses directly.
 */
#include "engine/input/input.h"

namespace engine {

Input::State& Input::state() {
  static State s = [] {
    State fresh;
    // A frame's presses and releases: a few keys at once at most.
    fresh.keyEvents.reserve(16);
    fresh.events.reserve(16);
    return fresh;
  }();
  return s;
}

void Input::BeginFrame() {
  State& s = state();
  s.down.fill(false);
  s.up.fill(false);
  s.pointerDown = s.pointerUp = false;
  s.events.clear();
  s.keyEvents.clear();
}

void Input::ReportKey(Key key, bool pressed) {
  if (state().muted) return;
  FeedKey(key, pressed);
}

void Input::ReportPointer(PointerEvent::Type type, Vec2 position, int pointerId) {
  if (state().muted) return;
  FeedPointer(type, position, pointerId);
}

void Input::FeedKey(Key key, bool pressed) {
  State& s = state();
  const size_t i = Index(key);
  if (i >= s.held.size()) return;
  // Compared before held is updated, so a repeated report of the same state adds neither event nor
  // edge. A press and a release within one frame leave both down and up set.
  if (s.held[i] != pressed) s.keyEvents.push_back({key, pressed});
  if (pressed && !s.held[i]) s.down[i] = true;
  if (!pressed && s.held[i]) s.up[i] = true;
  s.held[i] = pressed;
}

void Input::FeedPointer(PointerEvent::Type type, Vec2 position, int pointerId) {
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

// Held keys are let go without an up edge, and the mute is lifted too.
void Input::Reset() { state() = State(); }

namespace {
// The order must follow the Key enum, because both lookups below treat the position as the key's
// value.
constexpr std::array<const char*, static_cast<size_t>(Key::Count)> kKeyNames = {
    "left", "right", "forward", "back", "confirm", "fullscreen", "up", "down"};
}  // namespace

const char* KeyName(Key key) {
  const size_t i = static_cast<size_t>(key);
  return i < kKeyNames.size() ? kKeyNames[i] : "?";
}

bool KeyFromName(std::string_view name, Key& out) {
  for (size_t i = 0; i < kKeyNames.size(); ++i) {
    if (name == kKeyNames[i]) {
      out = static_cast<Key>(i);
      return true;
    }
  }
  return false;
}

}  // namespace engine
