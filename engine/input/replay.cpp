/*
 * Records a run's input as a line-based text file and plays it back frame by frame. The writer
 * emits a magic line, a JSON header, records tagged with their frame number, and an end line
 * carrying the frame count and a checksum of everything before it. The parser accepts a file only
 * when that structure is complete and the checksum agrees. The player then feeds the events into
 * Input and compares state hashes, remembering the first frame that differs. Writer and player
 * both count a frame when its input is handled, so hashes are taken after that and belong to the
 * counter minus one.
 */
#include "engine/input/replay.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/core/log.h"

namespace engine {
namespace {

// Over 19 days at 60 frames a second: anything beyond is a damaged number.
constexpr long long kMaxFrames = 100000000;

const char* PointerTypeName(PointerEvent::Type type) {
  switch (type) {
    case PointerEvent::Type::Press: return "press";
    case PointerEvent::Type::Release: return "release";
    case PointerEvent::Type::Move: return "move";
  }
  return "move";
}

bool PointerTypeFromName(const std::string& name, PointerEvent::Type& out) {
  if (name == "press") out = PointerEvent::Type::Press;
  else if (name == "release") out = PointerEvent::Type::Release;
  else if (name == "move") out = PointerEvent::Type::Move;
  else return false;
  return true;
}

std::string FormatFloat(float v) {
  char buffer[32];
  // Nine significant digits are enough for a float to read back as exactly the same value.
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(v));
  return buffer;
}

bool ToInt(const std::string& text, long long& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  // Stopping early counts as failure, so "12x" is refused rather than read as 12; a number too
  // large for long long is reported through ec.
  return ec == std::errc() && ptr == end;
}

bool ToFloat(const std::string& text, float& out) {
  // Without this check an empty string would pass: strtof consumes nothing and its end pointer
  // equals the end of the text.
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return end == text.c_str() + text.size();
}

bool ToHash(const std::string& text, uint64_t& out) {
  // HashToHex pads to 16 digits, so a shorter text means a damaged hash, not a small one.
  if (text.size() != 16) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out, 16);
  return ec == std::errc() && ptr == end;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

nlohmann::json HeaderToJson(const ReplayHeader& h) {
  nlohmann::json j;
  // An unseeded run is stored as null, which HeaderFromJson reads back as no seed. That keeps it
  // distinct from a seed of 0.
  j["seed"] = h.seed ? nlohmann::json(*h.seed) : nlohmann::json(nullptr);
  j["dt"] = h.dt;
  j["width"] = h.width;
  j["height"] = h.height;
  j["scene"] = h.scene;
  j["hash_every"] = h.hashEvery;
  j["prefs"] = h.prefs;
  return j;
}

// Throws nlohmann's exceptions on a wrong shape; the caller turns them into one message.
ReplayHeader HeaderFromJson(const nlohmann::json& j) {
  ReplayHeader h;
  if (!j.at("seed").is_null()) h.seed = j.at("seed").get<uint64_t>();
  h.dt = j.at("dt").get<double>();
  h.width = j.at("width").get<int>();
  h.height = j.at("height").get<int>();
  h.scene = j.at("scene").get<std::string>();
  h.hashEvery = j.at("hash_every").get<int>();
  h.prefs = j.at("prefs");
  if (!h.prefs.is_object()) throw std::invalid_argument("prefs is not an object");
  return h;
}

}  // namespace

// FNV-1a: each byte is mixed in with xor before the multiply. The state carries over between
// calls, so adding a file line by line gives the same hash as adding it in one piece.
void Fnv1a::Add(const void* data, size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash_ ^= bytes[i];
    hash_ *= 1099511628211ull;
  }
}

std::string HashToHex(uint64_t hash) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016" PRIx64, hash);
  return buffer;
}

// ---- reading ----------------------------------------------------------------------

bool ReplayFile::Load(const std::string& path, ReplayFile& out, std::string& error) {
  // Binary mode keeps the platform from translating line ends, which would change the bytes under
  // the checksum.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open replay '" + path + "'";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (!Parse(text.str(), out, error)) {
    error = "replay '" + path + "' refused: " + error;
    return false;
  }
  return true;
}

bool ReplayFile::Parse(const std::string& text, ReplayFile& out, std::string& error) {
  // Starts from an empty replay, so nothing from an earlier load survives. When parsing fails, out
  // may hold the records read so far and should not be used.
  out = ReplayFile();
  Fnv1a checksum;
  size_t pos = 0;
  int lineNumber = 0;
  bool ended = false;
  int lastFrame = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNumber) + ": " + why;
    return false;
  };
  while (pos < text.size()) {
    const size_t eol = text.find('\n', pos);
    // The writer ends every line with a newline, so a last line without one was cut short.
    if (eol == std::string::npos) {
      ++lineNumber;
      return fail("the last line is cut off (the file is truncated)");
    }
    const std::string line = text.substr(pos, eol - pos);
    ++lineNumber;
    if (ended) return fail("data after the end line");
    const std::vector<std::string> w = Words(line);
    if (lineNumber == 1) {
      if (w.size() != 2 || w[0] != kMagic) return fail("not a Dapple Dash replay (no DDREPLAY line)");
      long long version = 0;
      if (!ToInt(w[1], version)) return fail("the format version is not a number");
      if (version != kVersion)
        return fail("format version " + w[1] + " is not supported (this build reads version " +
                    std::to_string(kVersion) + ")");
    } else if (lineNumber == 2) {
      try {
        // Malformed JSON, a missing field and a wrong type all arrive as exceptions derived from
        // std::exception, so one handler covers them.
        out.header = HeaderFromJson(nlohmann::json::parse(line));
      } catch (const std::exception& e) {
        return fail(std::string("the header is damaged: ") + e.what());
      }
      // Written as a negated comparison so that NaN is refused too.
      if (!(out.header.dt > 0) || out.header.dt > 1) return fail("the frame time is out of range");
      if (out.header.hashEvery < 1) return fail("hash_every must be 1 or more");
      if (out.header.width <= 0 || out.header.height <= 0) return fail("the screen size is out of range");
    } else if (!w.empty() && w[0] == "end") {
      long long frames = 0;
      uint64_t sum = 0;
      if (w.size() != 3 || !ToInt(w[1], frames) || frames < 0 || frames > kMaxFrames || !ToHash(w[2], sum))
        return fail("the end line is damaged");
      // The end line has not been added at this point, because lines join the checksum at the
      // bottom of the loop. The sum therefore covers exactly the lines before it, as in Stop.
      if (sum != checksum.value()) return fail("the checksum does not match (the file is damaged)");
      if (frames < lastFrame) return fail("records beyond the recorded frame count");
      out.frames = static_cast<int>(frames);
      ended = true;
    } else {
      if (w.size() < 2) return fail("damaged record '" + line + "'");
      long long frame = 0;
      if (!ToInt(w[1], frame) || frame < 0 || frame > kMaxFrames) return fail("bad frame number '" + w[1] + "'");
      // Playback walks the events once from front to back, so frame numbers may repeat but not go
      // down.
      if (frame < lastFrame) return fail("records out of frame order");
      lastFrame = static_cast<int>(frame);
      ReplayEvent e;
      e.frame = lastFrame;
      if (w[0] == "k") {
        e.kind = ReplayEvent::Kind::Key;
        // The word count is tested first; the later conditions index into w and rely on it.
        if (w.size() != 4 || !KeyFromName(w[2], e.key) || (w[3] != "0" && w[3] != "1"))
          return fail("damaged key record '" + line + "'");
        e.pressed = w[3] == "1";
        out.events.push_back(e);
      } else if (w[0] == "p") {
        e.kind = ReplayEvent::Kind::Pointer;
        long long id = 0;
        if (w.size() != 6 || !PointerTypeFromName(w[2], e.pointer.type) || !ToFloat(w[3], e.pointer.position.x) ||
            !ToFloat(w[4], e.pointer.position.y) || !ToInt(w[5], id) || id < INT32_MIN || id > INT32_MAX)
          return fail("damaged pointer record '" + line + "'");
        e.pointer.pointerId = static_cast<int>(id);
        out.events.push_back(e);
      } else if (w[0] == "s") {
        e.kind = ReplayEvent::Kind::Screen;
        long long width = 0, height = 0;
        if (w.size() != 4 || !ToInt(w[2], width) || !ToInt(w[3], height) || width <= 0 || height <= 0 ||
            width > 100000 || height > 100000)
          return fail("damaged screen record '" + line + "'");
        e.width = static_cast<int>(width);
        e.height = static_cast<int>(height);
        out.events.push_back(e);
      } else if (w[0] == "t") {
        char* end = nullptr;
        // With the wrong word count strtod is skipped and end stays null; the check below then
        // fails on the count before it looks at w[2].
        const double seconds = w.size() == 3 ? std::strtod(w[2].c_str(), &end) : 0;
        if (w.size() != 3 || end != w[2].c_str() + w[2].size() || !(seconds > 0) || seconds > 1)
          return fail("damaged frame time record '" + line + "'");
        // Kept by frame rather than in the event list, so FrameSeconds can look a frame up without
        // playing it. A second record for the same frame replaces the first.
        out.frameTimes[lastFrame] = seconds;
      } else if (w[0] == "h") {
        uint64_t hash = 0;
        if (w.size() != 3 || !ToHash(w[2], hash)) return fail("damaged hash record '" + line + "'");
        out.hashes[lastFrame] = hash;
      } else {
        return fail("unknown record '" + w[0] + "'");
      }
    }
    // The extra byte is the newline, which WriteLine also counts.
    checksum.Add(text.data() + pos, eol - pos + 1);
    pos = eol + 1;
  }
  if (lineNumber < 2) {
    error = lineNumber == 0 ? "the file is empty" : "the header is missing";
    return false;
  }
  if (!ended) {
    error = "no end line (the file is truncated)";
    return false;
  }
  return true;
}

// ---- writing ----------------------------------------------------------------------

ReplayWriter& ReplayWriter::Main() {
  static ReplayWriter writer;
  return writer;
}

bool ReplayWriter::Start(const std::string& path) {
  // Without a header source the default header is written.
  return Start(path, headerSource_ ? headerSource_() : ReplayHeader());
}

bool ReplayWriter::Start(const std::string& path, const ReplayHeader& header) {
  // Finishes a recording already under way, so the earlier file still gets its end line.
  if (recording()) Stop();
  file_.open(path, std::ios::binary | std::ios::trunc);
  if (!file_) {
    Log::Error("[Replay] cannot write replay '" + path + "'; not recording");
    // A fresh stream drops the error state left by the failed open.
    file_ = std::ofstream();
    return false;
  }
  path_ = path;
  checksum_ = Fnv1a();
  frame_ = 0;
  // RecordHash divides by this, so it must not be zero.
  hashEvery_ = std::max(1, header.hashEvery);
  // CaptureFrame writes a screen record only when the size differs from the last one, and the
  // header's size counts as the first.
  lastWidth_ = header.width;
  lastHeight_ = header.height;
  WriteLine(std::string(ReplayFile::kMagic) + " " + std::to_string(ReplayFile::kVersion));
  WriteLine(HeaderToJson(header).dump());
  if (!header.seed) Log::Warning("[Replay] recording an unseeded run: its replay will not match");
  Log::Info("[Replay] recording to " + path);
  return true;
}

void ReplayWriter::WriteLine(const std::string& line) {
  const std::string withEnd = line + "\n";
  // Lines that belong under the checksum must be written through here. Sending them straight to
  // file_ would make the parser refuse the replay.
  checksum_.Add(withEnd);
  file_ << withEnd;
}

// Call once per frame, after the frame's input has been reported and before the next
// Input::BeginFrame clears the event lists. Key records come before pointer records, so order is
// kept within each kind but not between the two.
void ReplayWriter::CaptureFrame(int screenWidth, int screenHeight, std::optional<double> frameSeconds) {
  if (!recording()) return;
  const std::string f = std::to_string(frame_);
  if (frameSeconds) {
    char buffer[40];
    // Seventeen significant digits bring a double back exactly, so playback steps with the same
    // frame time.
    std::snprintf(buffer, sizeof buffer, "%.17g", *frameSeconds);
    WriteLine("t " + f + " " + buffer);
  }
  if (screenWidth != lastWidth_ || screenHeight != lastHeight_) {
    WriteLine("s " + f + " " + std::to_string(screenWidth) + " " + std::to_string(screenHeight));
    lastWidth_ = screenWidth;
    lastHeight_ = screenHeight;
  }
  for (const KeyEvent& e : Input::keyEvents()) {
    WriteLine("k " + f + " " + KeyName(e.key) + (e.pressed ? " 1" : " 0"));
  }
  for (const PointerEvent& e : Input::pointerEvents()) {
    WriteLine("p " + f + " " + PointerTypeName(e.type) + " " + FormatFloat(e.position.x) + " " +
              FormatFloat(e.position.y) + " " + std::to_string(e.pointerId));
  }
  ++frame_;
}

void ReplayWriter::RecordHash(uint64_t hash) {
  if (!recording() || frame_ == 0) return;
  // CaptureFrame has already moved the counter on, so the hash belongs to the frame before it.
  // With hashEvery_ at 60, frames 0, 60 and 120 are written and the others skipped.
  const int frame = frame_ - 1;
  if (frame % hashEvery_ != 0) return;
  WriteLine("h " + std::to_string(frame) + " " + HashToHex(hash));
}

bool ReplayWriter::Stop() {
  if (!recording()) return false;
  // The end line is not part of its own checksum.
  file_ << "end " << frame_ << " " << HashToHex(checksum_.value()) << "\n";
  // Flushing before the check lets errors in buffered writes, such as a full disk, show up in the
  // result.
  file_.flush();
  const bool ok = static_cast<bool>(file_);
  file_.close();
  if (ok) Log::Info("[Replay] " + std::to_string(frame_) + " frames written to " + path_);
  else Log::Error("[Replay] writing '" + path_ + "' failed; the replay is incomplete");
  return ok;
}

// ---- playing ----------------------------------------------------------------------

void ReplayPlayer::FeedFrame(const std::function<void(int, int)>& onScreen) {
  // Feeds the events of the current frame and leaves next_ at the first later one. Relies on the
  // frame order that Parse enforces and on one call per frame, starting at frame 0.
  while (next_ < file_.events.size() && file_.events[next_].frame == frame_) {
    const ReplayEvent& e = file_.events[next_++];
    switch (e.kind) {
      // The Feed calls pass the backend mute, so playback still works while live input is shut
      // out.
      case ReplayEvent::Kind::Key: Input::FeedKey(e.key, e.pressed); break;
      case ReplayEvent::Kind::Pointer: Input::FeedPointer(e.pointer.type, e.pointer.position, e.pointer.pointerId); break;
      case ReplayEvent::Kind::Screen:
        if (onScreen) onScreen(e.width, e.height);
        break;
    }
  }
  ++frame_;
}

double ReplayPlayer::FrameSeconds(int frame) const {
  auto it = file_.frameTimes.find(frame);
  // Frames without a time record of their own use the header's fixed frame time.
  return it == file_.frameTimes.end() ? file_.header.dt : it->second;
}

void ReplayPlayer::CheckHash(uint64_t hash) {
  // Nothing has been played before the first FeedFrame. After one mismatch the check stops, since
  // later frames usually differ as a consequence and the first is the useful one.
  if (frame_ == 0 || firstMismatch_ >= 0) return;
  auto it = file_.hashes.find(frame_ - 1);
  // Frames without a recorded hash pass unchecked, which is normal when hashes are written only
  // every few frames.
  if (it == file_.hashes.end() || it->second == hash) return;
  firstMismatch_ = frame_ - 1;
  expected_ = it->second;
  actual_ = hash;
}

}  // namespace engine
