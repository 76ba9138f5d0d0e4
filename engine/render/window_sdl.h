// Window: the SDL2 window, its GL context and the event pump that feeds
// engine::Input (keys, pointer, touch, game controllers) and forwards app
// lifecycle events. Everything SDL stays behind this class.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/input/input.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowSettings {
  std::string title = "Dapple Dash";
  int width = 1280;
  int height = 720;
  bool fullscreen = false;
  bool vsync = true;
  bool resizable = true;
  bool hidden = false;  // benchmarks and tests draw into offscreen targets anyway
};

// What the app does when the platform pauses, ends or starves the game. Losing
// window focus is not a pause (desktop players alt-tab with the game visible).
struct LifecycleHandler {
  std::function<void(bool paused)> pause;
  std::function<void()> quit;
  std::function<void()> lowMemory;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Opens the window with an OpenGL 3.3 core context, or OpenGL ES 3.0 when core
  // is unavailable (or DD_GL_ES=1 asks for it). False, with one logged error,
  // on any failure; the app then runs headless.
  bool Open(const WindowSettings& settings = {});
  void Close();
  bool isOpen() const { return window_ != nullptr; }

  // Gathers the platform's pending events into SDL's queue (the costly part of polling).
  void PumpEvents();
  // Starts the input frame (Input::BeginFrame) and handles every queued event; it
  // pumps only when PumpEvents has not run since the last call.
  void PollEvents();
  // Maps one event; public so tests can feed synthetic events.
  void HandleEvent(const SDL_Event& event);

  bool quitRequested() const { return quitRequested_; }
  void ClearQuitRequest() { quitRequested_ = false; }
  void SetLifecycleHandler(LifecycleHandler handler) { lifecycle_ = std::move(handler); }

  void SwapBuffers();
  void SetFullscreen(bool fullscreen);
  void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
  bool fullscreen() const { return fullscreen_; }
  void SetVsync(bool on);
  void SetTitle(const std::string& title);

  // Window size in window pixels (what Input and the UI use) and the drawable
  // size in framebuffer pixels (larger on high-DPI screens).
  int width() const { return width_; }
  int height() const { return height_; }
  int drawableWidth() const { return drawableWidth_; }
  int drawableHeight() const { return drawableHeight_; }
  // Sets the window pixel size used to place touch points (tests without a window).
  void SetSizeForEvents(int width, int height) {
    width_ = width;
    height_ = height;
  }

  bool isGles() const { return gles_; }
  // Depth bits of the window's own framebuffer: none unless the driver refused
  // a context without them (the world is drawn in an image with its own depth).
  int depthBits() const { return depthBits_; }
  SDL_Window* sdlWindow() const { return window_; }

 private:
  bool CreateContext(const WindowSettings& settings, bool gles, int depthBits);
  // Without depth first, then with it.
  bool CreateContextOfKind(const WindowSettings& settings, bool gles);
  void RefreshSize();
  // Several physical inputs may hold one logical key; it is released when the last lets go.
  void Press(uint64_t source, Key key, bool pressed);
  void ReleaseAll();
  void OpenController(int deviceIndex);
  void CloseController(int32_t instanceId);

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  int depthBits_ = 0;
  bool fullscreen_ = false;
  bool quitRequested_ = false;
  bool pumped_ = false;  // PumpEvents ran since the last PollEvents
  bool ownsSdlVideo_ = false;
  int width_ = 0, height_ = 0, drawableWidth_ = 0, drawableHeight_ = 0;
  LifecycleHandler lifecycle_;
  std::map<uint64_t, Key> heldSources_;
  std::map<int32_t, void*> controllers_;  // instance id -> SDL_GameController*
};

}  // namespace engine
