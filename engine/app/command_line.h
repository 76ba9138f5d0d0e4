// CommandLine: the binary's flags.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
  bool headless = false;
  std::optional<int> frames;      // quit after this many frames
  std::optional<double> dt;       // fixed frame time instead of the wall clock
  std::optional<uint64_t> seed;   // seed the random source; unseeded without
  std::string prefsDir;           // profile folder instead of the per-user default
  std::string logLevel = "info";
  std::string scene = "game";
  std::string screenshot;         // PNG of the last frame
  std::string lang;               // interface language to start in ("German"); stored in the profile
  bool autoplay = false;
  int width = 1280;
  int height = 720;
  bool help = false;

  // Parses argv; on a bad flag returns false and sets `error`.
  bool Parse(const std::vector<std::string>& args, std::string& error);
  static std::string Usage();
};

}  // namespace engine
