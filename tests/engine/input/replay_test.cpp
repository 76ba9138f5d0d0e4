// Replays: what a recording writes comes back frame for frame, damaged or
// foreign files are refused with a reason, and playback names the first
// frame whose state differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/input/replay.h"
#include "support/temp_folder.h"

namespace engine {
namespace {

// Everything Input saw in one frame, as text.
std::string FrameInput() {
  // Key events come first, then pointer events, each in the order Input lists them, so two frames
  // compare equal only if that order matches as well. A press of Left reads "left+ ".
  std::string out;
  for (const KeyEvent& e : Input::keyEvents()) out += std::string(KeyName(e.key)) + (e.pressed ? "+ " : "- ");
  for (const PointerEvent& e : Input::pointerEvents())
    out += "p" + std::to_string(static_cast<int>(e.type)) + "@" + std::to_string(e.position.x) + "," +
           std::to_string(e.position.y) + "#" + std::to_string(e.pointerId) + " ";
  return out;
}

// Input is shared by the whole process, so it is reset on both sides of a test: a key left held
// would change which events the next test sees.
class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }

  // Records `frames` of scripted input (frame -> what happens) and returns the file's text.
  std::string Record(int frames) {
    const std::string path = (folder.Path() / "run.ddr").string();
    ReplayHeader header;
    header.seed = 42;
    header.dt = 1.0 / 60;
    header.prefs = {{"coinCount", {{"i", 7}}}};
    ReplayWriter writer;
    EXPECT_TRUE(writer.Start(path, header));
    for (int f = 0; f < frames; ++f) {
      // The order matters: BeginFrame opens the frame, Drive fills it, and only then are the
      // events noted and captured. CaptureFrame is not handed the events, so they must already be
      // in Input.
      Input::BeginFrame();
      Drive(f);
      recorded.push_back(FrameInput());
      // Frame 3 ran on the wall clock and took longer.
      writer.CaptureFrame(f == 5 ? 720 : 1280, f == 5 ? 1280 : 720, f == 3 ? std::optional<double>(0.1 / 3) : std::nullopt);
      // Made-up state hashes, 1000 for frame 0 up to 1007 for frame 7, which playback can work out
      // again without a running game.
      writer.RecordHash(1000 + static_cast<uint64_t>(f));
    }
    // The writer has to finish first, since the end line with the frame count and checksum closes
    // the file that is read back below.
    EXPECT_TRUE(writer.Stop());
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // A little of everything: a tap, a key held over frames, a press and release in one frame, a drag.
  static void Drive(int f) {
    // Left is held from frame 1 to frame 3, so frame 2 has its own events while a key is down.
    // Frame 0, and any frame after 6, has no input.
    if (f == 1) Input::FeedKey(Key::Left, true);
    if (f == 3) Input::FeedKey(Key::Left, false);
    if (f == 2) {
      Input::FeedKey(Key::Confirm, true);
      Input::FeedKey(Key::Confirm, false);
      Input::FeedKey(Key::Right, false);  // not held: no event
    }
    if (f == 4) Input::FeedPointer(PointerEvent::Type::Press, {100.25f, 200.5f}, 1);
    if (f == 5) Input::FeedPointer(PointerEvent::Type::Move, {1.0f / 3.0f, 2e-7f}, 1);
    if (f == 6) Input::FeedPointer(PointerEvent::Type::Release, {640, 360}, 1);
  }

  dd_testing::TempFolder folder{"dd-replay"};
  // One entry per frame, so the index is the frame number as long as a test calls Record once.
  std::vector<std::string> recorded;
};

TEST_F(ReplayTest, PlaybackFeedsEveryFrameWhatTheRecordingSaw) {
  const std::string text = Record(8);
  ReplayFile file;
  std::string error;
  ASSERT_TRUE(ReplayFile::Parse(text, file, error)) << error;
  EXPECT_EQ(file.frames, 8);
  EXPECT_EQ(file.header.seed, 42u);
  EXPECT_EQ(file.header.prefs["coinCount"]["i"], 7);
  EXPECT_EQ(file.hashes.size(), 8u);
  ReplayPlayer player(file);
  std::vector<std::pair<int, int>> screens;
  // Playback must start from the same empty input as the recording did, because key events are
  // changes against what is held.
  Input::Reset();
  for (int f = 0; f < 8; ++f) {
    // Same order as in Record: open the frame, feed it, then read the events.
    Input::BeginFrame();
    player.FeedFrame([&](int w, int h) { screens.emplace_back(w, h); });
    EXPECT_EQ(FrameInput(), recorded[f]) << "frame " << f;
    player.CheckHash(1000 + static_cast<uint64_t>(f));
  }
  EXPECT_TRUE(player.finished());
  EXPECT_EQ(player.firstMismatchFrame(), -1);
  // The callback runs for changes only: eight frames give two calls, for frames 5 and 6, and the
  // opening 1280x720 is not reported.
  EXPECT_EQ(screens, (std::vector<std::pair<int, int>>{{720, 1280}, {1280, 720}}));
  // Compared without tolerance, so the time has to survive the trip through text to the last bit.
  EXPECT_EQ(player.FrameSeconds(3), 0.1 / 3) << "exactly";
  // Frame 4 has no time of its own and gets the header's dt.
  EXPECT_EQ(player.FrameSeconds(4), 1.0 / 60);
}

TEST_F(ReplayTest, PlaybackNamesTheFirstFrameWhoseHashDiffers) {
  ReplayFile file;
  std::string error;
  ASSERT_TRUE(ReplayFile::Parse(Record(10), file, error)) << error;
  ReplayPlayer player(file);
  for (int f = 0; f < 10; ++f) {
    player.FeedFrame();
    // Frames 6 to 9 all report 0, but the player must keep the first mismatch: frame 6, with 1006
    // expected.
    player.CheckHash(f < 6 ? 1000 + static_cast<uint64_t>(f) : 0);
  }
  EXPECT_EQ(player.firstMismatchFrame(), 6);
  EXPECT_EQ(player.expectedAtMismatch(), 1006u);
  EXPECT_EQ(player.actualAtMismatch(), 0u);
}

// The checksum of `body` (every line before the end line) as the writer makes it.
std::string WithEnd(const std::string& body, int frames) {
  Fnv1a sum;
  sum.Add(body);
  // Lets a case change the body and still carry a matching checksum, so that Parse gets as far as
  // the damage the case is about.
  return body + "end " + std::to_string(frames) + " " + HashToHex(sum.value()) + "\n";
}

TEST_F(ReplayTest, DamagedOrForeignFilesAreRefusedWithAReason) {
  const std::string good = Record(8);
  const std::string body = good.substr(0, good.rfind("end "));
  // The first two lines, version and JSON header, with the second line break included so records
  // can be appended directly.
  const std::string header = body.substr(0, body.find('\n', body.find('\n') + 1) + 1);
  // Proves that WithEnd rebuilds the writer's ending byte for byte; otherwise the cases below
  // could be refused for their checksum instead of the reason they name.
  ASSERT_EQ(good, WithEnd(body, 8));
  // Cases built with WithEnd have a valid ending around bad content; the others damage the file as
  // a whole. The changed byte becomes 2 if it was 1 and 1 otherwise, so it really differs.
  const struct {
    const char* what;
    std::string text;
    const char* reason;
  } cases[] = {
      {"empty", "", "empty"},
      {"foreign", "\x89PNG\r\n\x1a\n", "not a Dapple Dash replay"},
      {"newer version", WithEnd("DDREPLAY 2\n" + body.substr(body.find('\n') + 1), 8), "version 2 is not supported"},
      {"cut off", good.substr(0, good.size() / 2), "truncated"},
      {"no end line", body, "truncated"},
      {"one byte changed", good.substr(0, 200) + (good[200] == '1' ? "2" : "1") + good.substr(201), "line"},
      {"bad header", WithEnd("DDREPLAY 1\n{\"seed\": 1}\n", 0), "header is damaged"},
      {"out of order", WithEnd(header + "k 5 left 1\nk 4 left 0\n", 8), "out of frame order"},
      {"unknown key", WithEnd(header + "k 1 jump 1\n", 8), "damaged key record"},
      {"unknown record", WithEnd(header + "x 1 2\n", 8), "unknown record"},
      {"bad pointer", WithEnd(header + "p 1 press 1 nan? 0\n", 8), "damaged pointer record"},
      {"bad frame time", WithEnd(header + "t 1 -0.5\n", 8), "damaged frame time record"},
      {"data after end", good + "k 9 left 1\n", "after the end line"},
  };
  for (const auto& c : cases) {
    ReplayFile file;
    std::string error;
    EXPECT_FALSE(ReplayFile::Parse(c.text, file, error)) << c.what;
    // The reason needs to be only a part of the message, which leaves the wording around it free.
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
  }
  ReplayFile file;
  std::string error;
  EXPECT_FALSE(ReplayFile::Load((folder.Path() / "missing.ddr").string(), file, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

TEST_F(ReplayTest, AWriterThatCannotOpenItsFileRecordsNothing) {
  ReplayWriter writer;
  // The parent folder does not exist, so the file cannot be created.
  EXPECT_FALSE(writer.Start((folder.Path() / "no-such-folder" / "run.ddr").string(), ReplayHeader()));
  EXPECT_FALSE(writer.recording());
  // Capturing without an open file must do nothing, so a caller need not check for it each frame.
  writer.CaptureFrame(1280, 720);
  EXPECT_FALSE(writer.Stop());
}

TEST(InputTest, KeyEventsListChangesOnlyAndAMutedBackendCannotReachInput) {
  Input::Reset();
  Input::BeginFrame();
  Input::ReportKey(Key::Left, true);
  Input::ReportKey(Key::Left, true);  // already held
  Input::ReportKey(Key::Up, false);   // never held
  ASSERT_EQ(Input::keyEvents().size(), 1u);
  EXPECT_EQ(Input::keyEvents()[0].key, Key::Left);
  // Muting stops the Report calls, which the backend uses; the Feed calls, which a replay uses,
  // still get through.
  Input::SetBackendMuted(true);
  // Clears the events of the frame before while Left stays held, so the checks below see only what
  // arrives after the muting.
  Input::BeginFrame();
  Input::ReportKey(Key::Left, false);
  Input::ReportPointer(PointerEvent::Type::Press, {1, 1});
  EXPECT_TRUE(Input::GetKey(Key::Left)) << "the backend's release is dropped";
  EXPECT_TRUE(Input::pointerEvents().empty());
  Input::FeedKey(Key::Left, false);
  EXPECT_TRUE(Input::GetKeyUp(Key::Left)) << "a replay's release goes through";
  Input::Reset();
  EXPECT_FALSE(Input::backendMuted());
}

TEST(InputTest, KeyNamesRoundTrip) {
  // Relies on the keys being numbered from 0 without gaps, with Count after the last one.
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    Key back;
    ASSERT_TRUE(KeyFromName(KeyName(static_cast<Key>(i)), back)) << i;
    EXPECT_EQ(static_cast<int>(back), i);
  }
  Key unused;
  EXPECT_FALSE(KeyFromName("Left", unused)) << "names are lower case";
}

}  // namespace
}  // namespace engine
