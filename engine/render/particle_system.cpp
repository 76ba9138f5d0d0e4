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
  // Room for the most this system ever holds, once, so bursts in the run do not grow the list.
  if (particles_.capacity() < static_cast<size_t>(std::max(maxParticles, 0)))
    particles_.reserve(static_cast<size_t>(std::max(maxParticles, 0)));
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
