// AudioSystem: backend choice, volumes and the per-frame upkeep.
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {

// Holds one backend at a time and carries volume changes and voice upkeep to it. A silent backend
// is in place from construction and again after Shutdown, so backend() has an object to return
// before Init too. Sources add themselves to a list and are synced on Update and on volume
// changes; voices from PlayClip have no source, so they are tracked here. Swapping the backend
// first makes the holders forget their ids, then stops the old voices.
AudioSystem& AudioSystem::Main() {
  // Never destroyed: clips and sources may be torn down after static destructors ran.
  static AudioSystem* system = new AudioSystem();
  return *system;
}

AudioSystem::AudioSystem() : backend_(CreateNullAudioBackend()) {}

AudioBackend& AudioSystem::backend() {
  assert(backend_);
  return *backend_;
}

void AudioSystem::Init(bool headless) {
  // Shutdown runs first so the old device is closed before another is opened.
  if (initialized_) Shutdown();
  std::unique_ptr<AudioBackend> chosen;
  if (!headless) {
    std::string failure;
    chosen = CreateOpenAlBackend(failure);
    if (!chosen) Log::Warning("Audio: " + failure + "; the game goes on without sound");
  }
  if (!chosen) chosen = CreateNullAudioBackend();
  for (AudioSource* s : sources_) s->DropVoices();
  looseVoices_.clear();
  backend_->StopAll();
  backend_ = std::move(chosen);
  initialized_ = true;
  Log::Info("Audio: " + std::string(backend_->name()) + " backend ready");
}

void AudioSystem::Shutdown() {
  for (AudioSource* s : sources_) s->DropVoices();
  looseVoices_.clear();
  backend_->StopAll();
  backend_ = CreateNullAudioBackend();
  initialized_ = false;
}

void AudioSystem::Update() { Update(Time::unscaledDeltaTime()); }

void AudioSystem::Update(double unscaledSeconds) {
  // The backend advances first, so voices that end in this step are forgotten in the same call.
  backend_->Update(unscaledSeconds);
  std::erase_if(looseVoices_, [this](const LooseVoice& v) { return backend_->State(v.id) == VoiceState::Stopped; });
  // Sync calls no game code, so the list cannot change under this loop.
  for (AudioSource* s : sources_) s->Sync();
}

void AudioSystem::SetMasterVolume(float volume) {
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  Reapply();
}
void AudioSystem::SetMusicVolume(float volume) {
  musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
  Reapply();
}
void AudioSystem::SetSfxVolume(float volume) {
  sfxVolume_ = std::clamp(volume, 0.0f, 1.0f);
  Reapply();
}
void AudioSystem::SetMuted(bool muted) {
  muted_ = muted;
  Reapply();
}

float AudioSystem::ChannelGain(AudioChannel channel) const {
  if (muted_) return 0.0f;
  // Master 0.5 and music 0.8 give 0.4.
  return masterVolume_ * (channel == AudioChannel::Music ? musicVolume_ : sfxVolume_);
}

VoiceId AudioSystem::PlayClip(const AudioClip& clip, float volume, AudioChannel channel, float pitch) {
  VoiceSettings settings;
  settings.gain = std::max(0.0f, volume) * ChannelGain(channel);
  settings.pitch = std::max(0.01f, pitch);
  const VoiceId id = backend_->Play(clip, settings);
  // The caller's volume is stored rather than the gain, so Reapply can bring the sound back after
  // a mute, when the gain was 0.
  if (id != 0) looseVoices_.push_back({id, volume, settings.pitch, channel});
  return id;
}

void AudioSystem::Reapply() {
  for (const LooseVoice& v : looseVoices_) {
    backend_->Apply(v.id, VoiceSettings{std::max(0.0f, v.volume) * ChannelGain(v.channel), v.pitch, false});
  }
  for (AudioSource* s : sources_) s->Sync();
}

// The list does not own its pointers; a source's destructor takes its own out.
void AudioSystem::Register(AudioSource* source) { sources_.push_back(source); }

void AudioSystem::Unregister(AudioSource* source) { std::erase(sources_, source); }

void AudioSystem::PrepareClip(AudioClip& clip) {
  // True from Prepare means the backend can do without the clip's samples from here on.
  if (backend_->Prepare(clip)) clip.ReleaseSamples();
}

void AudioSystem::ReleaseClip(const AudioClip& clip) { backend_->ReleaseClip(clip); }

}  // namespace engine
