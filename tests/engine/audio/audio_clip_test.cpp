// AudioClip decoding and AudioClips loading: formats, lengths, search roots,
// the cache, and the one-line failures for missing or broken files.
#include <gtest/gtest.h>

#include <fstream>

#include "audio_test_support.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"

namespace engine {
namespace {

using audio_testing::TempFolder;
using audio_testing::Tone;
using audio_testing::WriteSoundFile;

// One file to write and what decoding should make of it. fileFormat is libsndfile's container and
// sample type combined; expected is the format held in memory, which can differ: 24-bit PCM is
// narrowed to Int16, while float files stay Float32.
struct DecodeCase {
  const char* label;
  int channels;
  int sampleRate;
  float seconds;
  int fileFormat;
  SampleFormat expected;
};

class ClipDecode : public ::testing::TestWithParam<DecodeCase> {};

// A round trip: a generated tone is written to disk, decoded again and compared with the
// parameters it was made from.
TEST_P(ClipDecode, KeepsLayoutLengthAndRate) {
  const DecodeCase& c = GetParam();
  TempFolder folder;
  const auto path = folder / "clip.wav";
  ASSERT_TRUE(WriteSoundFile(path, Tone(c.seconds, c.sampleRate, c.channels), c.sampleRate, c.channels, c.fileFormat));

  auto clip = AudioClip::Decode(path.string(), "Sound/test");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "Sound/test");
  EXPECT_EQ(clip->channels(), c.channels);
  EXPECT_EQ(clip->sampleRate(), c.sampleRate);
  EXPECT_EQ(clip->format(), c.expected);
  // One frame of slack, since a length need not be a whole number of frames: 0.25 s at 22050 Hz is
  // 5512.5 frames.
  EXPECT_NEAR(clip->length(), c.seconds, 1.0f / c.sampleRate);
  EXPECT_NEAR(clip->Peak(), 0.5f, 0.01f);
  // A frame holds one sample per channel, so the vector is frames times channels long. Stereo16
  // has 1.5 x 44100 = 66150 frames and 132300 samples. The vector that matches the decoded format
  // is the one measured.
  const size_t count = clip->frames() * static_cast<size_t>(c.channels);
  EXPECT_EQ(c.expected == SampleFormat::Int16 ? clip->samples16().size() : clip->samplesFloat().size(), count);
}

// The labels become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, ClipDecode,
    ::testing::Values(DecodeCase{"Mono16", 1, 22050, 0.25f, SF_FORMAT_WAV | SF_FORMAT_PCM_16, SampleFormat::Int16},
                      DecodeCase{"Stereo16", 2, 44100, 1.5f, SF_FORMAT_WAV | SF_FORMAT_PCM_16, SampleFormat::Int16},
                      DecodeCase{"Mono24", 1, 48000, 0.1f, SF_FORMAT_WAV | SF_FORMAT_PCM_24, SampleFormat::Int16},
                      DecodeCase{"MonoFloat", 1, 48000, 0.5f, SF_FORMAT_WAV | SF_FORMAT_FLOAT, SampleFormat::Float32},
                      DecodeCase{"StereoFloat", 2, 8000, 2.0f, SF_FORMAT_WAV | SF_FORMAT_FLOAT,
                                 SampleFormat::Float32}),
    [](const ::testing::TestParamInfo<DecodeCase>& param) { return std::string(param.param.label); });

// Each call breaks one rule. The 30 samples divide evenly by 3, so the first case fails for its
// channel count alone, while 3 samples in stereo make one and a half frames. Every refusal logs
// exactly one error, hence four.
TEST(AudioClip, RejectsImpossibleLayouts) {
  LogCapture log;
  EXPECT_EQ(AudioClip::FromSamples("a", 3, 44100, std::vector<int16_t>(30)), nullptr);  // 3 channels
  EXPECT_EQ(AudioClip::FromSamples("b", 2, 44100, std::vector<int16_t>(3)), nullptr);   // half a frame
  EXPECT_EQ(AudioClip::FromSamples("c", 1, 0, std::vector<float>(10)), nullptr);        // no rate
  EXPECT_EQ(AudioClip::FromSamples("d", 1, 44100, std::vector<float>()), nullptr);      // empty
  EXPECT_EQ(log.Count(LogLevel::Error), 4u);
}

// The file itself is well formed and libsndfile can write it; the refusal is about the channel
// count, and it must yield null with a single error line.
TEST(AudioClip, ThreeChannelFileIsRefused) {
  TempFolder folder;
  const auto path = folder / "surround.wav";
  ASSERT_TRUE(WriteSoundFile(path, Tone(0.1f, 8000, 3), 8000, 3, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  LogCapture log;
  EXPECT_EQ(AudioClip::Decode(path.string(), "surround"), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

// The clip cache and the search roots are static and shared by the whole test process, so both are
// emptied before and after each test. The folders are members and outlive TearDown, which means no
// root is still listed when they go.
class ClipLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioClips::Clear();
    AudioClips::ClearSearchRoots();
  }
  void TearDown() override {
    AudioClips::Clear();
    AudioClips::ClearSearchRoots();
  }
  // Returns void because the ASSERT macros need that. A failed write ends this helper but not the
  // calling test, which then fails at its own load check.
  static void WriteClip(const std::filesystem::path& path, float seconds, int format = SF_FORMAT_WAV | SF_FORMAT_PCM_16) {
    ASSERT_TRUE(WriteSoundFile(path, Tone(seconds, 22050), 22050, 1, format));
  }
  TempFolder assets;
  TempFolder generated;
};

TEST_F(ClipLoading, FindsWavByResourcePathAndCaches) {
  WriteClip(assets / "Sound/Cat.wav", 0.4f);
  AudioClips::AddSearchRoot(assets.Path().string());
  AudioClip* clip = AudioClips::Load("Sound/Cat");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->name(), "Sound/Cat");
  EXPECT_NEAR(clip->length(), 0.4f, 1e-3f);
  // The same pointer, not merely an equal clip: the second load comes from the cache, which still
  // counts one entry.
  EXPECT_EQ(AudioClips::Load("Sound/Cat"), clip);
  EXPECT_EQ(AudioClips::CachedCount(), 1u);
}

TEST_F(ClipLoading, FallsBackToOgg) {
  // Whether Vorbis can be written depends on how libsndfile was built, so the test asks first and
  // skips if it cannot. The check needs a channel count as well as the format, since zero channels
  // are refused.
  SF_INFO probe{};
  probe.samplerate = 22050;
  probe.channels = 1;
  probe.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  if (!sf_format_check(&probe)) GTEST_SKIP() << "this libsndfile cannot write Ogg Vorbis";
  WriteClip(assets / "Sound/Ghost.ogg", 0.5f, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  AudioClips::AddSearchRoot(assets.Path().string());
  AudioClip* clip = AudioClips::Load("Sound/Ghost");
  ASSERT_NE(clip, nullptr);
  // Vorbis decodes to float, unlike the 16-bit WAV files. It is lossy, so length and peak are
  // checked more loosely here.
  EXPECT_EQ(clip->format(), SampleFormat::Float32);
  EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
  EXPECT_GT(clip->Peak(), 0.3f);
}

// The two click files differ only in length, so 0.1 s rather than 0.2 s proves that the first root
// won. music_main exists in the second root alone and shows that a miss in the first does not end
// the search.
TEST_F(ClipLoading, EarlierRootWinsAndLaterRootsAreSearched) {
  WriteClip(assets / "Sound/click.wav", 0.1f);
  WriteClip(generated / "Sound/click.wav", 0.2f);
  WriteClip(generated / "Sound/music_main.wav", 0.3f);
  AudioClips::AddSearchRoot(assets.Path().string());
  AudioClips::AddSearchRoot(generated.Path().string());
  AudioClips::AddSearchRoot(assets.Path().string());  // ignored: already listed
  EXPECT_EQ(AudioClips::SearchRoots().size(), 2u);
  ASSERT_NE(AudioClips::Load("Sound/click"), nullptr);
  EXPECT_NEAR(AudioClips::Load("Sound/click")->length(), 0.1f, 1e-3f);
  ASSERT_NE(AudioClips::Load("Sound/music_main"), nullptr);
  EXPECT_NEAR(AudioClips::Load("Sound/music_main")->length(), 0.3f, 1e-3f);
}

// A path that already carries its extension must be used as it stands, both below a root and as an
// absolute path.
TEST_F(ClipLoading, ExplicitExtensionAndAbsolutePath) {
  WriteClip(assets / "Sound/step.wav", 0.15f);
  AudioClips::AddSearchRoot(assets.Path().string());
  EXPECT_NE(AudioClips::Load("Sound/step.wav"), nullptr);
  EXPECT_NE(AudioClips::Load((assets / "Sound/step.wav").string()), nullptr);
}

// The failure is remembered: the second load returns null again but adds no line, so a sound
// requested every frame cannot fill the log. The one line names the clip and the folder searched.
TEST_F(ClipLoading, MissingClipLogsOnceAndIsNull) {
  AudioClips::AddSearchRoot(assets.Path().string());
  LogCapture log;
  EXPECT_EQ(AudioClips::Load("Sound/Nope"), nullptr);
  EXPECT_EQ(AudioClips::Load("Sound/Nope"), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
  EXPECT_TRUE(log.Contains("Sound/Nope"));
  EXPECT_TRUE(log.Contains(assets.Path().string()));
}

// Here the file is found but cannot be decoded, although it begins like a WAV. It follows the same
// rule as a missing one: null each time, one line in total.
TEST_F(ClipLoading, BrokenFileLogsOnceAndIsNull) {
  std::filesystem::create_directories(assets / "Sound");
  std::ofstream(assets / "Sound/broken.wav") << "RIFF this is not a wave file at all";
  AudioClips::AddSearchRoot(assets.Path().string());
  LogCapture log;
  EXPECT_EQ(AudioClips::Load("Sound/broken"), nullptr);
  EXPECT_EQ(AudioClips::Load("Sound/broken"), nullptr);
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("broken"));
}

// A remembered failure must not outlast a change of the search roots. Adding a root has to make
// the loader try again, or the clip would stay missing for the rest of the run.
TEST_F(ClipLoading, RootAddedLaterFindsWhatWasMissing) {
  AudioClips::AddSearchRoot(assets.Path().string());
  LogCapture log;
  EXPECT_EQ(AudioClips::Load("Sound/pickup"), nullptr);
  WriteClip(generated / "Sound/pickup.wav", 0.2f);
  AudioClips::AddSearchRoot(generated.Path().string());
  EXPECT_NE(AudioClips::Load("Sound/pickup"), nullptr);
}

TEST_F(ClipLoading, AddReplacesAndClearForgets) {
  AudioClip* first = AudioClips::Add("Sound/made", audio_testing::ToneClip("Sound/made", 0.1f));
  EXPECT_EQ(AudioClips::Load("Sound/made"), first);
  // The id is taken while the first clip is alive. The second Add destroys that clip, so from then
  // on the pointer dangles and only the id can be used to ask about it.
  const ObjectId firstId = first->id();
  AudioClip* second = AudioClips::Add("Sound/made", audio_testing::ToneClip("Sound/made", 0.2f));
  EXPECT_EQ(AudioClips::Load("Sound/made"), second);
  EXPECT_FALSE(Object::Exists(firstId));
  AudioClips::Clear();
  EXPECT_EQ(AudioClips::CachedCount(), 0u);
}

// The silent backend needs only a clip's length, so a clip loaded from a file
// keeps no PCM; whatever asks for the samples later gets them read back from
// the file. A clip made in code has no file and keeps its own.
TEST_F(ClipLoading, LoadedClipLetsGoOfItsSamplesAndReadsThemBackWhenAsked) {
  WriteClip(assets / "Sound/Cat.wav", 0.4f);
  AudioClips::AddSearchRoot(assets.Path().string());
  AudioClip* clip = AudioClips::Load("Sound/Cat");
  ASSERT_NE(clip, nullptr);
  // Has to come before any question about the samples, because asking for them reads them back and
  // makes this true.
  EXPECT_FALSE(clip->samplesHeld());
  EXPECT_NEAR(clip->length(), 0.4f, 1e-3f);

  // It still plays its whole length.
  const VoiceId voice = AudioSystem::Main().PlayClip(*clip);
  ASSERT_NE(voice, 0u);
  // Of the 0.4 s, 0.3 s have passed here, so the voice still plays; the next 0.2 s bring it to 0.5
  // s, past the end. The stored length is enough for this.
  AudioSystem::Main().Update(0.3);
  EXPECT_EQ(AudioSystem::Main().backend().State(voice), VoiceState::Playing);
  AudioSystem::Main().Update(0.2);
  EXPECT_EQ(AudioSystem::Main().backend().State(voice), VoiceState::Stopped);

  // An independent decode of the same file is the yardstick: the samples read back must match it
  // exactly, and the call to samples16 leaves them held.
  const auto fresh = AudioClip::Decode((assets / "Sound/Cat.wav").string(), "fresh");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(clip->samples16(), fresh->samples16());
  EXPECT_TRUE(clip->samplesHeld());
  EXPECT_NEAR(clip->Peak(), fresh->Peak(), 1e-6f);

  // Gone from disk: one error line, no samples, the length it had.
  ASSERT_TRUE(clip->ReleaseSamples());
  // The file goes after the samples were released; in the other order the clip would still answer
  // from memory. The length survives because it does not depend on the samples.
  std::filesystem::remove(assets / "Sound/Cat.wav");
  LogCapture log;
  EXPECT_TRUE(clip->samples16().empty());
  EXPECT_EQ(log.Count(LogLevel::Error), 1u);
  EXPECT_NEAR(clip->length(), 0.4f, 1e-3f);

  auto made = audio_testing::ToneClip("Sound/made", 0.1f);
  // With no file to read back from, releasing would lose the sound for good, so the call answers
  // false and keeps everything. The tone has one channel, which is why samples and frames are
  // equal in number.
  EXPECT_FALSE(made->ReleaseSamples());
  EXPECT_TRUE(made->samplesHeld());
  EXPECT_EQ(made->samplesFloat().size(), made->frames());
}

}  // namespace
}  // namespace engine
