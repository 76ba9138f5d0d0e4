// AudioSource: voices of one component and their upkeep.
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"

namespace engine {

// Plays one main voice plus a list of one-shots for a component and keeps their settings matched
// to its fields. The constructor registers the source with AudioSystem, whose update calls Sync;
// the setters call it too. Sync drops finished voices and compares freshly computed settings with
// those last sent, so that unchanged voices cost no Apply call. A voice id of 0 means no voice,
// and a held id may name a sound that has ended until the next Sync.
AudioSource::AudioSource() { AudioSystem::Main().Register(this); }

AudioSource::~AudioSource() {
  // Voices end before the source leaves the list; a looping one would otherwise play on with no
  // owner.
  Stop();
  AudioSystem::Main().Unregister(this);
}

void AudioSource::SetVolume(float v) {
  volume = v;
  Sync();
}
void AudioSource::SetPitch(float p) {
  pitch = p;
  Sync();
}
void AudioSource::SetLoop(bool l) {
  loop = l;
  Sync();
}
void AudioSource::SetMute(bool m) {
  mute = m;
  Sync();
}

// Loop stays false here; Play and Sync set it from the field afterwards.
VoiceSettings AudioSource::MainSettings() const { return OneShotSettings(1.0f); }

VoiceSettings AudioSource::OneShotSettings(float volumeScale) const {
  VoiceSettings s;
  // Only volume is capped at 1, not the scale: volume 0.5 with scale 3 gives 1.5, and a channel
  // gain of 0.4 brings that to 0.6.
  const float base = std::clamp(volume, 0.0f, 1.0f) * std::max(0.0f, volumeScale);
  s.gain = mute ? 0.0f : base * AudioSystem::Main().ChannelGain(channel);
  // The floor keeps a zero or negative pitch moving; at pitch 0 the silent backend would never
  // finish the voice.
  s.pitch = std::max(0.01f, pitch);
  s.loop = false;
  return s;
}

bool AudioSource::CanPlay(const char* what) {
  if (isActiveAndEnabled()) return true;
  const std::string owner = gameObject() ? gameObject()->Path() : std::string("(no object)");
  Log::Warning(std::string("AudioSource on '") + owner + "': " + what + " while disabled is ignored");
  return false;
}

void AudioSource::Play() {
  AudioClip* c = clip.Get();
  if (!c) {
    if (!warnedNoClip_) {
      Log::Warning("AudioSource on '" + (gameObject() ? gameObject()->Path() : std::string("(no object)")) +
                   "': Play without a clip");
    }
    warnedNoClip_ = true;
    return;
  }
  if (!CanPlay("Play")) return;
  AudioBackend& backend = AudioSystem::Main().backend();
  if (voice_ != 0) backend.Stop(voice_);
  VoiceSettings s = MainSettings();
  s.loop = loop;
  voice_ = backend.Play(*c, s);
  applied_ = s;
  paused_ = false;
}

void AudioSource::Stop() {
  AudioBackend& backend = AudioSystem::Main().backend();
  if (voice_ != 0) backend.Stop(voice_);
  for (const OneShot& o : oneShots_) backend.Stop(o.id);
  voice_ = 0;
  oneShots_.clear();
  paused_ = false;
}

void AudioSource::Pause() {
  AudioBackend& backend = AudioSystem::Main().backend();
  if (voice_ != 0) backend.SetPaused(voice_, true);
  for (const OneShot& o : oneShots_) backend.SetPaused(o.id, true);
  paused_ = voice_ != 0 || !oneShots_.empty();
}

void AudioSource::UnPause() {
  if (!paused_) return;
  AudioBackend& backend = AudioSystem::Main().backend();
  if (voice_ != 0) backend.SetPaused(voice_, false);
  for (const OneShot& o : oneShots_) backend.SetPaused(o.id, false);
  paused_ = false;
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("AudioSource on '" + (gameObject() ? gameObject()->Path() : std::string("(no object)")) +
                 "': PlayOneShot without a clip");
    return;
  }
  if (!CanPlay("PlayOneShot")) return;
  const VoiceSettings s = OneShotSettings(volumeScale);
  const VoiceId id = AudioSystem::Main().backend().Play(*oneShot, s);
  if (id != 0) oneShots_.push_back({id, volumeScale, s});
}

bool AudioSource::isPlaying() const {
  const AudioBackend& backend = AudioSystem::Main().backend();
  if (voice_ != 0 && backend.State(voice_) == VoiceState::Playing) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(),
                     [&](const OneShot& o) { return backend.State(o.id) == VoiceState::Playing; });
}

float AudioSource::time() const {
  return voice_ != 0 ? static_cast<float>(AudioSystem::Main().backend().Offset(voice_)) : 0.0f;
}

void AudioSource::OnEnable() {
  // Checking the clip first keeps an empty source from logging Play's warning.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioSource::Sync() {
  AudioBackend& backend = AudioSystem::Main().backend();
  if (voice_ != 0) {
    if (backend.State(voice_) == VoiceState::Stopped) {
      voice_ = 0;
    } else {
      VoiceSettings s = MainSettings();
      s.loop = loop;
      if (!(s == applied_)) {
        backend.Apply(voice_, s);
        applied_ = s;
      }
    }
  }
  // Finished one-shots go first, so the loop below does not send settings to ended voices.
  std::erase_if(oneShots_, [&](const OneShot& o) { return backend.State(o.id) == VoiceState::Stopped; });
  for (OneShot& o : oneShots_) {
    // Recomputed from the one-shot's own scale: at volume 1 and scale 0.5, a channel gain falling
    // from 1 to 0.5 takes it from 0.5 to 0.25.
    const VoiceSettings s = OneShotSettings(o.volumeScale);
    if (!(s == o.applied)) {
      backend.Apply(o.id, s);
      o.applied = s;
    }
  }
  if (voice_ == 0 && oneShots_.empty()) paused_ = false;
}

// Forgets the ids without calling Stop, because AudioSystem stops the outgoing backend itself
// right after; kept ids would be put to the new backend.
void AudioSource::DropVoices() {
  voice_ = 0;
  oneShots_.clear();
  paused_ = false;
}

}  // namespace engine
