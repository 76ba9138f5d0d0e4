// CommandLine: the binary's flags. Every value is checked here: a number out
// of its range, a missing value or an unknown flag is an error that names the
// flag and what it accepts (the binary exits with code 2).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct CommandLine {
  // The accepted ranges of the numeric flags.
  static constexpr long long kMaxFrames = 1'000'000'000;
  static constexpr int kMinSize = 64;     // window and screenshot side, pixels
  static constexpr int kMaxSize = 7680;

  bool headless = false;
  std::optional<int> frames;      // quit after this many frames
  std::optional<double> dt;       // fixed frame time instead of the wall clock
  std::optional<uint64_t> seed;   // seed the random source; unseeded without
  std::string prefsDir;           // profile folder instead of the per-user default
  std::string assetsDir;          // assets folder instead of the packaged one
  std::string logLevel = "info";
  std::string scene = "splash";
  std::string view;               // a screen to open with sample data (the game's view previews)
  std::string screenshot;         // PNG of the last frame
  std::string lang;               // interface language to start in ("German"); stored in the profile
  bool autoplay = false;
  bool measure = false;           // finish drawing at each frame's end so render times include the GPU
  std::string record;             // write a replay of this run
  std::string replay;             // play a recorded replay back
  std::string script;             // run a script of player actions
  // Testing aid: the desktop answers videos and purchases from a simulated store.
  bool platformSim = false;
  int width = 1280;
  int height = 720;
  bool help = false;
  bool version = false;

  // Parses argv; on a bad flag returns false and sets `error`.
  bool Parse(const std::vector<std::string>& args, std::string& error);
  static std::string Usage();
};

}  // namespace engine
