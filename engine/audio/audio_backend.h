// AudioBackend: the small interface between the audio system and what makes
// sound. openal_backend.cpp plays through OpenAL Soft; null_backend.cpp keeps
// the same bookkeeping in silence (headless runs, tests, no device).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip;

// One playing sound. Ids are unique across every backend of the process, so a
// stale id held over a backend switch never names a newer voice; 0 is "none".
using VoiceId = uint64_t;

enum class VoiceState { Stopped, Playing, Paused };

// What a voice is played with; gain and pitch are final (volumes already multiplied).
struct VoiceSettings {
  float gain = 1.0f;   // >= 0
  float pitch = 1.0f;  // > 0; 2 plays an octave up and twice as fast
  bool loop = false;
  bool operator==(const VoiceSettings&) const = default;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual std::string_view name() const = 0;
  // True when nothing reaches a speaker.
  virtual bool silent() const = 0;

  // Starts the clip from its beginning; 0 when no voice could be had.
  virtual VoiceId Play(const AudioClip& clip, const VoiceSettings& settings) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual void Apply(VoiceId voice, const VoiceSettings& settings) = 0;
  // Stopped once the voice ended, was stopped, or its id is unknown.
  virtual VoiceState State(VoiceId voice) const = 0;
  // Seconds into the clip (wraps while looping); 0 for a stopped voice.
  virtual double Offset(VoiceId voice) const = 0;
  // The settings last applied to a live voice (false when stopped).
  virtual bool Settings(VoiceId voice, VoiceSettings& out) const = 0;
  // Once per frame: advance silent voices, recycle finished ones.
  virtual void Update(double unscaledSeconds) = 0;
  // Takes what the backend needs of a clip ahead of its first play (OpenAL
  // copies the samples into a buffer of its own). True when the backend will
  // not read the clip's samples again, so the clip may let go of them.
  virtual bool Prepare(const AudioClip& clip) = 0;
  // The clip is going away: stop its voices and drop any copy of its samples.
  virtual void ReleaseClip(const AudioClip& clip) = 0;
  virtual void StopAll() = 0;
  virtual size_t activeVoices() const = 0;
  // Bytes of PCM the backend holds in its own buffers (0 for a silent one).
  virtual size_t BufferedSampleBytes() const { return 0; }

 protected:
  static VoiceId NextVoiceId();
};

std::unique_ptr<AudioBackend> CreateNullAudioBackend();
// Null (and `failure` says why) when no output device opens.
std::unique_ptr<AudioBackend> CreateOpenAlBackend(std::string& failure);

}  // namespace engine
