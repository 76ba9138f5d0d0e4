// Replays: every input event of a run with the frame it arrived in, plus what
// the run started from (seed, frame time, screen, profile values), so the run
// can be played again frame for frame. A writer records while the game runs;
// a reader checks a file and a player feeds its events back into Input.
//
// The file is text, one record a line:
//   DDREPLAY 1                          magic and format version
//   {"seed":..,"dt":..,...}            the header, one JSON object
//   k FRAME KEY 1|0                     a key went down (1) or up (0)
//   p FRAME press|release|move X Y ID   a pointer event, window pixels
//   s FRAME W H                         the screen size changed
//   t FRAME SECONDS                     the frame's time, when the run had no fixed one
//   h FRAME HASH                        the game's state hash after FRAME (16 hex digits)
//   end FRAMES CHECKSUM                 frames recorded; FNV-1a 64 of every byte above
// Frames count from 0, the first frame of the run. A file without its end
// line, with a wrong checksum or records out of order is refused.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/input.h"

namespace engine {

struct ReplayHeader {
  std::optional<uint64_t> seed;  // none: the run was unseeded and cannot be replayed exactly
  double dt = 1.0 / 60;          // fixed frame time, seconds
  int width = 1280, height = 720;
  std::string scene = "game";
  int hashEvery = 1;             // a state hash every this many frames
  nlohmann::json prefs = nlohmann::json::object();  // the profile the run started from
};

struct ReplayEvent {
  enum class Kind : uint8_t { Key, Pointer, Screen } kind = Kind::Key;
  int frame = 0;
  Key key = Key::Left;
  bool pressed = false;
  PointerEvent pointer{PointerEvent::Type::Press, {0, 0}, 0};
  int width = 0, height = 0;
};

// 64-bit FNV-1a, the hash of replay checksums and state hashes.
class Fnv1a {
 public:
  void Add(const void* data, size_t size);
  void Add(const std::string& text) { Add(text.data(), text.size()); }
  template <class T>
  void AddValue(const T& value) {
    Add(&value, sizeof value);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

struct ReplayFile {
  static constexpr int kVersion = 1;
  static constexpr const char* kMagic = "DDREPLAY";

  ReplayHeader header;
  std::vector<ReplayEvent> events;  // in frame order
  std::map<int, uint64_t> hashes;   // frame -> state hash
  std::map<int, double> frameTimes; // frame -> its time, for runs on the wall clock
  int frames = 0;

  // Reads and checks a file; false with one clear sentence in `error`.
  static bool Load(const std::string& path, ReplayFile& out, std::string& error);
  static bool Parse(const std::string& text, ReplayFile& out, std::string& error);
};

class ReplayWriter {
 public:
  // The writer the game records with (--record, the recording service).
  static ReplayWriter& Main();

  // What Start(path) writes as the header: the app knows the seed and the profile.
  void SetHeaderSource(std::function<ReplayHeader()> source) { headerSource_ = std::move(source); }

  // Opens `path` and writes the header; false (logged) when it cannot be written.
  // A replay plays from the start of the game: a recording started later
  // holds that run's input, but replays it from a fresh start.
  bool Start(const std::string& path);
  bool Start(const std::string& path, const ReplayHeader& header);
  // Writes the end line and closes the file. Nothing when not recording.
  bool Stop();
  bool recording() const { return file_.is_open(); }
  int frame() const { return frame_; }

  // Once per frame, after the input of the frame was gathered: records its
  // key and pointer events (and the screen size when it changed). A frame
  // time is recorded when given (a run on the wall clock).
  void CaptureFrame(int screenWidth, int screenHeight, std::optional<double> frameSeconds = std::nullopt);
  // After the frame's logic: the state hash of the frame just captured.
  void RecordHash(uint64_t hash);

 private:
  void WriteLine(const std::string& line);

  std::function<ReplayHeader()> headerSource_;
  std::ofstream file_;
  std::string path_;
  Fnv1a checksum_;
  int frame_ = 0;
  int hashEvery_ = 1;
  int lastWidth_ = 0, lastHeight_ = 0;
};

class ReplayPlayer {
 public:
  explicit ReplayPlayer(ReplayFile file) : file_(std::move(file)) {}

  const ReplayHeader& header() const { return file_.header; }
  const ReplayFile& file() const { return file_; }
  int frame() const { return frame_; }
  bool finished() const { return frame_ >= file_.frames; }
  // The time of `frame`: recorded, else the header's fixed frame time.
  double FrameSeconds(int frame) const;

  // Once per frame in place of the backend's input: feeds this frame's events
  // into Input. `onScreen` receives recorded screen sizes.
  void FeedFrame(const std::function<void(int, int)>& onScreen = {});
  // After the frame's logic: compares with the recorded hash, if any. The
  // first mismatch is kept; later frames are still played.
  void CheckHash(uint64_t hash);
  // -1 while every checked hash matched.
  int firstMismatchFrame() const { return firstMismatch_; }
  uint64_t expectedAtMismatch() const { return expected_; }
  uint64_t actualAtMismatch() const { return actual_; }

 private:
  ReplayFile file_;
  size_t next_ = 0;
  int frame_ = 0;
  int firstMismatch_ = -1;
  uint64_t expected_ = 0, actual_ = 0;
};

std::string HashToHex(uint64_t hash);

}  // namespace engine
