// AudioSystem: owns the backend (OpenAL Soft, or the silent one when headless
// or when no device opens), the master / music / effects volumes, and the
// per-frame upkeep of every AudioSource.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class AudioClip;
class AudioSource;

// Which volume slider a sound obeys.
enum class AudioChannel { Sfx, Music };

class AudioSystem {
 public:
  static AudioSystem& Main();

  // headless, or no device: the silent backend (one warning for a missing device).
  // Calling Init again replaces the backend; voices playing are stopped.
  void Init(bool headless);
  // Stops everything and closes the device; the silent backend serves afterwards.
  void Shutdown();
  bool initialized() const { return initialized_; }
  // The backend in use; the silent one until Init picks another.
  AudioBackend& backend();
  bool silent() { return backend().silent(); }

  // Once per frame, after the game's updates. Update() reads Time::unscaledDeltaTime();
  // sounds run on unscaled time so pausing the game does not stretch them.
  void Update();
  void Update(double unscaledSeconds);

  // Volumes in [0, 1]; changes reach playing sounds at once.
  void SetMasterVolume(float volume);
  float masterVolume() const { return masterVolume_; }
  void SetMusicVolume(float volume);
  float musicVolume() const { return musicVolume_; }
  void SetSfxVolume(float volume);
  float sfxVolume() const { return sfxVolume_; }
  void SetMuted(bool muted);
  bool muted() const { return muted_; }
  // master x channel, or 0 while muted.
  float ChannelGain(AudioChannel channel) const;

  // A sound owned by no source (UI feedback); it runs to its end.
  VoiceId PlayClip(const AudioClip& clip, float volume = 1.0f, AudioChannel channel = AudioChannel::Sfx,
                   float pitch = 1.0f);

  // A clip just loaded from a file: the backend takes its copy now, off the
  // frame that first plays it, and the clip drops its own when that is all
  // the backend needs. Clips made in code keep theirs.
  void PrepareClip(AudioClip& clip);

  // Bookkeeping for AudioSource and AudioClip.
  void Register(AudioSource* source);
  void Unregister(AudioSource* source);
  void ReleaseClip(const AudioClip& clip);

 private:
  AudioSystem();
  void Reapply();

  struct LooseVoice {
    VoiceId id;
    float volume;
    float pitch;
    AudioChannel channel;
  };

  std::unique_ptr<AudioBackend> backend_;
  bool initialized_ = false;
  float masterVolume_ = 1.0f;
  float musicVolume_ = 1.0f;
  float sfxVolume_ = 1.0f;
  bool muted_ = false;
  std::vector<AudioSource*> sources_;
  std::vector<LooseVoice> looseVoices_;
};

}  // namespace engine
