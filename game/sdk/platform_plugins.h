// The thin components between the game and outside services: the publisher's
// plug-in (TolvaPlugin), analytics (MyGoogleAnalytics), gameplay recording
// (RecordingManager) and the native share (NativeShare).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/core/image.h"
#include "game/core/singleton.h"

namespace dapple {

class TolvaPlugin : public Singleton<TolvaPlugin> {
 public:
  // The scene object the native plug-in's messages are addressed to.
  static constexpr const char* ObjectName = "TolvaPlugin";

  std::function<void(const std::string& payId)> OnPaySuccessCB;
  std::function<void()> OnPayFailedCB;
  std::function<void(const std::string& productKey)> OnRestorePurchaseCB;
  std::function<void()> onLoginSuccess;
  std::function<void()> onLoginFailed;

  // Shows the "restore_purchase" hint above every view (the modal hint view
  // with KEEP_TOP); set by the view layer at start-up.
  static inline std::function<void()> showRestoreHint;

  void Init() {}
  void LoginVisitor(std::function<void()>, std::function<void()>) {}
  void LoginGameCenter(std::function<void()>, std::function<void()>) {}
  void Pay(const std::string&, const std::string&) {}
  void RestorePurchases(std::function<void()>) {}
  void TestPay() {}

  void OnLoginSuccess(const std::string& arg);
  void OnAutoLoginFailed(const std::string& arg);
  void OnPaySuccess(const std::string& payId);
  void OnPayFailed(const std::string& arg);
  void OnPurchaseFinished(const std::string& productId);
  void OnRestoreCompleted();

  // A message of the native plug-in, by name; unknown names and oversized
  // arguments are logged and dropped. True when handled.
  static bool Dispatch(const std::string& method, const std::string& argument);
  static void Listen();
};

class MyGoogleAnalytics : public Singleton<MyGoogleAnalytics> {
 public:
  // Where screens and events go: the analytics plug-in where there is one,
  // otherwise the log.
  struct Sink {
    std::function<void(const std::string& screen)> screen;
    std::function<void(const std::string& category, const std::string& action, const std::string& label,
                       int64_t value)>
        event;
  };
  static inline Sink sink;

  void Start() override;
  void InGameScene();
  void GameStart();
  void GameContinue();
  void CoinContinue();
  void ADContinue();
  void StorePanelShow();
  void CubeSelectShow();
  void ShowDoubleCoins();
  void ClickDoubleCoins();
  void ShowNativeSharePanel();
  void ShareImageThroughNativeShare();
  void ReportScore(int score);
  // The log line of ReportScore, for a given local time text.
  static std::string ScoreLine(const std::string& time, int score);

 private:
  void Screen(const std::string& name);
  void Event(const std::string& action, const std::string& label);
};

class RecordingManager : public Singleton<RecordingManager> {
 public:
  enum class Status { NotReady = 0, Ready = 1, Recording = 2, Paused = 3 };

  // The recording service. On the desktop a recording is a replay of the run
  // written into the data folder: the replay writer is set at start-up.
  struct Service {
    std::function<bool()> isSupported;
    // Starts writing to `path`; false when it cannot.
    std::function<bool(const std::filesystem::path& path)> start;
    std::function<void()> stop;
    std::function<void()> pause;
    std::function<void()> resume;
  };
  static inline Service service;
  static constexpr const char* kRecordingFile = "recording.replay";

  Status status = Status::NotReady;

  // Logs, then asks the service whether it is ready (the desktop's is when a writer is set).
  void Start() override;
  void OnReadyForRecording(bool enabled);
  void StartRecording();
  void StopRecording();
  void Pause();
  void Resume();
  bool IsRecing() const { return recording_ && !paused_; }
  void ShowRecordingIOS() {}
  // Where the last recording went.
  const std::filesystem::path& lastRecording() const { return lastRecording_; }

 private:
  bool recording_ = false;
  bool paused_ = false;
  std::filesystem::path lastRecording_;
};

class NativeShare : public Singleton<NativeShare> {
 public:
  std::string ScreenshotName = "screenshot.png";

  // Captures the screen into the data folder, shares it one second later.
  void ShareScreenshotWithText(const std::string& text);
  // Writes `image` as the shared picture, then shares it.
  void ShareTexture(const engine::Image& image);
  // The share sheet through the Android side's "share" helper; `url` is not
  // used. Without an Android side (the desktop) the picture is copied into the
  // player's pictures folder instead and the log says where.
  void Share(const std::string& shareText, const std::string& imagePath, const std::string& url,
             const std::string& subject);
  std::filesystem::path PicturePath() const;

  // The desktop's pictures folder: XDG_PICTURES_DIR from `configHome`/user-dirs.dirs
  // ("$HOME/..." or an absolute path) when that folder exists, else `fallback`.
  static std::filesystem::path PicturesFolder(const std::filesystem::path& home,
                                              const std::filesystem::path& configHome,
                                              const std::filesystem::path& fallback);
  // Copies `imagePath` into `folder` under a new name ("dappledash-share-<time>.png");
  // the copy's path, or empty (logged) when it could not be made.
  static std::filesystem::path SaveToFolder(const std::filesystem::path& imagePath, const std::filesystem::path& folder);
  // Where the desktop put the last shared picture; empty until one was saved.
  const std::filesystem::path& lastSaved() const { return lastSaved_; }
  // Told where a shared picture was saved on the desktop (an on-screen note); optional.
  static inline std::function<void(const std::filesystem::path& saved)> onSaved;

  // How the screen is captured into a file (the renderer's last frame); set at start-up.
  static inline std::function<bool(const std::string& path)> captureScreen;

 private:
  std::filesystem::path lastSaved_;
};

}  // namespace dapple
