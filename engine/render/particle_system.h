// ParticleSystem: simple CPU particles (bursts and a steady rate, lifetime,
// speed, gravity, size and colour over life) drawn as small lit cubes.
// ParticleAutoDestroy removes its object once its particles are done.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class Random;

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0;
    float lifetime = 1;
  };

  // Template-settable.
  float duration = 1.0f;        // seconds of emission per cycle
  bool loop = false;
  bool playOnAwake = true;
  float startLifetime = 1.0f;   // seconds
  float lifetimeRandomness = 0.2f;  // 0..1, fraction taken off at random
  float startSpeed = 3.0f;      // units per second
  float speedRandomness = 0.3f;
  float startSize = 0.15f;      // cube edge, units
  float endSize = 0.0f;
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 1};
  float gravity = 1.0f;         // multiples of 9.81 downward
  float emissionRate = 0.0f;    // particles per second while emitting
  int burstCount = 12;          // emitted when a cycle starts
  float spreadAngle = 60.0f;    // cone half-angle about local up; 180 is every direction
  int maxParticles = 256;
  std::string materialName = "particles";

  void Play();
  // Stops emitting; living particles finish their lives.
  void Stop();
  // Removes living particles.
  void Clear();
  void Emit(int count);
  // Playing, or particles still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  bool isPlaying() const { return playing_; }
  size_t particleCount() const { return particles_.size(); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return elapsed_; }

  // The source every particle system draws from: its own, so how many
  // particles an effect emits never shifts the game's draws. Fixed-seeded,
  // so seeded runs look the same every time; SeedRandom restarts it (tests).
  static Random& RandomSource();
  static void SeedRandom(uint64_t seed);

  // Advances by `seconds` (Update calls it with the frame's scaled time).
  void Simulate(float seconds);
  // Size and colour of a particle at its current age.
  float SizeOf(const Particle& p) const;
  Color ColorOf(const Particle& p) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The most particles alive at once that the settings allow (never more
  // than maxParticles): the room the list takes on its first emission.
  size_t MostAlive() const;

 private:
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool autoPlayed_ = false;
  float elapsed_ = 0;
  float emitCarry_ = 0;
};

class ParticleAutoDestroy : public Component {
 public:
  void LateUpdate() override;

 private:
  std::vector<ParticleSystem*> systems_;
};

}  // namespace engine
