/*
 * Sends log lines to one process-wide sink, or to standard error when no sink is set. The
 * level-named calls go through Write, which checks the shared threshold and then picks the output.
 * Threshold and sink sit behind one mutex, so concurrent calls take turns. LogCapture borrows that
 * state, installing itself as the sink for its lifetime and handing the old threshold back at the
 * end.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  LogLevel level = LogLevel::Info;
  Log::Sink sink;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Info: return "[info] ";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
    default: return "";
  }
}

}  // namespace

void Log::Debug(std::string_view text) { Write(LogLevel::Debug, text); }
void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
  LogState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  // As a threshold, None (3) silences even Error (2). As a line's own level it would pass every
  // threshold, so it is dropped separately.
  if (level < state.level || level == LogLevel::None) return;
  if (state.sink) {
    // Runs with the mutex held, so a sink must not call back into Log: the mutex is not recursive.
    state.sink(level, text);
    return;
  }
  // A string_view need not end in a zero byte; the explicit length stops the print at its end.
  std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
}

void Log::SetLevel(LogLevel level) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().level = level;
}

LogLevel Log::Level() {
  std::lock_guard<std::mutex> lock(State().mutex);
  return State().level;
}

bool Log::ParseLevel(std::string_view name, LogLevel& out) {
  if (name == "debug") out = LogLevel::Debug;
  else if (name == "info") out = LogLevel::Info;
  else if (name == "warning") out = LogLevel::Warning;
  else if (name == "error") out = LogLevel::Error;
  else if (name == "none") out = LogLevel::None;
  else return false;
  return true;
}

void Log::SetSink(Sink sink) {
  std::lock_guard<std::mutex> lock(State().mutex);
  State().sink = std::move(sink);
}

LogCapture::LogCapture() : previousLevel_(Log::Level()) {
  Log::SetLevel(LogLevel::Debug);
  Log::SetSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

LogCapture::~LogCapture() {
  // The sink holds a pointer to this object, so it must go before lines_ is destroyed.
  Log::SetSink({});
  Log::SetLevel(previousLevel_);
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const Line& line : lines_) {
    if (line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

size_t LogCapture::Count(LogLevel level) const {
  size_t n = 0;
  for (const Line& line : lines_) n += line.level == level ? 1 : 0;
  return n;
}

}  // namespace engine
