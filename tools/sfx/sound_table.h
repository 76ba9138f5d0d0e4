// The table of every generated sound: resource path and how to make it.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "synth.h"

namespace sfx {

struct SoundEntry {
  std::string path;  // resource path, e.g. "Sound/click"; written as <out>/<path>.wav
  std::variant<Effect, Song> sound;
};

const std::vector<SoundEntry>& SoundTable();

// Renders one entry; the noise seed comes from the path, so output never changes between runs.
std::vector<float> RenderEntry(const SoundEntry& entry);

}  // namespace sfx
