// sfx_synth: writes the generated sounds as WAV files.
//   sfx_synth <output folder> [resource path ...]   all sounds, or only those named
//   sfx_synth --list                                 the resource paths, one a line
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "sound_table.h"

// Renders entries of the sound table and writes each as a WAV under the output folder. A sound
// that fails is reported and counted while the loop goes on with the next. The exit code is 2 for
// missing arguments, 1 if anything failed and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: sfx_synth <output folder> [resource path ...] | --list\n");
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--list") {
    for (const sfx::SoundEntry& e : sfx::SoundTable()) std::printf("%s\n", e.path.c_str());
    return 0;
  }
  std::set<std::string> wanted(argv + 2, argv + argc);
  const std::filesystem::path root(first);
  int failures = 0;
  size_t written = 0;
  for (const sfx::SoundEntry& entry : sfx::SoundTable()) {
    if (!wanted.empty() && !wanted.erase(entry.path)) continue;
    // The suffix is joined to the string first, so "Sound/Cat" becomes root/Sound/Cat.wav.
    const std::filesystem::path file = root / (entry.path + ".wav");
    std::error_code ec;
    // The ec overload reports failure without throwing; ec is not read, so the outcome shows in
    // WriteWav.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::string error;
    try {
      const std::vector<float> samples = sfx::RenderEntry(entry);
      if (samples.empty()) {
        error = "the sound is empty";
      } else if (sfx::WriteWav(file.string(), samples, error)) {
        ++written;
        // Skips the report below, which empty sounds, failed writes and exceptions all share.
        continue;
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
    std::fprintf(stderr, "sfx_synth: %s: %s\n", entry.path.c_str(), error.c_str());
    ++failures;
  }
  // Matched names were erased in the loop, so what is left fits no entry.
  for (const std::string& unknown : wanted) {
    std::fprintf(stderr, "sfx_synth: no sound named '%s'\n", unknown.c_str());
    ++failures;
  }
  std::printf("sfx_synth: wrote %zu sound(s) to %s\n", written, root.string().c_str());
  return failures == 0 ? 0 : 1;
}
