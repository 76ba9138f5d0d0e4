// RecordingUI: the overlay with the record button and the "recording" dot.
// It follows the recorder's status: the button shows while recording is
// possible, the dot while a recording runs. A recording started by the toggle
// lasts until its run ends for good; switching the toggle off does nothing.
// The recorder itself belongs to the platform layer; the overlay only needs
// the small interface below (tests hand in a double).
#pragma once

#include "engine/core/object.h"
#include "engine/scene/game_object.h"
#include "engine/ui/toggle.h"
#include "game/core/singleton.h"

namespace dapple {

enum class RecorderStatus : int { NotReady = 0, Ready = 1, Recording = 2, Paused = 3 };

class Recorder {
 public:
  virtual ~Recorder() = default;
  virtual RecorderStatus status() const = 0;
  virtual void StartRecording() = 0;
  virtual void StopRecording() = 0;
};

class RecordingUI : public Singleton<RecordingUI> {
 public:
  engine::Ref<engine::GameObject> recTransform;  // the record button
  engine::Ref<engine::GameObject> dotTransform;  // the "recording" dot
  engine::Ref<engine::Toggle> toggle;

  // Where the status comes from; none means recording is not possible. Not owned.
  static void SetRecorder(Recorder* recorder) { recorder_ = recorder; }
  static RecorderStatus status() { return recorder_ ? recorder_->status() : RecorderStatus::NotReady; }

  void Awake() override;
  void UpdateStatus();
  void OnToggleValueChanged(bool value);
  void OnGameSessionStart();
  void OnGameSessionEnd();
  void ShowRec() { SetActive(recTransform.Get(), true); }
  void HideRec() { SetActive(recTransform.Get(), false); }
  void ShowPoint() { SetActive(dotTransform.Get(), true); }
  void HidePoint() { SetActive(dotTransform.Get(), false); }

 private:
  static void SetActive(engine::GameObject* o, bool active) {
    if (o) o->SetActive(active);
  }
  void ResetToggle(bool interactive);
  void BindToggle();
  bool bound_ = false;

  static inline Recorder* recorder_ = nullptr;
};

}  // namespace dapple
