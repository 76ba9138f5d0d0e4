// Window event mapping, fed synthetic SDL events (no window needed): keys to
// logical keys, mouse and touch to pointer events, controllers, lifecycle.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/render/window_sdl.h"

namespace engine {
namespace {

// Feeds hand-built SDL events to a Window and reads the results back through the static Input
// state, the window's flags and a lifecycle handler. The builders zero an event and fill in what
// the handler needs to tell a press from a release. The fixture's tests call HandleEvent directly,
// so SDL's queue plays no part there; the last test pushes to the real queue and drains it with
// PollEvents. Input is shared by the whole process, so it is reset around the tests.
SDL_Event KeyEvent(SDL_Keycode code, bool down, Uint16 mod = KMOD_NONE, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// A press and a release built with the default `which` come from the same controller, so they pair
// up.
SDL_Event ButtonEvent(Uint8 button, bool down, SDL_JoystickID which = 3) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.button = button;
  e.cbutton.which = which;
  return e;
}

class WindowEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    // Touch positions arrive as fractions of the window, so a size is needed to turn them into
    // pixels.
    window.SetSizeForEvents(200, 100);
  }
  // Keys a test leaves held, such as W or Return, must not leak into the next one.
  void TearDown() override { Input::Reset(); }
  void Send(const SDL_Event& e) { window.HandleEvent(e); }
  Window window;
};

TEST_F(WindowEventsTest, KeyboardKeysMapToLogicalKeys) {
  // Pairs rather than a map, because one key code may drive several logical keys: space is listed
  // under both Forward and Confirm.
  const std::pair<SDL_Keycode, Key> table[] = {
      {SDLK_LEFT, Key::Left},    {SDLK_a, Key::Left},      {SDLK_RIGHT, Key::Right},     {SDLK_d, Key::Right},
      {SDLK_UP, Key::Forward},   {SDLK_w, Key::Forward},   {SDLK_SPACE, Key::Forward},   {SDLK_ESCAPE, Key::Back},
      {SDLK_AC_BACK, Key::Back}, {SDLK_RETURN, Key::Confirm},
      {SDLK_SPACE, Key::Confirm}, {SDLK_UP, Key::Up},       {SDLK_w, Key::Up},           {SDLK_DOWN, Key::Down},
      {SDLK_s, Key::Down},
  };
  for (const auto& [code, key] : table) {
    // Drops the edges left by the previous row. Left and A both drive Key::Left, so a stale edge
    // could otherwise pass for a new one.
    Input::BeginFrame();
    Send(KeyEvent(code, true));
    EXPECT_TRUE(Input::GetKeyDown(key)) << SDL_GetKeyName(code);
    EXPECT_TRUE(Input::GetKey(key));
    Input::BeginFrame();
    Send(KeyEvent(code, false));
    EXPECT_TRUE(Input::GetKeyUp(key)) << SDL_GetKeyName(code);
    EXPECT_FALSE(Input::GetKey(key));
  }
}

TEST_F(WindowEventsTest, AKeyStaysHeldWhileAnyOfItsSourcesIsDownAndRepeatsAreIgnored) {
  Send(KeyEvent(SDLK_LEFT, true));
  Send(KeyEvent(SDLK_a, true));
  // Clears the edge of the real presses, so a GetKeyDown after this could come only from the
  // repeat.
  Input::BeginFrame();
  Send(KeyEvent(SDLK_LEFT, true, KMOD_NONE, true));
  EXPECT_FALSE(Input::GetKeyDown(Key::Left));
  // A is still down, so letting go of one source gives neither a release edge nor an end to the
  // hold.
  Send(KeyEvent(SDLK_LEFT, false));
  EXPECT_TRUE(Input::GetKey(Key::Left));
  EXPECT_FALSE(Input::GetKeyUp(Key::Left));
  Send(KeyEvent(SDLK_a, false));
  EXPECT_FALSE(Input::GetKey(Key::Left));
  EXPECT_TRUE(Input::GetKeyUp(Key::Left));
}

TEST_F(WindowEventsTest, AltEnterAndF11ToggleFullscreenInsteadOfConfirming) {
  Send(KeyEvent(SDLK_RETURN, true, KMOD_LALT));
  EXPECT_TRUE(window.fullscreen());
  EXPECT_FALSE(Input::GetKey(Key::Confirm));
  EXPECT_TRUE(Input::GetKeyDown(Key::Fullscreen));
  // F11 needs no modifier and flips the same flag: off, on by Alt+Enter, off again.
  Send(KeyEvent(SDLK_F11, true));
  EXPECT_FALSE(window.fullscreen());
}

TEST_F(WindowEventsTest, ControllerButtonsMapToLogicalKeys) {
  const std::pair<Uint8, Key> table[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, Key::Left},     {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, Key::Left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, Key::Right},   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, Key::Right},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Forward},    {SDL_CONTROLLER_BUTTON_A, Key::Forward},
      {SDL_CONTROLLER_BUTTON_A, Key::Confirm},          {SDL_CONTROLLER_BUTTON_B, Key::Back},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, Key::Up},         {SDL_CONTROLLER_BUTTON_DPAD_DOWN, Key::Down},
  };
  // Only the held state is checked, so no BeginFrame is needed between rows.
  for (const auto& [button, key] : table) {
    Send(ButtonEvent(button, true));
    EXPECT_TRUE(Input::GetKey(key)) << int(button);
    Send(ButtonEvent(button, false));
    EXPECT_FALSE(Input::GetKey(key)) << int(button);
  }
}

TEST_F(WindowEventsTest, MouseAndTouchBecomePointerEventsInWindowPixels) {
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  press.button.x = 30;
  press.button.y = 40;
  Send(press);
  SDL_Event synthetic = press;
  synthetic.button.which = SDL_TOUCH_MOUSEID;  // SDL's copy of a touch: ignored
  Send(synthetic);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  // Half of 200 and a quarter of 100 give the (100, 25) expected below.
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  // Finger 7 is expected as pointer 8, while the mouse is pointer 0.
  finger.tfinger.fingerId = 7;
  Send(finger);
  finger.type = SDL_FINGERUP;
  Send(finger);
  const auto& events = Input::pointerEvents();
  // Four events went in and the synthetic copy is dropped, leaving the mouse press, the finger's
  // press and its release.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].type, PointerEvent::Type::Press);
  EXPECT_EQ(events[0].position, Vec2(30, 40));
  EXPECT_EQ(events[0].pointerId, 0);
  EXPECT_EQ(events[1].position, Vec2(100, 25));
  EXPECT_EQ(events[1].pointerId, 8);
  EXPECT_EQ(events[2].type, PointerEvent::Type::Release);
  EXPECT_FALSE(Input::pointerHeld());
}

TEST_F(WindowEventsTest, LifecycleEventsReachTheHandlerAndFocusLossIsNoPause) {
  std::vector<std::string> calls;
  window.SetLifecycleHandler({[&](bool paused) { calls.push_back(paused ? "pause" : "resume"); },
                              [&] { calls.push_back("quit"); }, [&] { calls.push_back("lowMemory"); }});
  // Holds Forward, so that the focus loss has something to let go.
  Send(KeyEvent(SDLK_w, true));
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Send(e);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(Input::GetKey(Key::Forward));  // keys let go while unfocused are not left stuck
  for (Uint32 type : {SDL_APP_WILLENTERBACKGROUND, SDL_APP_DIDENTERFOREGROUND, SDL_APP_LOWMEMORY, SDL_APP_TERMINATING}) {
    SDL_Event app{};
    app.type = type;
    Send(app);
  }
  // The terminating event both calls the quit callback and raises the quit flag, unlike SDL_QUIT
  // in the next test.
  EXPECT_EQ(calls, (std::vector<std::string>{"pause", "resume", "lowMemory", "quit"}));
  EXPECT_TRUE(window.quitRequested());
}

TEST_F(WindowEventsTest, QuitEventOnlyRaisesTheFlag) {
  bool quitCalled = false;
  window.SetLifecycleHandler({nullptr, [&] { quitCalled = true; }, nullptr});
  SDL_Event e{};
  e.type = SDL_QUIT;
  Send(e);
  EXPECT_TRUE(window.quitRequested());
  EXPECT_FALSE(quitCalled);
  // The flag stays up until it is cleared here, so the owner of the loop can read it when it
  // suits.
  window.ClearQuitRequest();
  EXPECT_FALSE(window.quitRequested());
}

// The frame loop pumps the platform's events before its timed logic and the
// logic then reads SDL's queue: every queued event arrives exactly once either way.
TEST(WindowQueueTest, QueuedEventsArriveOnceWhetherPumpedBeforeOrNot) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  Input::Reset();
  Window window;
  // Removes whatever start-up queued, so that just the pushed events are counted.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (const bool pumpFirst : {true, false}) {
    SCOPED_TRACE(pumpFirst ? "pumped first" : "not pumped");
    SDL_Event down = KeyEvent(SDLK_LEFT, true);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    if (pumpFirst) window.PumpEvents();
    // PollEvents also starts a new input frame: the second call below ends the press edge without
    // any BeginFrame here.
    window.PollEvents();
    EXPECT_TRUE(Input::GetKeyDown(Key::Left));
    window.PollEvents();  // nothing new: the key stays held, with no second press
    EXPECT_FALSE(Input::GetKeyDown(Key::Left));
    EXPECT_TRUE(Input::GetKey(Key::Left));
    SDL_Event up = KeyEvent(SDLK_LEFT, false);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    if (pumpFirst) window.PumpEvents();
    window.PollEvents();
    EXPECT_TRUE(Input::GetKeyUp(Key::Left));
    EXPECT_FALSE(Input::GetKey(Key::Left));
  }
  Input::Reset();
  // Balances SDL_InitSubSystem above, as SDL counts the users of each subsystem.
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace engine
