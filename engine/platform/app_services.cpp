// AppServices: listener lists, the link check and the desktop opener.
#include "engine/platform/app_services.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/process_launch.h"

namespace engine {
namespace {

// Carries requests and notifications between the game and the application around it. Pause and
// quitting notices pass a flag that filters repeats, low memory passes straight on, and Call then
// runs the matching listener list. OpenURL checks a link before handing it to urlOpener_ or,
// without one, to xdg-open. Quit only sets an atomic flag that the loop must poll; the other state
// has no lock.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

AppServices& AppServices::Main() {
  static AppServices services;
  return services;
}

void AppServices::Quit() {
  // exchange returns the old value, so repeated requests log once.
  if (!quitRequested_.exchange(true)) Log::Info("AppServices: quit requested");
}

int AppServices::AddPauseListener(PauseListener listener) {
  pauseListeners_.push_back({nextId_, std::move(listener)});
  return nextId_++;
}

int AppServices::AddQuittingListener(Listener listener) {
  quittingListeners_.push_back({nextId_, std::move(listener)});
  return nextId_++;
}

int AppServices::AddLowMemoryListener(Listener listener) {
  lowMemoryListeners_.push_back({nextId_, std::move(listener)});
  return nextId_++;
}

void AppServices::RemoveListener(int id) {
  auto matches = [id](const auto& entry) { return entry.id == id; };
  // One counter numbers the entries of all three lists, so an id cannot remove a listener of
  // another kind by mistake; an unknown id changes nothing.
  std::erase_if(pauseListeners_, matches);
  std::erase_if(quittingListeners_, matches);
  std::erase_if(lowMemoryListeners_, matches);
}

template <typename Function, typename... Args>
void AppServices::Call(const std::vector<Entry<Function>>& list, Args... args) {
  // A copy, so listeners may add or remove listeners; one removed during the
  // round is not called afterwards.
  const auto snapshot = list;
  for (const auto& entry : snapshot) {
    // Looks in the live list because an earlier listener may have changed it. One added during the
    // round is missing from the snapshot and waits for the next.
    const bool present =
        std::any_of(list.begin(), list.end(), [&](const auto& current) { return current.id == entry.id; });
    if (present && entry.function) entry.function(args...);
  }
}

void AppServices::NotifyPause(bool paused) {
  if (paused == paused_) return;
  // Set before the listeners run, so Paused() already gives the new state inside them.
  paused_ = paused;
  Log::Info(paused ? "AppServices: paused" : "AppServices: resumed");
  Call(pauseListeners_, paused);
}

void AppServices::NotifyQuitting() {
  if (quittingNotified_) return;
  quittingNotified_ = true;
  Log::Info("AppServices: quitting");
  Call(quittingListeners_);
}

void AppServices::NotifyLowMemory() {
  Log::Warning("AppServices: the system is low on memory");
  Call(lowMemoryListeners_);
}

bool AppServices::IsOpenableUrl(std::string_view url) {
  if (url.size() > 4096) return false;
  // Control characters and spaces never belong in a link (they would be %-escaped).
  if (std::any_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // The cast keeps bytes of 0x80 and above, which may be negative as char, from counting as
        // control characters.
        return byte <= 0x20 || byte == 0x7f;
      })) {
    return false;
  }
  for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
    // A bare scheme is refused: "mailto:" has 7 characters and needs at least one more.
    if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
  }
  return false;
}

bool AppServices::OpenURL(std::string_view url) {
  const std::string link(url);
  if (!IsOpenableUrl(url)) {
    // Quoted so a malformed link stays readable on one log line.
    std::string shown;
    for (char c : link.substr(0, 200)) {
      const auto byte = static_cast<unsigned char>(c);
      shown += (byte < 0x20 || byte == 0x7f) ? '?' : c;
    }
    Log::Warning("AppServices: refusing to open '" + shown + "': only http, https and mailto links are opened");
    return false;
  }
  Log::Info("AppServices: opening " + link);
  if (urlOpener_) return urlOpener_(link);
  std::string error;
  if (!LaunchDetached("xdg-open", {link}, &error)) {
    Log::Error("AppServices: could not open " + link + ": " + error);
    return false;
  }
  return true;
}

void AppServices::SetUrlOpener(UrlOpener opener) { urlOpener_ = std::move(opener); }

engine::SystemLanguage AppServices::SystemLanguage() const {
  if (languageOverride_) return *languageOverride_;
  return LanguageFromLocale(LocaleFromEnvironment());
}

// nextId_ keeps counting, so an id from before the reset cannot remove a listener added after it.
void AppServices::Reset() {
  quitRequested_ = false;
  paused_ = false;
  quittingNotified_ = false;
  pauseListeners_.clear();
  quittingListeners_.clear();
  lowMemoryListeners_.clear();
  urlOpener_ = {};
  persistentDataPath_.clear();
  assetsPath_.clear();
  languageOverride_.reset();
}

}  // namespace engine
