// Log: three levels (info, warning, error) written to standard error, with a
// settable threshold and an optional sink so tests can read what was logged.
// Below them, debug lines are for developers and hidden at the default level
// ("--log-level debug" shows them).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2, None = 3 };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Debug(std::string_view text);
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // Lines below the threshold are dropped (the sink does not see them either).
  static void SetLevel(LogLevel level);
  static LogLevel Level();
  // Parses "debug", "info", "warning", "error" or "none"; false when the name is unknown.
  static bool ParseLevel(std::string_view name, LogLevel& out);

  // Replaces the default stderr output; an empty sink restores it.
  static void SetSink(Sink sink);
};

// Collects every logged line, debug lines included, while it lives; used by tests.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  size_t Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  LogLevel previousLevel_;
};

}  // namespace engine
