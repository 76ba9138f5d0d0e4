/*
 * Plays sound effects through a pool of sources and runs one looping music source beside it. Awake
 * hooks the profile's volume callbacks, builds the music source and fills the pool; later each
 * effect goes through Play, which picks a source, stamps it with a running count and starts it.
 * The pool and its stamps are parallel vectors, so an index means the same source in both. Update
 * moves the music pitch on every frame and enforces the music switch.
 */
#include "game/presentation/audio_manager.h"

#include <algorithm>

#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "game/data/player_data.h"

namespace dapple {

void AudioManager::Awake() {
  // Known from the start, so the profile's switches reach the scene's manager
  // even before anyone has asked for it.
  if (!_instance) _instance = this;
  // The profile's switches reach the volumes through these hooks.
  PlayerData::onSoundVolume = [](float v) {
    // The hook looks the manager up on each call instead of capturing this, so a hook left in the
    // profile does nothing once no manager exists.
    if (AudioManager::Exists()) AudioManager::Inst()->setSoundVolume(v);
  };
  PlayerData::onMusicVolume = [](float v) {
    if (AudioManager::Exists()) AudioManager::Inst()->setMusicVolume(v);
  };
  if (!bgSource) {
    auto* music = gameObject()->AddComponent<engine::AudioSource>();
    music->playOnAwake = false;
    music->loop = true;
    music->channel = engine::AudioChannel::Music;
    music->clip = engine::AudioClips::Load("Sound/music_main");
    bgSource = music;
  }
  PlayerData* profile = PlayerData::Inst();
  _soundVolume = profile->sound() ? 1.0f : 0.0f;
  // The music source must exist by now to receive this volume. The pool is filled afterwards
  // because AddSource copies _soundVolume into each new source.
  setMusicVolume(profile->music() ? 1.0f : 0.0f);
  while (srcPool.size() < static_cast<size_t>(kInitialSources)) AddSource();
}

engine::AudioSource* AudioManager::AddSource() {
  auto* source = gameObject()->AddComponent<engine::AudioSource>();
  source->playOnAwake = false;
  source->SetVolume(_soundVolume);
  srcPool.emplace_back(source);
  startedAt_.push_back(0);
  return source;
}

void AudioManager::setSoundVolume(float v) {
  _soundVolume = v;
  for (const auto& ref : srcPool) {
    if (engine::AudioSource* s = ref.Get()) s->SetVolume(v);
  }
}

void AudioManager::setMusicVolume(float v) {
  _musicVolume = v;
  if (engine::AudioSource* music = bgSource.Get()) music->SetVolume(v);
}

// Takes the first idle source, else adds one while the pool is below kMaxSources, else restarts
// the oldest. A muted profile or a null clip ends the call before the pool is touched.
void AudioManager::Play(engine::AudioClip* clip, float pitch) {
  if (!PlayerData::Inst()->sound()) return;
  if (!clip) return;
  startedAt_.resize(srcPool.size(), 0);  // sources added to the pool from outside start as the oldest
  engine::AudioSource* source = nullptr;
  size_t slot = 0;
  size_t oldest = srcPool.size();
  for (size_t i = 0; i < srcPool.size(); ++i) {
    engine::AudioSource* s = srcPool[i].Get();
    if (!s) continue;
    if (!s->isPlaying()) {
      source = s;
      slot = i;
      break;
    }
    // An index equal to the pool size means no busy source has been seen yet, so the first one is
    // taken without reading a stamp out of range.
    if (oldest == srcPool.size() || startedAt_[i] < startedAt_[oldest]) oldest = i;
  }
  if (!source && srcPool.size() < static_cast<size_t>(kMaxSources)) {
    source = AddSource();
    slot = srcPool.size() - 1;
  } else if (!source && oldest < srcPool.size()) {
    source = srcPool[oldest].Get();
    slot = oldest;
    source->Stop();
  }
  if (!source) return;
  // The count is raised before it is stored, so real stamps begin at 1 and 0 stays below them all.
  startedAt_[slot] = ++playCount_;
  source->SetPitch(pitch);
  source->SetVolume(_soundVolume);
  source->clip = clip;
  source->Play();
}

void AudioManager::RandomPlay(const std::vector<engine::AudioClip*>& clips) {
  if (clips.empty()) return;
  engine::Random& random = engine::Random::Global();
  const float pitch = random.Range(0.9f, 1.1f);
  engine::AudioClip* clip = clips[random.Range(0, static_cast<int>(clips.size()))];
  Play(clip, pitch);
}

void AudioManager::StartMusic() {
  if (!PlayerData::Inst()->music()) return;
  if (engine::AudioSource* music = bgSource.Get()) music->Play();
}

void AudioManager::StopMusic() {
  if (engine::AudioSource* music = bgSource.Get()) music->Stop();
}

void AudioManager::SetMusicPitch(float pitch) {
  srcPitch = dstPitch;
  dstPitch = pitch;
  bgmLerpTimer = 0;
}

void AudioManager::Update() {
  engine::AudioSource* music = bgSource.Get();
  if (!music) return;
  const float t = std::clamp(bgmLerpTimer / 0.3f, 0.0f, 1.0f);
  music->SetPitch(srcPitch + (dstPitch - srcPitch) * t);
  // Advanced after the pitch is set, so a new glide shows srcPitch first. Gliding from 1.0 to 1.2,
  // a timer of 0.15 gives t = 0.5 and pitch 1.1.
  bgmLerpTimer += engine::Time::deltaTime();
  if (!PlayerData::Inst()->music() && music->isPlaying()) music->Stop();
}

}  // namespace dapple
