/*
 * Wires the platform services to the views at start-up. ConnectPlatformViews picks the recording
 * service, gives the overlay its recorder and installs the share and restore callbacks; afterwards
 * the overlay's calls pass through ManagerRecorder to RecordingManager, and from there to the
 * service.
 */
#include "game/ui/platform_link.h"

#include "engine/core/log.h"
#include "engine/input/replay.h"
#include "engine/l10n/localization.h"
#include "game/ui/modal_hint_ui.h"

namespace dapple {

RecorderStatus ManagerRecorder::status() const {
  switch (RecordingManager::Inst()->status) {
    case RecordingManager::Status::Ready: return RecorderStatus::Ready;
    case RecordingManager::Status::Recording: return RecorderStatus::Recording;
    case RecordingManager::Status::Paused: return RecorderStatus::Paused;
    case RecordingManager::Status::NotReady: break;
  }
  return RecorderStatus::NotReady;
}

void ManagerRecorder::StartRecording() { RecordingManager::Inst()->StartRecording(); }

void ManagerRecorder::StopRecording() { RecordingManager::Inst()->StopRecording(); }

RecordingManager::Service ReplayRecordingService() {
  RecordingManager::Service service;
  service.isSupported = [] { return true; };
  service.start = [](const std::filesystem::path& path) {
    engine::ReplayWriter& writer = engine::ReplayWriter::Main();
    if (writer.recording()) {
      engine::Log::Warning("[Recording] a replay is being written already; no second recording");
      return false;
    }
    return writer.Start(path.string());
  };
  service.stop = [] { engine::ReplayWriter::Main().Stop(); };
  // No pause or resume: a replay holds every frame of the run or it plays wrong.
  return service;
}

void ConnectPlatformViews() {
  // Static because the overlay keeps just the pointer and does not own the recorder.
  static ManagerRecorder recorder;
  // Must come before Inst() below, and a service that already has a start function is left in
  // place.
  if (!RecordingManager::service.start) RecordingManager::service = ReplayRecordingService();
  RecordingUI::SetRecorder(&recorder);
  RecordingManager::Inst();  // its Start asks the service whether it can record
  NativeShare::onSaved = [](const std::filesystem::path& saved) {
    // Show first sets the bare term; the formatted text with the saved path then replaces it.
    if (ModalHintUI* hint = ModalHintUI::Show("share_saved_to"))
      hint->SetLocalizedText(engine::Localization::Main().Format("share_saved_to", saved.string()));
  };
  TolvaPlugin::showRestoreHint = [] { ModalHintUI::Show("restore_purchase"); };
}

}  // namespace dapple
