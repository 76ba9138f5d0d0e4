// Input: logical keys and the pointer, per frame. A backend (SDL window, or a
// test) reports raw presses; the game asks went-down / held / went-up.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class Key : uint8_t {
  Left = 0,   // arrows, A, d-pad left, left shoulder
  Right,      // arrows, D, d-pad right, right shoulder
  Forward,    // W, Up, Space, d-pad up, gamepad A
  Back,       // Escape, Android back, gamepad B
  Confirm,    // Enter, Space, gamepad A
  Fullscreen, // F11 / Alt+Enter (handled by the window)
  Up,         // Up, W, d-pad up: menu focus (the same presses also go Forward)
  Down,       // Down, S, d-pad down: menu focus
  Count
};

struct PointerEvent {
  enum class Type : uint8_t { Press, Release, Move } type;
  Vec2 position;  // window pixels, origin top-left
  int pointerId = 0;
};

// Stable lower-case names ("left", "confirm") for replay files and scripts.
const char* KeyName(Key key);
// False when `name` names no key.
bool KeyFromName(std::string_view name, Key& out);

struct KeyEvent {
  Key key;
  bool pressed;
};

class Input {
 public:
  static bool GetKey(Key key) { return state().held[Index(key)]; }
  static bool GetKeyDown(Key key) { return state().down[Index(key)]; }
  static bool GetKeyUp(Key key) { return state().up[Index(key)]; }

  static Vec2 pointerPosition() { return state().pointer; }
  static bool pointerHeld() { return state().pointerHeld; }
  static bool pointerDown() { return state().pointerDown; }
  static bool pointerUp() { return state().pointerUp; }
  // This frame's pointer events, in order.
  static const std::vector<PointerEvent>& pointerEvents() { return state().events; }
  // This frame's key reports that changed a key, in order (what a replay records).
  static const std::vector<KeyEvent>& keyEvents() { return state().keyEvents; }

  // Backend side. BeginFrame clears the per-frame edges; presses reported
  // afterwards show up in this frame.
  static void BeginFrame();
  static void ReportKey(Key key, bool pressed);
  static void ReportPointer(PointerEvent::Type type, Vec2 position, int pointerId = 0);
  static void Reset();

  // While muted, the backend's reports are dropped: a replay is the only
  // source of input and a stray key on the window cannot change the run.
  static void SetBackendMuted(bool muted) { state().muted = muted; }
  static bool backendMuted() { return state().muted; }
  // Reports that pass a mute (replay playback, scripts).
  static void FeedKey(Key key, bool pressed);
  static void FeedPointer(PointerEvent::Type type, Vec2 position, int pointerId = 0);

 private:
  struct State {
    std::array<bool, static_cast<size_t>(Key::Count)> held{}, down{}, up{};
    Vec2 pointer{0, 0};
    bool pointerHeld = false, pointerDown = false, pointerUp = false;
    std::vector<PointerEvent> events;
    std::vector<KeyEvent> keyEvents;
    bool muted = false;
  };
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  static State& state();
};

}  // namespace engine
