// AudioBackend: the voice ids shared by every backend of the process.
#include "engine/audio/audio_backend.h"

#include <atomic>

namespace engine {

VoiceId AudioBackend::NextVoiceId() {
  static std::atomic<VoiceId> next{1};
  return next.fetch_add(1);
}

}  // namespace engine
