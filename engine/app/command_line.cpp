#include "engine/app/command_line.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {
namespace {

bool ParseInt(const std::string& text, long long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

bool ParseDouble(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

}  // namespace

bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = flag + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (flag == "--headless") {
      headless = true;
    } else if (flag == "--autoplay") {
      autoplay = true;
    } else if (flag == "--help" || flag == "-h") {
      help = true;
    } else if (flag == "--frames" || flag == "--seed" || flag == "--width" || flag == "--height") {
      if (!value(v)) return false;
      long long n = 0;
      if (!ParseInt(v, n) || n < 0) {
        error = flag + " wants a whole number >= 0, got '" + v + "'";
        return false;
      }
      if (flag == "--frames") frames = static_cast<int>(n);
      else if (flag == "--seed") seed = static_cast<uint64_t>(n);
      else if (flag == "--width") width = static_cast<int>(n);
      else height = static_cast<int>(n);
    } else if (flag == "--dt") {
      if (!value(v)) return false;
      double d = 0;
      if (!ParseDouble(v, d) || !(d > 0) || d > 1.0) {
        error = "--dt wants seconds in (0, 1], got '" + v + "'";
        return false;
      }
      dt = d;
    } else if (flag == "--prefs") {
      if (!value(prefsDir)) return false;
    } else if (flag == "--log-level") {
      if (!value(logLevel)) return false;
      LogLevel level;
      if (!Log::ParseLevel(logLevel, level)) {
        error = "--log-level wants info, warning, error or none, got '" + logLevel + "'";
        return false;
      }
    } else if (flag == "--scene") {
      if (!value(scene)) return false;
    } else if (flag == "--screenshot") {
      if (!value(screenshot)) return false;
    } else if (flag == "--lang") {
      if (!value(lang)) return false;
    } else {
      error = "unknown flag '" + flag + "'";
      return false;
    }
  }
  return true;
}

std::string CommandLine::Usage() {
  return "usage: dappledash [flags]\n"
         "  --headless         no window, silent; the game runs all the same\n"
         "  --frames N         quit after N frames and print a JSON summary line\n"
         "  --dt S             fixed frame time in seconds instead of the wall clock\n"
         "  --seed N           seed the random source (unseeded without)\n"
         "  --prefs DIR        profile folder instead of the per-user default\n"
         "  --log-level L      info, warning, error or none\n"
         "  --scene NAME       scene to start (game, gallery)\n"
         "  --lang NAME        start in a language: English, ChineseSimplified, ChineseTraditional,\n"
         "                     Japanese, Korean, German, French, Russian, Dutch (kept in the profile)\n"
         "  --screenshot FILE  write the last frame as PNG\n"
         "  --autoplay         a bot plays the game\n"
         "  --width W --height H  window size (default 1280x720)\n";
}

}  // namespace engine
