// The views' side of the platform services. The record overlay's recorder
// is the platform's recording manager; on the desktop the manager records
// through the replay writer, so a recording is the run's replay
// ("recording.replay" in the data folder), playable with --replay. The share
// and the store's restore tell the player on screen what they did.
#pragma once

#include "game/sdk/platform_plugins.h"
#include "game/ui/recording_ui.h"

namespace dapple {

// The overlay's view of RecordingManager: its status and its start and stop.
class ManagerRecorder : public Recorder {
 public:
  RecorderStatus status() const override;
  void StartRecording() override;
  void StopRecording() override;
};

// Records into the replay writer. It refuses to start while the writer is
// busy (a run recorded with --record): one file at a time.
RecordingManager::Service ReplayRecordingService();

// At start-up: the manager gets the replay service unless a platform set its
// own, the overlay reads the manager, a picture the desktop saved for sharing
// is named in a hint, and a finished restore shows the "restore_purchase" hint.
void ConnectPlatformViews();

}  // namespace dapple
