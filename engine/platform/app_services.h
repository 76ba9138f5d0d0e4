// AppServices: what the game may ask of the application around it: to quit,
// to hear about pause, resume, termination and memory pressure, to open a
// link, where its data and assets live, and which language the system uses.
// The backend (SDL on desktop and Android) feeds the notifications; the game
// listens. Main thread only, except Quit()/QuitRequested().
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/system_language.h"

namespace engine {

class AppServices {
 public:
  using PauseListener = std::function<void(bool paused)>;
  using Listener = std::function<void()>;
  // Opens an already checked link; true when it was handed to something that opens it.
  using UrlOpener = std::function<bool(const std::string& url)>;

  AppServices() = default;
  AppServices(const AppServices&) = delete;
  AppServices& operator=(const AppServices&) = delete;

  static AppServices& Main();

  // Asks the loop to stop after the current frame.
  void Quit();
  bool QuitRequested() const { return quitRequested_.load(); }

  // Listener ids are shared by all three lists; RemoveListener finds any of them.
  int AddPauseListener(PauseListener listener);
  int AddQuittingListener(Listener listener);
  int AddLowMemoryListener(Listener listener);
  void RemoveListener(int id);

  // Backend side. Pause listeners hear each change once, however many
  // platform events announce it (Android sends "will" and "did" events).
  void NotifyPause(bool paused);
  bool Paused() const { return paused_; }
  // Tells quitting listeners once per run, even if termination is announced twice.
  void NotifyQuitting();
  void NotifyLowMemory();

  // Opens an http, https or mailto link with the system's opener (desktop:
  // xdg-open, with the link as a plain argument). Other links are refused
  // with a warning. False when the link was refused or could not be handed over.
  bool OpenURL(std::string_view url);
  static bool IsOpenableUrl(std::string_view url);
  // Replaces how checked links are opened (tests capture them; Android goes
  // through its bridge). An empty opener restores the system's.
  void SetUrlOpener(UrlOpener opener);

  // The per-user writable folder (SDL_GetPrefPath or --prefs); empty until set.
  const std::filesystem::path& PersistentDataPath() const { return persistentDataPath_; }
  void SetPersistentDataPath(std::filesystem::path path) { persistentDataPath_ = std::move(path); }
  // The read-only packaged assets folder; empty until set.
  const std::filesystem::path& AssetsPath() const { return assetsPath_; }
  void SetAssetsPath(std::filesystem::path path) { assetsPath_ = std::move(path); }

  // From the OS locale on desktop, unless an override is set (Android passes
  // the device's language; tests pin one). nullopt clears the override.
  engine::SystemLanguage SystemLanguage() const;
  void SetSystemLanguageOverride(std::optional<engine::SystemLanguage> language) { languageOverride_ = language; }

  // Back to the start-up state: no listeners, flags cleared, seams removed. For tests.
  void Reset();

 private:
  template <typename Function>
  struct Entry {
    int id;
    Function function;
  };

  template <typename Function, typename... Args>
  void Call(const std::vector<Entry<Function>>& list, Args... args);

  std::atomic<bool> quitRequested_{false};
  bool paused_ = false;
  bool quittingNotified_ = false;
  int nextId_ = 1;
  std::vector<Entry<PauseListener>> pauseListeners_;
  std::vector<Entry<Listener>> quittingListeners_;
  std::vector<Entry<Listener>> lowMemoryListeners_;
  UrlOpener urlOpener_;
  std::filesystem::path persistentDataPath_;
  std::filesystem::path assetsPath_;
  std::optional<engine::SystemLanguage> languageOverride_;
};

}  // namespace engine
