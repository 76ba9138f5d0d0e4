// AudioManager: plays the game's sound effects through a growing pool of
// sources, so short sounds overlap, and owns the music source whose pitch
// glides with the score effect. Honours the profile's sound and music switches.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/object.h"
#include "game/core/singleton.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

namespace dapple {

class AudioManager : public Singleton<AudioManager> {
 public:
  static constexpr int kInitialSources = 20;
  // A burst beyond this takes over the source that started longest ago
  // rather than growing the pool without limit.
  static constexpr int kMaxSources = 32;

  void Awake() override;
  void Update() override;

  float soundVolume() const { return _soundVolume; }
  void setSoundVolume(float v);
  float musicVolume() const { return _musicVolume; }
  void setMusicVolume(float v);

  void Play(engine::AudioClip* clip, float pitch = 1.0f);
  void RandomPlay(const std::vector<engine::AudioClip*>& clips);
  void StartMusic();
  void StopMusic();
  void SetMusicPitch(float pitch);
  // The pitch the music glides towards.
  float targetMusicPitch() const { return dstPitch; }

  std::vector<engine::Ref<engine::AudioSource>> srcPool;
  engine::Ref<engine::AudioSource> bgSource;

 private:
  float _soundVolume = 1.0f;
  float _musicVolume = 1.0f;
  float bgmLerpTimer = 0.0f;
  float dstPitch = 1.0f;
  float srcPitch = 1.0f;
  std::vector<uint64_t> startedAt_;  // per pool entry: the play count when it last started
  uint64_t playCount_ = 0;
  engine::AudioSource* AddSource();
};

}  // namespace dapple
