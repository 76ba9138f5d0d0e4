// CPU particle simulation and the auto-destroy helper.
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {
constexpr float kGravity = 9.81f;  // units per second squared
constexpr uint64_t kRandomSeed = 0x9E3779B97F4A7C15ull;
}  // namespace

Random& ParticleSystem::RandomSource() {
  static Random source(kRandomSeed);
  return source;
}

void ParticleSystem::SeedRandom(uint64_t seed) { RandomSource().Seed(seed); }

void ParticleSystem::Play() {
  playing_ = true;
  elapsed_ = 0;
  emitCarry_ = 0;
  Emit(burstCount);
}

void ParticleSystem::Stop() { playing_ = false; }
void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  if (!gameObject()) return;
  // Room for the most this system holds, taken once, so bursts in the run do
  // not grow the list. Played more often than its settings foresee, it takes
  // room for maxParticles, once, instead of growing step by step.
  const size_t limit = static_cast<size_t>(std::max(maxParticles, 0));
  const size_t adding = std::min(static_cast<size_t>(std::max(count, 0)), limit - std::min(limit, particles_.size()));
  if (particles_.capacity() == 0) particles_.reserve(MostAlive());
  if (particles_.size() + adding > particles_.capacity()) particles_.reserve(limit);
  Random& random = RandomSource();
  const Vec3 origin = transform().position();
  const Quat rotation = transform().rotation();
  const float spread = std::clamp(spreadAngle, 0.0f, 180.0f) * math::kDeg2Rad;
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
    // Uniform over the spherical cap of half-angle `spread` around local up.
    const float cosMin = std::cos(spread);
    const float cosTheta = 1.0f - random.Value() * (1.0f - cosMin);
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random.Value() * 2.0f * math::kPi;
    const Vec3 local(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    Particle p;
    p.position = origin;
    p.velocity = rotation * local * (startSpeed * (1.0f - speedRandomness * random.Value()));
    p.lifetime = std::max(0.01f, startLifetime * (1.0f - lifetimeRandomness * random.Value()));
    particles_.push_back(p);
  }
}

size_t ParticleSystem::MostAlive() const {
  // A particle lives at most startLifetime. Within one lifetime come the
  // burst of a cycle's start, a second one at once (an effect played as it
  // wakes, or a reused one given its waking burst), a burst per cycle after
  // it (looped, or played again: a cube's trail on every roll) and the steady
  // rate. Pooled effects keep their room while parked, so room for
  // maxParticles each (most never come near it) would cost megabytes.
  const float life = std::max(0.01f, startLifetime);
  const float bursts = 2.0f + std::ceil(life / std::max(duration, 1e-3f));
  const float steady = emissionRate > 0 ? std::ceil(emissionRate * life) + 1.0f : 0.0f;
  const float most = bursts * static_cast<float>(std::max(burstCount, 0)) + steady;
  if (!(most > 0)) return 0;  // also a duration or lifetime that is not a number
  return static_cast<size_t>(std::min(most, static_cast<float>(std::max(maxParticles, 0))));
}

void ParticleSystem::Simulate(float seconds) {
  if (seconds <= 0) return;
  for (Particle& p : particles_) {
    p.age += seconds;
    p.velocity.y -= gravity * kGravity * seconds;
    p.position += p.velocity * seconds;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (!playing_) return;
  elapsed_ += seconds;
  if (emissionRate > 0) {
    emitCarry_ += emissionRate * seconds;
    const int count = static_cast<int>(emitCarry_);
    emitCarry_ -= static_cast<float>(count);
    Emit(count);
  }
  if (elapsed_ >= duration) {
    if (loop) {
      elapsed_ = std::fmod(elapsed_, std::max(duration, 1e-3f));
      Emit(burstCount);
    } else {
      playing_ = false;
    }
  }
}

float ParticleSystem::SizeOf(const Particle& p) const {
  return math::Lerp(startSize, endSize, math::Clamp01(p.age / p.lifetime));
}

Color ParticleSystem::ColorOf(const Particle& p) const {
  return Lerp(startColor, endColor, math::Clamp01(p.age / p.lifetime));
}

void ParticleSystem::OnEnable() {
  Renderer::Main().Add(this);
  // Room taken when the system comes to life (pools fill while loading), so
  // its first burst in play does not reach the heap.
  if (particles_.capacity() == 0) particles_.reserve(MostAlive());
  if (playOnAwake && !autoPlayed_) {
    autoPlayed_ = true;
    Play();
  }
}

void ParticleSystem::OnDisable() { Renderer::Main().Remove(this); }

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleAutoDestroy::LateUpdate() {
  if (!gameObject() || gameObject()->destroyRequested()) return;
  // Asked every frame until the effect is over: the list keeps its storage.
  systems_.clear();
  gameObject()->GetComponentsInChildren<ParticleSystem>(systems_);
  for (ParticleSystem* system : systems_)
    if (system->IsAlive()) return;
  Destroy(gameObject());
}

}  // namespace engine
