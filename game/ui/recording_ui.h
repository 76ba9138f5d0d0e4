// RecordingUI: the screen-recording control. Recording needs the platform's
// recording service; on desktop it only follows the run's status.
#pragma once

#include "game/core/singleton.h"

namespace dapple {

class RecordingUI : public Singleton<RecordingUI> {
 public:
  void UpdateStatus() {}
  void OnGameSessionStart() { sessionRunning = true; }
  void OnGameSessionEnd() { sessionRunning = false; }

  bool sessionRunning = false;
};

}  // namespace dapple
