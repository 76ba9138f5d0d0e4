// The OpenAL Soft backend, each case in a child process of this binary with
// its own driver settings (OpenAL Soft reads them once per process): wave-file
// output proves a played sound reaches the mixer, the null driver exercises
// voices, and an unknown driver shows the silent fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "audio_test_support.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

using audio_testing::RunChildTest;
using audio_testing::TempFolder;

constexpr int kSkipExit = 77;  // the child found no OpenAL device for its driver

const char* Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Updates the audio system in real time until `done` or `limitSeconds` pass.
template <class Done>
bool WaitReal(double limitSeconds, Done done) {
  const auto start = std::chrono::steady_clock::now();
  auto last = start;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < limitSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const auto now = std::chrono::steady_clock::now();
    AudioSystem::Main().Update(std::chrono::duration<double>(now - last).count());
    last = now;
    if (done()) return true;
  }
  return false;
}

// ---- children (run only through the parents below) ----

TEST(AudioChild, DISABLED_PlayIntoWaveFile) {
  if (std::string(Env("DD_AUDIO_TEST_WAVE")).empty()) GTEST_SKIP() << "runs as a child of WaveOutput tests";
  AudioSystem::Main().Init(false);
  if (AudioSystem::Main().silent()) std::_Exit(kSkipExit);
  {
    Scene scene;
    auto clip = audio_testing::ToneClip("Sound/tone", 0.3f);
    auto* source = GameObject::Create(scene, "Speaker")->AddComponent<AudioSource>();
    source->clip = clip.get();
    const bool streamed = std::string(Env("DD_AUDIO_TEST_STREAMED")) == "1";
    if (const std::string folder = Env("DD_AUDIO_TEST_FROM_FILE"); !folder.empty()) {
      // Loaded from a file: OpenAL took its copy at load and the clip let go of its own.
      // A long one is streamed: 3 s at 44.1 kHz is more PCM than a clip holds whole.
      const int rate = streamed ? 44100 : 22050;
      ASSERT_TRUE(audio_testing::WriteSoundFile(std::filesystem::path(folder) / "Sound/tone.wav",
                                                audio_testing::Tone(streamed ? 3.0f : 0.3f, rate), rate, 1,
                                                SF_FORMAT_WAV | SF_FORMAT_PCM_16));
      AudioClips::AddSearchRoot(folder);
      AudioClip* loaded = AudioClips::Load("Sound/tone");
      ASSERT_NE(loaded, nullptr);
      EXPECT_FALSE(loaded->samplesHeld());
      EXPECT_EQ(loaded->streamed(), streamed);
      source->clip = loaded;
    }
    source->mute = std::string(Env("DD_AUDIO_TEST_MUTE")) == "1";
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    if (streamed) {
      // A small queue of pieces, not the clip's 258 KB.
      const size_t held = AudioSystem::Main().backend().BufferedSampleBytes();
      EXPECT_GT(held, 0u);
      EXPECT_LE(held, 64u * 1024u);
      WaitReal(1.0, [] { return false; });
      EXPECT_TRUE(source->isPlaying()) << "the stream stopped after its first pieces";
      EXPECT_NEAR(source->time(), 1.0f, 0.3f);
    }
    EXPECT_TRUE(WaitReal(streamed ? 6.0 : 3.0, [&] { return !source->isPlaying(); })) << "the sound never ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let the mixer write the tail
  }
  AudioSystem::Main().Shutdown();  // closing the device finishes the file
}

TEST(AudioChild, DISABLED_NullDriverVoices) {
  if (std::string(Env("DD_AUDIO_TEST_CHILD")).empty()) GTEST_SKIP() << "runs as a child of OpenAlBackend tests";
  AudioSystem::Main().Init(false);
  if (AudioSystem::Main().silent()) std::_Exit(kSkipExit);
  AudioBackend& backend = AudioSystem::Main().backend();
  EXPECT_EQ(backend.name(), "openal");
  {
    Scene scene;
    auto shortClip = audio_testing::ToneClip("Sound/short", 0.15f);
    auto stereoFloat = AudioClip::FromSamples("Sound/stereo", 2, 44100, audio_testing::Tone(0.2f, 44100, 2));
    auto* source = GameObject::Create(scene, "Speaker")->AddComponent<AudioSource>();

    // Ends by itself; the finished source is recycled.
    source->clip = shortClip.get();
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_TRUE(WaitReal(2.0, [&] { return !source->isPlaying(); }));
    EXPECT_EQ(backend.activeVoices(), 0u);

    // Loops past its length; settings reach the AL source; Stop.
    source->clip = stereoFloat.get();
    source->loop = true;
    source->volume = 0.5f;
    source->pitch = 1.25f;
    source->Play();
    WaitReal(0.4, [] { return false; });
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.2f + 1e-3f);
    VoiceSettings s;
    ASSERT_TRUE(backend.Settings(source->voice(), s));
    EXPECT_FLOAT_EQ(s.gain, 0.5f);
    EXPECT_FLOAT_EQ(s.pitch, 1.25f);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());

    // More one-shots than sources: the oldest are cut, none refused.
    for (int i = 0; i < 40; ++i) EXPECT_NE(AudioSystem::Main().PlayClip(*shortClip), 0u) << i;
    EXPECT_LE(backend.activeVoices(), 32u);
    // A clip going away while it plays stops its voices and frees its buffer.
    shortClip.reset();
    EXPECT_EQ(backend.activeVoices(), 0u);

    // Only looping sounds left: a new sound is dropped with one warning.
    LogCapture log;
    std::vector<VoiceId> loops;
    VoiceSettings looping;
    looping.loop = true;
    for (int i = 0; i < 32; ++i) loops.push_back(backend.Play(*stereoFloat, looping));
    EXPECT_EQ(std::count(loops.begin(), loops.end(), VoiceId{0}), 0);
    EXPECT_EQ(backend.Play(*stereoFloat, looping), 0u);
    EXPECT_EQ(backend.Play(*stereoFloat, looping), 0u);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    backend.StopAll();
  }
  AudioSystem::Main().Shutdown();
}

TEST(AudioChild, DISABLED_NoDeviceFallsBack) {
  if (std::string(Env("DD_AUDIO_TEST_CHILD")).empty()) GTEST_SKIP() << "runs as a child of OpenAlBackend tests";
  LogCapture log;
  AudioSystem::Main().Init(false);
  EXPECT_TRUE(AudioSystem::Main().silent());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("without sound"));
  Scene scene;
  auto clip = audio_testing::ToneClip("Sound/tone", 0.2f);
  auto* source = GameObject::Create(scene, "Speaker")->AddComponent<AudioSource>();
  source->clip = clip.get();
  source->Play();
  EXPECT_TRUE(source->isPlaying()) << "the game goes on with silent voices";
  AudioSystem::Main().Update(0.25);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
}

// ---- parents ----

struct WaveCase {
  const char* label;
  bool mute;
  bool fromFile = false;  // a clip loaded from a file, its own samples released
  bool streamed = false;  // a long file, played from the file piece by piece
};

class WaveOutput : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveOutput, PlayedSoundReachesTheFile) {
  TempFolder folder;
  const auto config = folder / "alsoft.ini";
  const auto wave = folder / "out.wav";
  std::ofstream(config) << "[general]\ndrivers=wave\n[wave]\nfile=" << wave.string() << "\n";
  const auto result = RunChildTest("AudioChild.DISABLED_PlayIntoWaveFile",
                                   {{"ALSOFT_CONF", config.string()},
                                    {"ALSOFT_DRIVERS", "wave"},
                                    {"DD_AUDIO_TEST_WAVE", wave.string()},
                                    {"DD_AUDIO_TEST_MUTE", GetParam().mute ? "1" : "0"},
                                    {"DD_AUDIO_TEST_FROM_FILE", GetParam().fromFile ? folder.Path().string() : ""},
                                    {"DD_AUDIO_TEST_STREAMED", GetParam().streamed ? "1" : "0"}},
                                   folder / "child.log");
  if (result.exitCode == kSkipExit) GTEST_SKIP() << "OpenAL Soft's wave-file output is not available here";
  ASSERT_EQ(result.exitCode, 0) << result.output;
  const auto written = audio_testing::ReadSoundFile(wave);
  ASSERT_TRUE(written.ok) << "no readable wave file at " << wave;
  ASSERT_GT(written.sampleRate, 0);
  const double seconds = static_cast<double>(written.samples.size()) / written.channels / written.sampleRate;
  EXPECT_GT(seconds, 0.25) << "the device ran for less than the sound";
  if (GetParam().streamed) {
    // Heard from start to end: the first and last loud frames are the clip's length apart.
    size_t first = written.samples.size(), last = 0;
    for (size_t i = 0; i < written.samples.size(); ++i) {
      if (std::abs(written.samples[i]) < 0.05f) continue;
      first = std::min(first, i);
      last = i;
    }
    ASSERT_LT(first, last);
    const double heard = static_cast<double>(last - first) / written.channels / written.sampleRate;
    EXPECT_NEAR(heard, 3.0, 0.05) << "the stream was cut or repeated";
  }
  if (GetParam().mute) {
    EXPECT_LT(written.Peak(), 1e-3f) << "a muted source was heard";
  } else {
    EXPECT_GT(written.Peak(), 0.1f) << "the played sound did not reach the output";
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, WaveOutput,
                         ::testing::Values(WaveCase{"Audible", false}, WaveCase{"Muted", true},
                                           WaveCase{"LoadedFromFile", false, true},
                                           WaveCase{"StreamedFromFile", false, true, true}),
                         [](const auto& param) { return std::string(param.param.label); });

struct ChildCase {
  const char* label;
  const char* child;
  const char* drivers;
};

class OpenAlBackend : public ::testing::TestWithParam<ChildCase> {};

TEST_P(OpenAlBackend, ChildPasses) {
  TempFolder folder;
  const auto config = folder / "alsoft.ini";
  std::ofstream(config) << "[general]\n";  // keeps a user's own settings out
  const auto result = RunChildTest(std::string("AudioChild.DISABLED_") + GetParam().child,
                                   {{"ALSOFT_CONF", config.string()},
                                    {"ALSOFT_DRIVERS", GetParam().drivers},
                                    {"DD_AUDIO_TEST_CHILD", "1"}},
                                   folder / "child.log");
  if (result.exitCode == kSkipExit) GTEST_SKIP() << "OpenAL Soft's '" << GetParam().drivers << "' driver is not available";
  EXPECT_EQ(result.exitCode, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Drivers, OpenAlBackend,
                         ::testing::Values(ChildCase{"NullDriver", "NullDriverVoices", "null"},
                                           ChildCase{"NoDevice", "NoDeviceFallsBack", "no_such_driver"}),
                         [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace engine
