// ResKeeper: the voice table and the loaders behind its template fields.
#include "game/map/res_keeper.h"

#include "engine/audio/audio_clips.h"
#include "engine/render/textures.h"
#include "game/cubes/cube_spec.h"

namespace dapple {

void ResKeeper::Awake() {
  CubeAudioClipTable.clear();
  for (const auto& [resId, path] : CubeVoiceTable()) {
    if (path.empty()) continue;
    CubeAudioClipTable[resId] = LoadClip(path);
  }
}

engine::AudioClip* ResKeeper::CubeVoice(const std::string& resId) const {
  auto it = CubeAudioClipTable.find(resId);
  return it == CubeAudioClipTable.end() ? nullptr : it->second;
}

// Both loaders cache failures too, so each missing path is logged exactly once.
engine::AudioClip* ResKeeper::LoadClip(const std::string& path) {
  return path.empty() ? nullptr : engine::AudioClips::Load(path);
}

const engine::Image* ResKeeper::LoadTexture(const std::string& path) {
  return path.empty() ? nullptr : engine::Textures::Get(path);
}

}  // namespace dapple
