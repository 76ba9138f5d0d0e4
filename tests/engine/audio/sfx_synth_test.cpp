// The sound synthesiser (tools/sfx): every sound it writes decodes back as a
// non-silent clip of a sensible length, the output is the same on every run,
// and bad requests fail loudly.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "audio_test_support.h"
#include "engine/audio/audio_clips.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using audio_testing::RunProcess;
using audio_testing::TempFolder;

#ifdef DD_SFX_SYNTH_EXE
// Runs the synthesiser as a child process and judges it by its exit code, its printed output and
// the files it leaves. The tests that inspect sounds first have Synth write into the out folder,
// then add that folder as a search root and load clips by the same paths the tool uses. AudioClips
// is shared by the whole process, so the fixture clears it around each test. Without a configured
// executable kSynth is null and the tests are skipped.
constexpr const char* kSynth = DD_SFX_SYNTH_EXE;
#else
constexpr const char* kSynth = nullptr;
#endif

class SfxSynth : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here also keeps the test body from running, so Synth never builds a string from a
    // null kSynth.
    if (!kSynth) GTEST_SKIP() << "sfx_synth is not part of this build (tools/sfx is not added to CMake)";
    AudioClips::Clear();
    AudioClips::ClearSearchRoots();
  }
  void TearDown() override {
    AudioClips::Clear();
    AudioClips::ClearSearchRoots();
  }
  audio_testing::ProcessResult Synth(std::vector<std::string> args) {
    args.insert(args.begin(), kSynth);
    // The log name is reused, but RunProcess truncates the file, so each result holds only its own
    // call's output.
    return RunProcess(args, {}, scratch / "synth.log");
  }
  std::vector<std::string> ListedPaths() {
    const auto result = Synth({"--list"});
    // A fatal ASSERT cannot be used in a function that returns a value, so a failure is recorded
    // and parsing goes on.
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::vector<std::string> paths;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) paths.push_back(line);
    }
    return paths;
  }
  static std::string Bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A file that cannot be opened gives an empty string, not an error.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  TempFolder scratch;
  TempFolder out;
};

TEST_F(SfxSynth, WritesEveryListedSoundAsAudibleWav) {
  const auto paths = ListedPaths();
  for (const char* needed : {"Sound/click", "Sound/step", "Sound/pickup", "Sound/water", "Sound/music_main"}) {
    EXPECT_NE(std::find(paths.begin(), paths.end(), needed), paths.end()) << needed << " is not generated";
  }
  const auto result = Synth({out.Path().string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
  AudioClips::AddSearchRoot(out.Path().string());
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    AudioClip* clip = AudioClips::Load(path);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 0.01f);
    EXPECT_LT(clip->length(), 20.0f);
    EXPECT_GT(clip->Peak(), 0.3f) << "silent or nearly";
    EXPECT_LE(clip->Peak(), 1.0f);
  }
}

TEST_F(SfxSynth, MusicIsALoopOfEightToSixteenSeconds) {
  ASSERT_EQ(Synth({out.Path().string(), "Sound/music_main"}).exitCode, 0);
  AudioClips::AddSearchRoot(out.Path().string());
  AudioClip* music = AudioClips::Load("Sound/music_main");
  ASSERT_NE(music, nullptr);
  EXPECT_GE(music->length(), 8.0f);
  EXPECT_LE(music->length(), 16.0f);
  // Tails wrap round, so the loop point is no bigger a jump than any step inside the clip.
  const auto& s = music->samples16();
  ASSERT_GT(s.size(), 2u);
  int largestStep = 0;
  // The 16-bit samples are promoted to int before subtracting, so even a full swing of 65535 does
  // not overflow. For samples 0, 300, 100 the largest step is 300, and the jump from last to first
  // is 100, which passes.
  for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(std::abs(s.front() - s.back()), largestStep);
  EXPECT_FALSE(std::filesystem::exists(out / "Sound/click.wav")) << "only the named sound is written";
}

TEST_F(SfxSynth, OutputIsTheSameOnEveryRun) {
  TempFolder again;
  ASSERT_EQ(Synth({out.Path().string()}).exitCode, 0);
  ASSERT_EQ(Synth({again.Path().string()}).exitCode, 0);
  for (const std::string& path : ListedPaths()) {
    const std::string a = Bytes(out / (path + ".wav"));
    // Needed because two missing files would both read as empty and compare equal.
    EXPECT_FALSE(a.empty()) << path;
    EXPECT_EQ(a, Bytes(again / (path + ".wav"))) << path << " differs between runs";
  }
}

TEST_F(SfxSynth, BadRequestsFail) {
  const auto unknown = Synth({out.Path().string(), "Sound/NoSuchThing"});
  // The exact code matters: a child that never started reports -1 and must not pass for a refusal.
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.output.find("Sound/NoSuchThing"), std::string::npos);
  EXPECT_EQ(Synth({}).exitCode, 2) << "no output folder";
}

}  // namespace
}  // namespace engine
