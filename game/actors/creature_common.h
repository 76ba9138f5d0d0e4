// What every creature shares: the leader it hunts, the solid kinds that kill
// it, the keeper's one-shot effects and sounds, and the run's tally of
// creatures and cube deaths that the headless summary prints.
#pragma once

#include <map>
#include <vector>
#include <string>

#include "engine/core/math.h"
#include "game/actors/actor_type.h"

namespace engine {
class AudioClip;
class ParticleSystem;
class Transform;
class GameObject;
}  // namespace engine

namespace dapple {

class Cube;
class Map;

namespace creature {

// The controller's leader while it lives and stands: a drowning or dead
// leader counts as none, so nothing hunts or spawns around a corpse.
Cube* Leader();

// Cube, creatures, bullets, trunks and trees (kinds 1 to 10) kill or crush a creature.
inline bool IsSolidKind(ActorType type) {
  const auto v = static_cast<int>(type);
  return v >= 1 && v <= 10;
}

// A keeper effect at `position`, played and put back into its pool after
// `lifetimeFactor` times its main duration (plus its start lifetime when
// asked). Null when the template is missing (the loader has said why). The
// object is lent: hold it no longer than this frame, never destroy it.
engine::GameObject* PlayEffect(const std::string& path, const engine::Vec3& position, float lifetimeFactor = 1.0f,
                               bool withStartLifetime = false, engine::Transform* parent = nullptr);
// The same on an object of the caller's own, destroyed when its time is up:
// for an effect the caller keeps watching or removes itself.
engine::GameObject* PlayOwnEffect(const std::string& path, const engine::Vec3& position, float lifetimeFactor = 1.0f,
                                  bool withStartLifetime = false, engine::Transform* parent = nullptr);

// The particle systems under `effect` (inactive ones too), in one list reused
// by every call: cubes play effects on every roll. Walk it before asking
// again; nothing that plays a system calls back in here.
const std::vector<engine::ParticleSystem*>& SystemsOf(engine::GameObject* effect);

// Through the audio manager at volume 1; nothing for a missing clip.
void PlayClip(engine::AudioClip* clip);
// A clip by resource path (cached by the clip library); null when missing.
engine::AudioClip* Clip(const std::string& path);

// The horizontal look from `from` towards `to`; identity-free callers check the length first.
engine::Quat LookFlat(const engine::Vec3& from, const engine::Vec3& to, const engine::Quat& fallback);

// The name a kind goes by in the tally ("bunny_king").
std::string TallyName(ActorType type);

}  // namespace creature

// Creatures spawned and killed by kind, and cube deaths by cause, since the
// process started (or the last Reset). Kept for the headless summary and tests.
class CreatureTally {
 public:
  static CreatureTally& Main();

  using Counts = std::map<std::string, int>;

  CreatureTally();
  void Spawned(const std::string& kind) { Count(spawned, kind); }
  void Killed(const std::string& kind) { Count(killed, kind); }
  void CubeDied(const std::string& cause) { Count(deaths, cause); }
  void Reset();

  Counts spawned;
  Counts killed;
  Counts deaths;

  // Entries made ahead for kinds not counted yet (for tests).
  size_t spareEntries() const { return spare_.size(); }

 private:
  // The first of a kind is often counted in the middle of a run: it takes
  // an entry made ahead instead of one from the heap.
  static constexpr size_t kSpareEntries = 24;
  void Count(Counts& counts, const std::string& key);
  std::vector<Counts::node_type> spare_;
};

}  // namespace dapple
