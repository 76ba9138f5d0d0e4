/*
 * Turns the argument list into CommandLine fields in one pass from left to right, and builds the
 * help text. The list must not include the program name, since each entry is read as a flag or as
 * the value of the flag before it. Parse stops at the first bad entry; fields set before that keep
 * their new values, so the object should be used only when Parse returns true. A flag given twice
 * keeps its last value.
 */
#include "engine/app/command_line.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {
namespace {

// Whole decimal numbers only: no sign for unsigned, no spaces, no trailing text.
template <class T>
bool ParseWhole(const std::string& text, T& out) {
  // from_chars stops at the first character it can't use and still reports success, so "12x" is
  // caught only by comparing ptr with the end. A number too large for T comes back as an error in
  // ec.
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

bool ParseDouble(const std::string& text, double& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // from_chars also accepts "inf" and "nan", which the isfinite check turns away.
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

}  // namespace

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    // Takes the next argument, whatever it looks like, and moves i past it so the loop doesn't
    // read it as a flag. `flag` refers to the element itself, so messages still name the right
    // flag after i has moved.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = flag + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    // A whole number in [low, high]; the message says which range was wanted.
    auto ranged = [&](long long low, long long high, long long& out) {
      std::string v;
      if (!value(v)) return false;
      // The comparison is done in long long, before callers narrow to int, so 5000000000 is
      // refused rather than wrapped.
      if (!ParseWhole(v, out) || out < low || out > high) {
        error = flag + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", got '" + v + "'";
        return false;
      }
      return true;
    };
    std::string v;
    long long n = 0;
    if (flag == "--headless") {
      headless = true;
    } else if (flag == "--autoplay") {
      autoplay = true;
    } else if (flag == "--measure") {
      measure = true;
    } else if (flag == "--platform-sim") {
      platformSim = true;
    } else if (flag == "--help" || flag == "-h") {
      // Parsing goes on after --help and --version, so a bad flag later in the list still makes
      // Parse fail.
      help = true;
    } else if (flag == "--version") {
      version = true;
    } else if (flag == "--frames") {
      if (!ranged(0, kMaxFrames, n)) return false;
      // The cast can't overflow, as kMaxFrames is below the largest 32-bit int.
      frames = static_cast<int>(n);
    } else if (flag == "--width") {
      if (!ranged(kMinSize, kMaxSize, n)) return false;
      width = static_cast<int>(n);
    } else if (flag == "--height") {
      if (!ranged(kMinSize, kMaxSize, n)) return false;
      height = static_cast<int>(n);
    } else if (flag == "--seed") {
      // Seeds use the full unsigned 64-bit range, which the long long in `ranged` can't hold, so
      // they are parsed on their own.
      if (!value(v)) return false;
      uint64_t s = 0;
      if (!ParseWhole(v, s)) {
        error = "--seed wants a whole number from 0 to " + std::to_string(UINT64_MAX) + ", got '" + v + "'";
        return false;
      }
      seed = s;
    } else if (flag == "--dt") {
      if (!value(v)) return false;
      double d = 0;
      // 0 is refused and 1 is accepted.
      if (!ParseDouble(v, d) || !(d > 0) || d > 1.0) {
        error = "--dt wants seconds in (0, 1], got '" + v + "'";
        return false;
      }
      dt = d;
    } else if (flag == "--prefs" || flag == "--assets" || flag == "--screenshot") {
      if (!value(v)) return false;
      // These fields are empty when the flag is absent, so an empty path could not be told apart
      // from no flag at all.
      if (v.empty()) {
        error = flag + " wants a path, got an empty one";
        return false;
      }
      (flag == "--prefs" ? prefsDir : flag == "--assets" ? assetsDir : screenshot) = v;
    } else if (flag == "--log-level") {
      // The text goes straight into logLevel; the parsed level serves only to check it and is then
      // dropped.
      if (!value(logLevel)) return false;
      LogLevel level;
      if (!Log::ParseLevel(logLevel, level)) {
        error = "--log-level wants debug, info, warning, error or none, got '" + logLevel + "'";
        return false;
      }
    } else if (flag == "--scene") {
      // This name and those of the flags below are stored as given, with no check here that they
      // exist.
      if (!value(scene)) return false;
    } else if (flag == "--view") {
      if (!value(view)) return false;
    } else if (flag == "--record") {
      if (!value(record)) return false;
    } else if (flag == "--replay") {
      if (!value(replay)) return false;
    } else if (flag == "--script") {
      if (!value(script)) return false;
    } else if (flag == "--lang") {
      if (!value(lang)) return false;
    } else {
      // Plain words and the joined form "--frames=10" end up here too, since flags are compared
      // whole.
      error = "unknown flag '" + flag + "'";
      return false;
    }
  }
  return true;
}

// The frame and size limits come from the constants Parse checks against, so those stay in step.
// The --dt range and the defaults are typed into the text and must be edited by hand when they
// change.
std::string CommandLine::Usage() {
  return "usage: dappledash [flags]\n"
         "  --headless         no window, silent; the game runs all the same\n"
         "  --frames N         quit after N frames (0.." + std::to_string(kMaxFrames) + ") and print a JSON summary line\n"
         "  --dt S             fixed frame time in seconds (0, 1] instead of the wall clock\n"
         "  --seed N           seed the random source (unseeded without)\n"
         "  --prefs DIR        profile folder instead of the per-user default\n"
         "  --assets DIR       assets folder instead of the packaged one (also DD_ASSETS_DIR)\n"
         "  --log-level L      debug, info, warning, error or none (default info)\n"
         "  --scene NAME       scene to start (default splash; see assets/scenes/)\n"
         "  --view NAME        open one screen with sample data (README lists the names)\n"
         "  --lang NAME        start in a language: English, ChineseSimplified, ChineseTraditional,\n"
         "                     Japanese, Korean, German, French, Russian, Dutch (kept in the profile)\n"
         "  --screenshot FILE  write the last frame as PNG\n"
         "  --autoplay         a bot plays the game\n"
         "  --platform-sim     testing aid: videos and purchases answered by a simulated store\n"
         "  --record FILE      write a replay of the run (seed it for an exact replay)\n"
         "  --replay FILE      play a replay back (its seed, frame time and profile)\n"
         "  --script FILE      run a script of player actions; non-zero exit on a failed line\n"
         "  --measure          wait for drawing to finish every frame (render timings)\n"
         "  --width W --height H  window size, " + std::to_string(kMinSize) + ".." + std::to_string(kMaxSize) +
         " pixels each (default 1280x720)\n"
         "  --version          print the version and exit\n"
         "  --help             print this and exit\n";
}

}  // namespace engine
