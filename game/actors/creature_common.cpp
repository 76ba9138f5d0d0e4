// Shared creature helpers and the tally.
#include "game/actors/creature_common.h"

#include "engine/audio/audio_clips.h"
#include "engine/render/particle_system.h"
#include "engine/resources/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_controller.h"
#include "game/map/find_singleton.h"
#include "game/map/map_pool_manager.h"
#include "game/presentation/audio_manager.h"

namespace dapple::creature {

using engine::Vec3;

// Null also covers a leader who is falling, dead or marked for destruction. Destruction waits for
// the end of the frame, so a marked cube can still be reached through the Ref and must be turned
// away here.
Cube* Leader() {
  CubeController* controller = FindSingleton<CubeController>();
  Cube* leader = controller ? controller->leaderCube.Get() : nullptr;
  if (!leader || leader->destroyRequested() || leader->gameObject()->destroyRequested()) return nullptr;
  return leader->IsFallingOrDead() ? nullptr : leader;
}

// Every call refills the same static list, so the result holds only until the next call and must
// not be kept. A null effect gives an empty list.
const std::vector<engine::ParticleSystem*>& SystemsOf(engine::GameObject* effect) {
  static std::vector<engine::ParticleSystem*> systems = [] {
    std::vector<engine::ParticleSystem*> list;
    list.reserve(32);  // more than any effect holds
    return list;
  }();
  systems.clear();
  if (effect) effect->GetComponentsInChildren<engine::ParticleSystem>(systems, true);
  return systems;
}

namespace {
// Plays every system of `effect`; the seconds until the longest is over.
float PlaySystems(engine::GameObject* effect, float lifetimeFactor, bool withStartLifetime, bool reused) {
  // Stays 0 for an effect without particle systems, which is then returned or destroyed with no
  // delay.
  float seconds = 0;
  for (engine::ParticleSystem* system : SystemsOf(effect)) {
    system->Play();
    // A new effect bursts once on waking and again on Play; a reused one
    // does not wake the same way, so it gets the first burst here.
    if (reused && system->playOnAwake) system->Emit(system->burstCount);
    // With a factor of 1, a duration of 2 and a start lifetime of 0.5, this gives 2.5 seconds. The
    // factor does not scale the start lifetime.
    const float life = lifetimeFactor * system->duration + (withStartLifetime ? system->startLifetime : 0.0f);
    if (life > seconds) seconds = life;
  }
  return seconds;
}
}  // namespace

engine::GameObject* PlayEffect(const std::string& path, const Vec3& position, float lifetimeFactor,
                               bool withStartLifetime, engine::Transform* parent) {
  if (path.empty()) return nullptr;
  MapPoolManager* pools = MapPoolManager::Exists() ? MapPoolManager::Inst() : nullptr;
  // Without a pool manager the effect is still shown, as an instance of its own that is destroyed
  // afterwards.
  if (!pools) return PlayOwnEffect(path, position, lifetimeFactor, withStartLifetime, parent);
  engine::GameObject* effect = pools->GetEffect(path);
  if (!effect) return nullptr;
  if (parent) effect->transform().SetParent(parent, false);
  // Set after the parent, so that attaching the effect cannot shift it from the requested
  // position.
  effect->transform().SetPosition(position);
  // PlaySystems starts the particles and its result sets when the pool takes the effect back.
  // Callers should not hold the pointer past that time.
  pools->ReturnEffectIn(effect, PlaySystems(effect, lifetimeFactor, withStartLifetime, true));
  return effect;
}

engine::GameObject* PlayOwnEffect(const std::string& path, const Vec3& position, float lifetimeFactor,
                                  bool withStartLifetime, engine::Transform* parent) {
  if (path.empty()) return nullptr;
  engine::GameObject* effect = engine::Resources::Instantiate(path, parent);
  if (!effect) return nullptr;
  effect->transform().SetPosition(position);
  // Passing false for reused matters: a new instance gives its first burst on waking, and an extra
  // one would double it.
  engine::Destroy(effect, PlaySystems(effect, lifetimeFactor, withStartLifetime, false));
  return effect;
}

engine::AudioClip* Clip(const std::string& path) {
  // The clip library caches (failures too) and owns the clips.
  return path.empty() ? nullptr : engine::AudioClips::Load(path);
}

void PlayClip(engine::AudioClip* clip) {
  if (clip) AudioManager::Inst()->Play(clip);
}

// Only the ground direction counts: an offset of (3, 5, 4) becomes (0.6, 0, 0.8). Points directly
// above each other leave no direction, and normalising zero would give NaN, so the fallback is
// returned.
engine::Quat LookFlat(const Vec3& from, const Vec3& to, const engine::Quat& fallback) {
  Vec3 d = to - from;
  d.y = 0;
  if (glm::length(d) < 1e-5f) return fallback;
  return engine::math::LookRotation(glm::normalize(d), engine::math::kUp);
}

// These names serve as tally keys. BunnyKing passes "bunny_king" as its own literal, so the two
// spellings must agree or its counts would be split.
std::string TallyName(ActorType type) {
  switch (type) {
    case ActorType::Bee: return "bee";
    case ActorType::Snake: return "snake";
    case ActorType::Scorpion: return "scorpion";
    case ActorType::Frog: return "frog";
    case ActorType::ShooterFlower: return "shooter_flower";
    case ActorType::BunnyKing: return "bunny_king";
    default: return "other";
  }
}

}  // namespace dapple::creature

namespace dapple {

CreatureTally& CreatureTally::Main() {
  static CreatureTally tally;
  return tally;
}

CreatureTally::CreatureTally() {
  spare_.reserve(kSpareEntries);
  Counts made;
  // The numbers are throwaway keys; they only need to differ, since the map would drop a
  // duplicate. The finished nodes are then moved to the spares.
  for (size_t i = 0; i < kSpareEntries; ++i) made.emplace(std::to_string(i), 0);
  while (!made.empty()) spare_.push_back(made.extract(made.begin()));
}

// A new key takes over a spare node where one is left, which avoids allocating a node during play;
// otherwise the map makes its own.
void CreatureTally::Count(Counts& counts, const std::string& key) {
  auto it = counts.find(key);
  if (it == counts.end()) {
    if (spare_.empty()) {
      it = counts.emplace(key, 0).first;
    } else {
      Counts::node_type entry = std::move(spare_.back());
      spare_.pop_back();
      // A key can be changed only while its node is outside a map. The old key and count may be
      // left over from before a Reset, so both are overwritten.
      entry.key() = key;
      entry.mapped() = 0;
      // The search above found no such key, so the insert succeeds and position points to the new
      // entry.
      it = counts.insert(std::move(entry)).position;
    }
  }
  ++it->second;
}

void CreatureTally::Reset() {
  // The entries go back to the spares, for the next counts.
  for (Counts* counts : {&spawned, &killed, &deaths}) {
    while (!counts->empty()) spare_.push_back(counts->extract(counts->begin()));
  }
}

}  // namespace dapple
