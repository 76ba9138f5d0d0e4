/*
 * Keeps the record button and dot in line with the recorder. UpdateStatus pulls the status and
 * sets both; the toggle starts a recording, and OnGameSessionEnd stops it and makes the toggle
 * usable again.
 */
#include "game/ui/recording_ui.h"

namespace dapple {

void RecordingUI::Awake() { BindToggle(); }

void RecordingUI::BindToggle() {
  // Template references may be filled in after Awake; whichever comes first with a toggle binds it.
  if (bound_) return;
  if (engine::Toggle* t = toggle.Get()) {
    bound_ = true;
    const engine::Ref<RecordingUI> self(this);
    t->onValueChanged.AddListener([self](bool value) {
      if (RecordingUI* ui = self.Get()) ui->OnToggleValueChanged(value);
    });
  }
}

void RecordingUI::ResetToggle(bool interactive) {
  if (engine::Toggle* t = toggle.Get()) {
    t->SetInteractable(interactive);
    // Without notification, so clearing the toggle does not run OnToggleValueChanged.
    t->SetIsOnWithoutNotify(false);
  }
}

void RecordingUI::UpdateStatus() {
  BindToggle();
  const RecorderStatus now = status();
  if (now == RecorderStatus::Ready) {
    ShowRec();
    HidePoint();
    ResetToggle(true);
  } else {
    HideRec();
    SetActive(dotTransform.Get(), now == RecorderStatus::Recording);
  }
  transform().SetAsLastSibling();
}

void RecordingUI::OnToggleValueChanged(bool value) {
  if (!value) return;
  if (engine::Toggle* t = toggle.Get()) t->SetInteractable(false);
  HideRec();
  ShowPoint();
  if (recorder_) recorder_->StartRecording();
}

void RecordingUI::OnGameSessionStart() {
  // A running recording carries over into the new session with its dot still showing.
  if (status() == RecorderStatus::Recording) return;
  HideRec();
  HidePoint();
}

void RecordingUI::OnGameSessionEnd() {
  if (status() != RecorderStatus::Recording) return;
  // recorder_ is set here: without one, status() reports NotReady.
  recorder_->StopRecording();
  HidePoint();
  ResetToggle(true);
}

}  // namespace dapple
