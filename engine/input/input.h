// Input: logical keys and the pointer, per frame. A backend (SDL window, or a
// test) reports raw presses; the game asks went-down / held / went-up.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine {

enum class Key : uint8_t {
  Left = 0,   // arrows, A, d-pad left, left shoulder
  Right,      // arrows, D, d-pad right, right shoulder
  Forward,    // W, Up, Space, d-pad up
  Back,       // Escape, Android back, gamepad B
  Confirm,    // Enter, gamepad A
  Fullscreen, // F11 / Alt+Enter (handled by the window)
  Count
};

struct PointerEvent {
  enum class Type : uint8_t { Press, Release, Move } type;
  Vec2 position;  // window pixels, origin top-left
  int pointerId = 0;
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

  // Backend side. BeginFrame clears the per-frame edges; presses reported
  // afterwards show up in this frame.
  static void BeginFrame();
  static void ReportKey(Key key, bool pressed);
  static void ReportPointer(PointerEvent::Type type, Vec2 position, int pointerId = 0);
  static void Reset();

 private:
  struct State {
    std::array<bool, static_cast<size_t>(Key::Count)> held{}, down{}, up{};
    Vec2 pointer{0, 0};
    bool pointerHeld = false, pointerDown = false, pointerUp = false;
    std::vector<PointerEvent> events;
  };
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  static State& state();
};

}  // namespace engine
