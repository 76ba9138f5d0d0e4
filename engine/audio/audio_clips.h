// AudioClips: loads clips by resource path ("Sound/Cat") from a list of search
// roots (the packaged assets, the build's generated sounds) and caches them.
// A clip that cannot be found or decoded logs one line and reads as null.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine {

class AudioClips {
 public:
  // Roots are searched in the order added; adding a root twice keeps the first.
  static void AddSearchRoot(std::string folder);
  static void ClearSearchRoots();
  static std::vector<std::string> SearchRoots();

  // "Sound/Cat" tries <root>/Sound/Cat.wav, then .ogg, root by root. A path with
  // an extension, or an absolute path, is tried as given. Cached, failures too,
  // so a missing clip logs once; null when missing or broken.
  static AudioClip* Load(std::string_view path);
  // Whether Load would find a file for `path` (cached clips count), without
  // loading it or logging: for warming clips that may not be installed.
  static bool Exists(std::string_view path);
  // Adopts a clip made in code under `path`, replacing a cached one.
  static AudioClip* Add(std::string path, std::unique_ptr<AudioClip> clip);
  // Forgets every cached clip (voices playing them stop) and every failure.
  static void Clear();
  static size_t CachedCount();
};

}  // namespace engine
