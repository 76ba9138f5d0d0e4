// ResKeeper: the effects, sounds, colour schemes and icons that designers
// assign in the scene, and the table of cube voices built when the keeper is
// made. A missing sound or texture is logged once by its loader; the field
// then stays null and the game goes on without it.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/image.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "game/core/singleton.h"

namespace dapple {

class ResKeeper : public Singleton<ResKeeper> {
 public:
  // Effect templates, by resource path.
  std::string CubeDeathParticle;
  std::string CubeHitParticle;
  std::string GrassParticle;
  std::string QuantumRippleParticle;
  std::string WaterParticle;
  std::string BeeDeathParticle;
  std::string FrogDeathParticle;
  std::string ScorpionParticle;
  std::string RippleParticle;
  std::string SpawnParticle;
  std::string BarWave;

  engine::Ref<engine::Material> CubeHitMaterial;

  // Palette textures: the colour scheme of a run recolours the whole world.
  const engine::Image* defaultColorScheme = nullptr;
  std::vector<const engine::Image*> otherColorSchemes;

  engine::AudioClip* SnakeSpawnClip = nullptr;
  engine::AudioClip* RocketClip = nullptr;
  engine::AudioClip* CubeStepClip = nullptr;
  engine::AudioClip* CubePickupClip = nullptr;
  engine::AudioClip* WaterClip = nullptr;
  engine::AudioClip* ClickClip = nullptr;
  engine::AudioClip* WoopClip = nullptr;
  engine::AudioClip* BlinkClip = nullptr;

  // Cube resource id -> its voice (null when the clip is missing).
  std::unordered_map<std::string, engine::AudioClip*> CubeAudioClipTable;

  const engine::Image* PauseIcon = nullptr;
  const engine::Image* ContinueIcon = nullptr;

  // Builds CubeAudioClipTable.
  void Awake() override;

  // The voice of a cube, or null.
  engine::AudioClip* CubeVoice(const std::string& resId) const;

  // Loaders behind the template fields, for code that assigns in place of a template.
  static engine::AudioClip* LoadClip(const std::string& path);
  // What a tree stomped flat sounds like.
  static constexpr const char* kTreeCutSound = "Sound/Treant";
  static const engine::Image* LoadTexture(const std::string& path);
};

}  // namespace dapple
