/*
 * Relays traffic between the game and outside services, with replaceable callbacks deciding where
 * most of it ends up. Plug-in messages enter through Listen, pass the checks in Dispatch and reach
 * a handler that runs a stored callback if one is set. Analytics calls funnel into two private
 * reporters that use the sink or fall back to the log. Recording keeps two flags and a status in
 * step with the service that does the work. Sharing hands text and a picture path to the bridge
 * or, on a desktop bridge, copies the picture into a folder.
 */
#include "game/sdk/platform_plugins.h"

#include <array>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/android_bridge.h"
#include "engine/platform/app_services.h"
#include "engine/platform/desktop_android_bridge.h"
#include "engine/render/textures.h"
#include "game/core/func_runner.h"
#include "game/data/encrypt_handler.h"
#include "game/sdk/sdk_store.h"

namespace dapple {
namespace {

// Counted in bytes, not characters; an argument of exactly 1024 bytes still passes.
constexpr size_t kMaxPluginArgument = 1024;

std::string Excerpt(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, 64)) out += (c >= ' ' && c <= '~') ? c : '?';
  return out;
}

}  // namespace

void TolvaPlugin::OnLoginSuccess(const std::string&) {
  engine::Log::Info("[TolvaPlugin] login succeeded");
  // The slot is copied before the call, here and in the other handlers, so a callback may clear or
  // replace its own slot while it runs.
  if (auto call = onLoginSuccess) call();
}

void TolvaPlugin::OnAutoLoginFailed(const std::string&) {
  engine::Log::Info("[TolvaPlugin] automatic login failed");
  if (auto call = onLoginFailed) call();
}

void TolvaPlugin::OnPaySuccess(const std::string& payId) {
  engine::Log::Info("[TolvaPlugin] payment succeeded: " + Excerpt(payId));
  // The callback gets the full id; only the log line is shortened.
  if (auto call = OnPaySuccessCB) call(payId);
}

void TolvaPlugin::OnPayFailed(const std::string&) {
  engine::Log::Info("[TolvaPlugin] payment failed");
  if (auto call = OnPayFailedCB) call();
}

void TolvaPlugin::OnPurchaseFinished(const std::string& productId) {
  engine::Log::Info("try restore purchase: " + Excerpt(productId));
  auto call = OnRestorePurchaseCB;
  if (!call) return;
  // An id that is no cube product restores nothing.
  if (std::optional<std::string> key = SDKManager::ToProductKey(productId)) call(*key);
}

void TolvaPlugin::OnRestoreCompleted() {
  if (auto show = showRestoreHint) {
    show();
  } else {
    engine::Log::Warning("[TolvaPlugin] restore completed; no hint view to show it");
  }
}

bool TolvaPlugin::Dispatch(const std::string& method, const std::string& argument) {
  // Runs before any handler sees the text, so handlers can count on bounded, valid UTF-8. The size
  // test comes first and spares an oversized argument the scan.
  if (argument.size() > kMaxPluginArgument || !EncryptHandler::IsValidUtf8(argument)) {
    engine::Log::Warning("[TolvaPlugin] malformed argument of '" + Excerpt(method) + "' dropped");
    return false;
  }
  TolvaPlugin* plugin = Inst();
  if (method == "OnLoginSuccess") {
    plugin->OnLoginSuccess(argument);
  } else if (method == "OnAutoLoginFailed") {
    plugin->OnAutoLoginFailed(argument);
  } else if (method == "OnPaySuccess") {
    plugin->OnPaySuccess(argument);
  } else if (method == "OnPayFailed") {
    plugin->OnPayFailed(argument);
  } else if (method == "OnPurchaseFinished") {
    plugin->OnPurchaseFinished(argument);
  } else if (method == "OnRestoreCompleted") {
    plugin->OnRestoreCompleted();
  } else {
    engine::Log::Warning("[TolvaPlugin] unknown message '" + Excerpt(method) + "' dropped");
    return false;
  }
  // True says the name was recognised, even if no callback was set to act on it.
  return true;
}

void TolvaPlugin::Listen() {
  // Registers on the bridge that is current right now, so the bridge must be chosen before Listen
  // is called. The result of Dispatch is discarded, leaving its log warnings as the only trace of
  // a dropped message.
  engine::AndroidBridge::Current().RegisterReceiver(
      ObjectName, [](const std::string& method, const std::string& payload) { Dispatch(method, payload); });
}

void MyGoogleAnalytics::Start() {
  Screen("Launch game");
  engine::Log::Info("Analytics start!");
}

void MyGoogleAnalytics::Screen(const std::string& name) {
  if (auto report = sink.screen) {
    report(name);
  } else {
    engine::Log::Info("[Analytics] screen: " + name);
  }
}

void MyGoogleAnalytics::Event(const std::string& action, const std::string& label) {
  if (auto report = sink.event) {
    // Category and value are the same for each event; callers vary only action and label. The log
    // fallback below spells out the same four parts.
    report("Game event", action, label, 1);
  } else {
    engine::Log::Info("[Analytics] event: Game event / " + action + " / " + label + " / 1");
  }
}

void MyGoogleAnalytics::InGameScene() { Screen("In game scene"); }
void MyGoogleAnalytics::GameStart() { Event("Game start", "Game start"); }
void MyGoogleAnalytics::GameContinue() { Event("Game continue", "Coin continue and AD continue"); }
void MyGoogleAnalytics::CoinContinue() { Event("Coin Continue", "Coin continue"); }
void MyGoogleAnalytics::ADContinue() { Event("AD Continue", "AD continue"); }
void MyGoogleAnalytics::StorePanelShow() { Event("Store show", "store show"); }
void MyGoogleAnalytics::CubeSelectShow() { Event("Cube select panel show", "Cube select panel show"); }
void MyGoogleAnalytics::ShowDoubleCoins() { Event("Show double coins", "Show double coins"); }
void MyGoogleAnalytics::ClickDoubleCoins() { Event("Click double coins", "Click double coins"); }
void MyGoogleAnalytics::ShowNativeSharePanel() {
  Event("NativeShare - Show native share panel", "NativeShare - Show native share panel");
}
void MyGoogleAnalytics::ShareImageThroughNativeShare() {
  Event("NativeShare - Share image", "NativeShare - Share image");
}

std::string MyGoogleAnalytics::ScoreLine(const std::string& time, int score) {
  // The ordered type keeps insertion order, so "time" precedes "score"; the plain json type would
  // sort the keys and reverse them.
  nlohmann::ordered_json line;
  line["time"] = time;
  // Written as text, so a score of 42 appears as "42" in quotes. The time must be valid UTF-8, or
  // dump() throws.
  line["score"] = std::to_string(score);
  return line.dump();
}

void MyGoogleAnalytics::ReportScore(int score) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[64];
  // strftime returns 0 when the result does not fit, and the length n then yields an empty string
  // instead of reading an undefined buffer.
  const size_t n = std::strftime(text, sizeof text, "%c", &local);
  engine::Log::Info(ScoreLine(std::string(text, n), score));
}

void RecordingManager::Start() {
  engine::Log::Info("recording manager started");
  // Single-core devices are never asked to record; the desktop service is ready once a writer is set.
  OnReadyForRecording(static_cast<bool>(service.start));
}

void RecordingManager::OnReadyForRecording(bool enabled) {
  if (!enabled) {
    engine::Log::Info("recording ready triggered but enabled is false");
    status = Status::NotReady;
    return;
  }
  // isSupported is optional; without it, having a start function counts as support. An unsupported
  // service leaves the status as it was.
  const bool supported = service.isSupported ? service.isSupported() : static_cast<bool>(service.start);
  if (supported) {
    engine::Log::Info("Android recording enabled");
    status = Status::Ready;
  }
}

void RecordingManager::StartRecording() {
  const std::filesystem::path path = engine::AppServices::Main().PersistentDataPath() / kRecordingFile;
  // On failure nothing below runs, so the flags, the status and the last recording's path keep
  // their earlier values.
  if (!service.start || !service.start(path)) {
    engine::Log::Warning("[RecordingManager] recording could not start");
    return;
  }
  recording_ = true;
  paused_ = false;
  lastRecording_ = path;
  status = Status::Recording;
}

void RecordingManager::StopRecording() {
  // recording_ stays true through a pause, so a paused recording is stopped as well. With nothing
  // running, the service is not called.
  if (recording_ && service.stop) service.stop();
  recording_ = false;
  paused_ = false;
  // The recording's metadata ("score" = 0) and the sharing dialog are the service's; here we say where it is.
  if (!lastRecording_.empty()) engine::Log::Info("[RecordingManager] recording written to " + lastRecording_.string());
  status = Status::Ready;
}

void RecordingManager::Pause() {
  // Acts only on a running recording, so a repeated Pause does not reach the service twice.
  if (!IsRecing()) return;
  if (service.pause) service.pause();
  paused_ = true;
  status = Status::Paused;
}

void RecordingManager::Resume() {
  // Needs a recording that is paused; anything else is ignored.
  if (!recording_ || !paused_) return;
  if (service.resume) service.resume();
  paused_ = false;
  status = Status::Recording;
}

std::filesystem::path NativeShare::PicturePath() const {
  return engine::AppServices::Main().PersistentDataPath() / ScreenshotName;
}

void NativeShare::ShareScreenshotWithText(const std::string& text) {
  const std::string path = PicturePath().string();
  if (!captureScreen || !captureScreen(path)) engine::Log::Warning("[NativeShare] the screen could not be captured");
  // Text and path are captured by value because the locals are gone when the delayed call runs a
  // second later.
  FuncRunner::Inst()->Run(1.0f, [text, path] { NativeShare::Inst()->Share(text, path, "", ""); });
}

void NativeShare::ShareTexture(const engine::Image& image) {
  const std::string path = PicturePath().string();
  // If the file cannot be written nothing is shared, which keeps an older picture at the same path
  // from going out instead.
  if (!engine::Textures::SavePng(image, path)) return;
  Share("", path, "", "");
}

void NativeShare::Share(const std::string& shareText, const std::string& imagePath, const std::string&,
                        const std::string& subject) {
  engine::AndroidBridge& bridge = engine::AndroidBridge::Current();
  // The simulated store's bridge builds on the desktop one, so it takes the copying route below
  // too.
  if (!dynamic_cast<engine::DesktopAndroidBridge*>(&bridge)) {
    engine::Log::Info("[NativeShare] sharing the picture at " + imagePath);
    bridge.CallActivityMethod("share", {shareText, imagePath, subject});
    return;
  }
  // No share sheet on the desktop: the picture goes where the player keeps pictures.
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An unset variable and an empty one are treated alike.
  const std::filesystem::path homeDir = home && *home ? home : "";
  // XDG_CONFIG_HOME wins; otherwise a HOME of /home/player gives /home/player/.config.
  const std::filesystem::path configDir =
      config && *config ? std::filesystem::path(config) : (homeDir.empty() ? "" : homeDir / ".config");
  const std::filesystem::path folder =
      PicturesFolder(homeDir, configDir, engine::AppServices::Main().PersistentDataPath());
  const std::filesystem::path saved = SaveToFolder(imagePath, folder);
  // SaveToFolder has already logged the reason.
  if (saved.empty()) return;
  // Stored before onSaved runs, so the callback can already read lastSaved().
  lastSaved_ = saved;
  engine::Log::Info("[NativeShare] picture saved to " + saved.string());
  if (auto note = onSaved) note(saved);
}

std::filesystem::path NativeShare::PicturesFolder(const std::filesystem::path& home,
                                                  const std::filesystem::path& configHome,
                                                  const std::filesystem::path& fallback) {
  std::error_code error;
  // If the file cannot be opened the loop is skipped and the fallback is returned.
  std::ifstream dirs(configHome / "user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
  while (dirs && std::getline(dirs, line)) {
    // rfind with position 0 is a prefix test, so commented or indented lines do not match.
    if (line.rfind(kKey, 0) != 0) continue;
    std::string value = line.substr(kKey.size());
    // The length check keeps a lone quote from being taken for both ends of a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    std::filesystem::path folder;
    constexpr std::string_view kHome = "$HOME";
    if (value.rfind(kHome, 0) == 0 && !home.empty()) {
      const std::string rest = value.substr(kHome.size());
      // "$HOME/Pictures" leaves "/Pictures". relative_path() drops the leading slash; joining an
      // absolute path would discard home and give "/Pictures".
      folder = rest.empty() ? home : home / std::filesystem::path(rest).relative_path();
    } else if (!value.empty() && value.front() == '/') {
      folder = value;
    }
    // A relative entry means nothing to the format; the home folder itself is no pictures folder.
    if (folder.empty() || !std::filesystem::is_directory(folder, error)) continue;
    // Compares the actual directories, not their spelling, so "$HOME/" or a link to the home
    // folder is caught as well. A rejected entry does not end the search; a later line may still
    // qualify.
    if (!home.empty() && std::filesystem::equivalent(folder, home, error)) continue;
    return folder;
  }
  return fallback;
}

std::filesystem::path NativeShare::SaveToFolder(const std::filesystem::path& imagePath,
                                                const std::filesystem::path& folder) {
  std::error_code error;
  if (imagePath.empty()) {
    engine::Log::Info("[NativeShare] no picture to save; the desktop has no share sheet for text");
    return {};
  }
  if (!std::filesystem::is_regular_file(imagePath, error)) {
    engine::Log::Warning("[NativeShare] no picture at '" + imagePath.string() + "' to save");
    return {};
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  const size_t n = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = "dappledash-share-" + std::string(stamp, n);
  std::filesystem::path target = folder / (base + ".png");
  // Never over an earlier picture.
  for (int i = 2; std::filesystem::exists(target, error) && i < 100; ++i) {
    // A second picture within the same second gets "-2", and the numbers stop at "-99". If that is
    // taken too, the copy below refuses to overwrite it and reports failure.
    target = folder / (base + "-" + std::to_string(i) + ".png");
  }
  // The fallback folder may not exist yet. A failure here is not checked, because copy_file then
  // fails and sets the error that is logged.
  std::filesystem::create_directories(folder, error);
  if (!std::filesystem::copy_file(imagePath, target, std::filesystem::copy_options::none, error)) {
    engine::Log::Warning("[NativeShare] the picture could not be saved to '" + target.string() +
                         "': " + error.message());
    return {};
  }
  return target;
}

}  // namespace dapple
