// AudioSource: a component that plays clips: one main clip (Play/Stop/Pause,
// looping for music) and any number of overlapping one-shots. Field changes
// reach the backend at once through the setters, or at the next
// AudioSystem::Update when written directly (templates, tweens).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  Ref<AudioClip> clip;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // > 0; also the speed
  bool loop = false;
  bool playOnAwake = true;  // plays the clip each time the source becomes enabled
  bool mute = false;        // keeps playing, silently
  AudioChannel channel = AudioChannel::Sfx;

  void SetVolume(float v);
  void SetPitch(float p);
  void SetLoop(bool l);
  void SetMute(bool m);

  // Starts `clip` from the beginning (again, if it was playing).
  void Play();
  // Stops the clip and the one-shots.
  void Stop();
  void Pause();
  void UnPause();
  // Plays `oneShot` over whatever plays, at volume x volumeScale; not looped.
  void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);

  // The clip or a one-shot is audible (or would be, in silence); false while paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the main clip.
  float time() const;
  // The backend voice of the main clip, 0 when none (diagnostics, tests).
  VoiceId voice() const { return voice_; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  struct OneShot {
    VoiceId id;
    float volumeScale;
    VoiceSettings applied;
  };
  VoiceSettings MainSettings() const;
  VoiceSettings OneShotSettings(float volumeScale) const;
  // Pushes changed settings to the backend, forgets finished voices.
  void Sync();
  // The backend is being replaced: its voices are gone.
  void DropVoices();
  bool CanPlay(const char* what);

  VoiceId voice_ = 0;
  VoiceSettings applied_;
  std::vector<OneShot> oneShots_;
  bool paused_ = false;
  bool warnedNoClip_ = false;
};

// Registers AudioSource and its template fields with the component registry.
void RegisterAudioComponents();

}  // namespace engine
