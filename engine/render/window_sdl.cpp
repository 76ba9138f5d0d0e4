// SDL2 window, GL context creation (core 3.3, then ES 3.0) and event mapping.
#include "engine/render/window_sdl.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace engine {

namespace {

// Source ids: kind in the top byte so a key code and a button never collide;
// the logical key in the low byte so one button may hold two keys.
enum SourceKind : uint64_t { kKeyboard = 1, kController = 2 };
uint64_t SourceId(uint64_t kind, uint64_t code, Key key) {
  return (kind << 56) | ((code & 0xffffffffffull) << 8) | static_cast<uint64_t>(key);
}

// A key may mean two logical keys: Up and W go forward in play and move the
// menu focus; Space goes forward in play and presses the focused button.
int KeyboardKeys(SDL_Keycode code, Key out[2]) {
  switch (code) {
    case SDLK_LEFT:
    case SDLK_a: out[0] = Key::Left; return 1;
    case SDLK_RIGHT:
    case SDLK_d: out[0] = Key::Right; return 1;
    case SDLK_UP:
    case SDLK_w:
      out[0] = Key::Forward;
      out[1] = Key::Up;
      return 2;
    case SDLK_DOWN:
    case SDLK_s: out[0] = Key::Down; return 1;
    case SDLK_SPACE:
      out[0] = Key::Forward;
      out[1] = Key::Confirm;
      return 2;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: out[0] = Key::Back; return 1;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out[0] = Key::Confirm; return 1;
    default: return 0;
  }
}

// A gamepad button may mean two keys (A moves forward in play and confirms in menus).
int ControllerKeys(uint8_t button, Key out[2]) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out[0] = Key::Left; return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out[0] = Key::Right; return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      out[0] = Key::Forward;
      out[1] = Key::Up;
      return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out[0] = Key::Down; return 1;
    case SDL_CONTROLLER_BUTTON_A:
      out[0] = Key::Forward;
      out[1] = Key::Confirm;
      return 2;
    case SDL_CONTROLLER_BUTTON_B: out[0] = Key::Back; return 1;
    default: return 0;
  }
}

}  // namespace

Window::~Window() { Close(); }

bool Window::CreateContext(const WindowSettings& settings, bool gles, int depthBits) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The pixel format depends on the context attributes, so each attempt gets a fresh window.
  window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             settings.width, settings.height, flags);
  if (!window_) return false;
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  gles_ = gles;
  depthBits_ = depthBits;
  return true;
}

bool Window::CreateContextOfKind(const WindowSettings& settings, bool gles) {
  // Nothing draws into the window with a depth test: the world has its own
  // image with depth, and the stretch and the UI go on top without one. A
  // window without depth saves a buffer of its size and its clear; a driver
  // that offers no such format gets asked again with depth.
  return CreateContext(settings, gles, 0) || CreateContext(settings, gles, 24);
}

bool Window::Open(const WindowSettings& settings) {
  if (window_) return true;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      Log::Error(std::string("Window: cannot start SDL video: ") + SDL_GetError());
      return false;
    }
    ownsSdlVideo_ = true;
  }
  // Controllers are optional; a platform without them must not stop the game.
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Info(std::string("Window: no game controller support: ") + SDL_GetError());
  // Touch is reported as touch; SDL's synthetic mouse events would double every tap.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");

  const char* forceEs = std::getenv("DD_GL_ES");
  const bool esOnly = forceEs && forceEs[0] == '1';
  std::string coreError;
  if (!esOnly) {
    if (CreateContextOfKind(settings, false)) {
      Log::Info("Window: OpenGL 3.3 core context");
    } else {
      coreError = SDL_GetError();
    }
  }
  if (!window_) {
    if (!CreateContextOfKind(settings, true)) {
      Log::Error("Window: cannot create a GL context (OpenGL 3.3 core: " + (esOnly ? "skipped" : coreError) +
                 "; OpenGL ES 3.0: " + SDL_GetError() + ")");
      if (ownsSdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      ownsSdlVideo_ = false;
      return false;
    }
    Log::Info("Window: OpenGL ES 3.0 context");
  }
  fullscreen_ = settings.fullscreen;
  SetVsync(settings.vsync);
  RefreshSize();
  quitRequested_ = false;
  return true;
}

void Window::Close() {
  for (auto& [id, controller] : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
  controllers_.clear();
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (ownsSdlVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  ownsSdlVideo_ = false;
}

void Window::RefreshSize() {
  if (!window_) return;
  SDL_GetWindowSize(window_, &width_, &height_);
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
}

void Window::SwapBuffers() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void Window::SetFullscreen(bool fullscreen) {
  fullscreen_ = fullscreen;
  if (!window_) return;
  if (SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(std::string("Window: cannot change fullscreen: ") + SDL_GetError());
  RefreshSize();
}

void Window::SetVsync(bool on) {
  if (!window_) return;
  // Adaptive first where asked for vsync: a missed frame tears instead of halving the rate.
  if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
  if (SDL_GL_SetSwapInterval(on ? 1 : 0) != 0) Log::Info(std::string("Window: swap interval unchanged: ") + SDL_GetError());
}

void Window::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::Press(uint64_t source, Key key, bool pressed) {
  auto heldBy = [this](Key k) {
    for (const auto& [id, held] : heldSources_)
      if (held == k) return true;
    return false;
  };
  if (pressed) {
    heldSources_[source] = key;
    Input::ReportKey(key, true);
  } else {
    heldSources_.erase(source);
    if (!heldBy(key)) Input::ReportKey(key, false);
  }
}

void Window::ReleaseAll() {
  std::vector<Key> keys;
  for (const auto& [id, key] : heldSources_) keys.push_back(key);
  heldSources_.clear();
  for (Key key : keys) Input::ReportKey(key, false);
}

void Window::OpenController(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    Log::Warning(std::string("Window: cannot open game controller: ") + SDL_GetError());
    return;
  }
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (controllers_.count(id)) {
    SDL_GameControllerClose(controller);
    return;
  }
  controllers_[id] = controller;
  const char* name = SDL_GameControllerName(controller);
  Log::Info(std::string("Window: game controller connected: ") + (name ? name : "unnamed"));
}

void Window::CloseController(int32_t instanceId) {
  auto it = controllers_.find(instanceId);
  if (it == controllers_.end()) return;
  SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
  controllers_.erase(it);
}

void Window::PumpEvents() {
  SDL_PumpEvents();
  pumped_ = true;
}

void Window::PollEvents() {
  Input::BeginFrame();
  if (!pumped_) SDL_PumpEvents();
  pumped_ = false;
  // SDL_PollEvent would pump again for every event it returns; the queue is read as it stands.
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) HandleEvent(event);
}

void Window::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT: quitRequested_ = true; break;
    case SDL_APP_TERMINATING:
      quitRequested_ = true;
      if (lifecycle_.quit) lifecycle_.quit();
      break;
    case SDL_APP_LOWMEMORY:
      if (lifecycle_.lowMemory) lifecycle_.lowMemory();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      ReleaseAll();
      if (lifecycle_.pause) lifecycle_.pause(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      if (lifecycle_.pause) lifecycle_.pause(false);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_RESIZED) {
        if (window_) {
          RefreshSize();
        } else {
          width_ = event.window.data1;
          height_ = event.window.data2;
        }
      } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Not a pause; but keys released while unfocused never report, so let go now.
        ReleaseAll();
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      const SDL_Keycode code = event.key.keysym.sym;
      const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
      if (down && (code == SDLK_F11 || (alt && (code == SDLK_RETURN || code == SDLK_KP_ENTER)))) {
        if (!event.key.repeat) {
          ToggleFullscreen();
          Input::ReportKey(Key::Fullscreen, true);
        }
        break;
      }
      if (!down && (code == SDLK_F11 || (alt && code == SDLK_RETURN))) {
        Input::ReportKey(Key::Fullscreen, false);
        break;
      }
      if (down && event.key.repeat) break;
      Key keys[2];
      const int count = KeyboardKeys(code, keys);
      for (int i = 0; i < count; ++i) Press(SourceId(kKeyboard, static_cast<uint32_t>(code), keys[i]), keys[i], down);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      Input::ReportPointer(event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Press : PointerEvent::Type::Release,
                           Vec2(static_cast<float>(event.button.x), static_cast<float>(event.button.y)), 0);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      Input::ReportPointer(PointerEvent::Type::Move,
                           Vec2(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)), 0);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      // Touch coordinates are 0..1 over the window; the game works in window pixels.
      const Vec2 position(event.tfinger.x * static_cast<float>(width_), event.tfinger.y * static_cast<float>(height_));
      const PointerEvent::Type type = event.type == SDL_FINGERDOWN ? PointerEvent::Type::Press
                                      : event.type == SDL_FINGERUP ? PointerEvent::Type::Release
                                                                   : PointerEvent::Type::Move;
      // Pointer 0 is the mouse; fingers count from 1.
      Input::ReportPointer(type, position, static_cast<int>(event.tfinger.fingerId & 0x3fffffff) + 1);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED: OpenController(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: CloseController(event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      Key keys[2];
      const int count = ControllerKeys(event.cbutton.button, keys);
      const uint64_t code = (static_cast<uint64_t>(static_cast<uint32_t>(event.cbutton.which)) << 8) | event.cbutton.button;
      for (int i = 0; i < count; ++i)
        Press(SourceId(kController, code, keys[i]), keys[i], event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    }
    default: break;
  }
}

}  // namespace engine
