// AudioSource over the silent backend: playing for the clip's length in
// unscaled time, looping, stopping, pausing, one-shots, the settings that reach
// the backend (volume, pitch, mute, channel volumes) and activity callbacks.
#include <gtest/gtest.h>

#include "audio_test_support.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {
namespace {

// The 0.5 s test clip lasts exactly 30 of these frames, the basis of the frame counts below.
constexpr double kFrame = 1.0 / 60.0;

// One source with a half-second clip on the silent backend. The audio system and the clock are
// shared by the whole process, so SetUp puts volumes, mute and time back to known values instead
// of relying on the previous test. The fixture owns the clip; the source merely refers to it.
class SilentAudio : public ::testing::Test {
 protected:
  void SetUp() override {
    AudioSystem::Main().Init(true);
    AudioSystem::Main().SetMasterVolume(1);
    AudioSystem::Main().SetMusicVolume(1);
    AudioSystem::Main().SetSfxVolume(1);
    AudioSystem::Main().SetMuted(false);
    Time::Reset();
    clip = audio_testing::ToneClip("Sound/tone", 0.5f);
    object = GameObject::Create(scene, "Speaker");
    source = object->AddComponent<AudioSource>();
    source->clip = clip.get();
  }
  void TearDown() override {
    // The scene is emptied first, so that sources disappear while the audio system they play
    // through is still running.
    scene.Clear();
    AudioSystem::Main().Shutdown();
    Time::Reset();
  }
  // Frames of the loop: the audio system's update at a fixed frame time.
  static void Frames(int count, double seconds = kFrame) {
    // Passes the frame time in directly, so the Time clock plays no part in tests that advance
    // this way.
    for (int i = 0; i < count; ++i) AudioSystem::Main().Update(seconds);
  }
  // Reads what the backend was told, after all volumes are combined, rather than the source's own
  // fields. Fails the test if the source has no voice.
  VoiceSettings MainVoice() const {
    VoiceSettings s;
    EXPECT_TRUE(AudioSystem::Main().backend().Settings(source->voice(), s));
    return s;
  }

  Scene scene;
  std::unique_ptr<AudioClip> clip;
  GameObject* object = nullptr;
  AudioSource* source = nullptr;
};

TEST_F(SilentAudio, InitHeadlessPicksTheSilentBackend) {
  EXPECT_TRUE(AudioSystem::Main().initialized());
  EXPECT_TRUE(AudioSystem::Main().silent());
  EXPECT_EQ(AudioSystem::Main().backend().name(), "null");
}

struct LengthCase {
  const char* label;
  float pitch;
  int framesPlaying;  // isPlaying still true after this many frames of 1/60 s
};

class SilentPlayLength : public SilentAudio, public ::testing::WithParamInterface<LengthCase> {};

// Pins the end to a single frame: at pitch 1 the sound still plays after 29 frames and has ended
// after the 30th. Thirty additions of 1/60 may land a hair beside 0.5, so the backend has to
// tolerate such rounding.
TEST_P(SilentPlayLength, PlaysForTheClipLengthOverPitch) {
  const LengthCase& c = GetParam();
  source->pitch = c.pitch;
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Frames(c.framesPlaying - 1);
  EXPECT_TRUE(source->isPlaying()) << "ended early";
  Frames(1);
  EXPECT_FALSE(source->isPlaying()) << "still playing after the clip's length";
}

// A 0.5 s clip: 30 frames at pitch 1, 15 at pitch 2, 60 at pitch 0.5.
INSTANTIATE_TEST_SUITE_P(Pitches, SilentPlayLength,
                         ::testing::Values(LengthCase{"Normal", 1.0f, 30}, LengthCase{"Double", 2.0f, 15},
                                           LengthCase{"Half", 0.5f, 60}),
                         [](const auto& param) { return std::string(param.param.label); });

// Update without an argument takes its step from the clock, so BeginFrame has to come before it in
// each frame. At time scale 0 the scaled time stands still, and only unscaled time can end the
// sound on the 30th frame.
TEST_F(SilentAudio, RunsOnUnscaledTimeFromTheClock) {
  Time::SetTimeScale(0);  // game paused: sounds still end
  source->Play();
  for (int i = 0; i < 29; ++i) {
    Time::BeginFrame(kFrame);
    AudioSystem::Main().Update();
  }
  EXPECT_TRUE(source->isPlaying());
  Time::BeginFrame(kFrame);
  AudioSystem::Main().Update();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentAudio, LoopKeepsPlayingAndTimeWraps) {
  source->loop = true;
  source->Play();
  Frames(100);  // 1.67 s of a 0.5 s clip
  EXPECT_TRUE(source->isPlaying());
  // 100 frames are 1.667 s, which is three whole rounds of 0.5 s and 0.167 s into the fourth.
  EXPECT_NEAR(source->time(), std::fmod(100 * kFrame, 0.5), 1e-4);
  source->loop = false;  // written directly: reaches the voice at the next update
  // About 20 frames of the current round are left, so 30 are enough to reach the end once looping
  // is off.
  Frames(30);
  EXPECT_FALSE(source->isPlaying());
}

// Stop drops the voice and resets the time without waiting for an update. Play on a source that is
// already playing replaces its voice; a second one beside it would make the sound double.
TEST_F(SilentAudio, StopEndsAtOnceAndPlayRestarts) {
  source->Play();
  Frames(10);
  EXPECT_GT(source->time(), 0.1f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_EQ(AudioSystem::Main().backend().activeVoices(), 0u);
  source->Play();
  Frames(10);
  source->Play();  // again while playing: from the start, one voice
  EXPECT_EQ(source->time(), 0.0f);
  EXPECT_EQ(AudioSystem::Main().backend().activeVoices(), 1u);
}

// 12 frames before the pause and 18 after make up the clip's 30. The 120 frames between would have
// ended it four times over if paused time counted. A paused source reports that it is not playing.
TEST_F(SilentAudio, PauseFreezesTimeUntilUnPause) {
  source->Play();
  Frames(12);
  const float at = source->time();
  source->Pause();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(source->isPaused());
  Frames(120);
  EXPECT_FLOAT_EQ(source->time(), at);
  source->UnPause();
  EXPECT_TRUE(source->isPlaying());
  Frames(18);
  EXPECT_FALSE(source->isPlaying());
}

// Settings reach a running voice in two ways: a setter passes them on at once, while a field
// written directly waits for the next update, which is why Frames(1) follows each direct write.
TEST_F(SilentAudio, VolumePitchAndMuteReachTheVoice) {
  source->volume = 0.4f;
  source->pitch = 1.5f;
  source->loop = true;
  source->Play();
  EXPECT_FLOAT_EQ(MainVoice().gain, 0.4f);
  EXPECT_FLOAT_EQ(MainVoice().pitch, 1.5f);
  EXPECT_TRUE(MainVoice().loop);

  source->SetVolume(0.8f);  // setter: at once
  EXPECT_FLOAT_EQ(MainVoice().gain, 0.8f);
  source->pitch = 0.75f;    // field: at the next update
  Frames(1);
  EXPECT_FLOAT_EQ(MainVoice().pitch, 0.75f);
  source->SetMute(true);
  EXPECT_FLOAT_EQ(MainVoice().gain, 0.0f);
  EXPECT_TRUE(source->isPlaying()) << "a muted source keeps playing";
  source->SetMute(false);
  source->volume = 3.0f;  // out of range: clamped
  Frames(1);
  EXPECT_FLOAT_EQ(MainVoice().gain, 1.0f);
  source->SetPitch(-2.0f);  // no reverse play: the smallest pitch
  EXPECT_GT(MainVoice().pitch, 0.0f);
}

TEST_F(SilentAudio, ChannelVolumesAndMasterMute) {
  source->channel = AudioChannel::Music;
  source->volume = 0.5f;
  source->loop = true;
  source->Play();
  AudioSystem& audio = AudioSystem::Main();
  audio.SetMusicVolume(0.5f);
  EXPECT_FLOAT_EQ(MainVoice().gain, 0.25f);
  audio.SetSfxVolume(0.1f);  // not this source's channel
  EXPECT_FLOAT_EQ(MainVoice().gain, 0.25f);
  audio.SetMasterVolume(0.5f);
  EXPECT_FLOAT_EQ(MainVoice().gain, 0.125f);
  audio.SetMuted(true);
  EXPECT_FLOAT_EQ(MainVoice().gain, 0.0f);
  EXPECT_FLOAT_EQ(audio.ChannelGain(AudioChannel::Sfx), 0.0f);
  audio.SetMuted(false);
  EXPECT_FLOAT_EQ(MainVoice().gain, 0.125f);
  audio.SetMusicVolume(7.0f);
  EXPECT_FLOAT_EQ(audio.musicVolume(), 1.0f);
}

// Each one-shot gets a voice of its own beside the main one, so two calls give two voices, and
// isPlaying is true although Play was not called. The 0.1 s clip ends after 6 frames.
TEST_F(SilentAudio, OneShotsOverlapAndCountAsPlaying) {
  auto shortClip = audio_testing::ToneClip("Sound/blip", 0.1f);
  source->PlayOneShot(shortClip.get(), 0.5f);
  source->PlayOneShot(shortClip.get(), 0.5f);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(AudioSystem::Main().backend().activeVoices(), 2u);
  Frames(6);
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(AudioSystem::Main().backend().activeVoices(), 0u);

  source->Play();
  source->PlayOneShot(shortClip.get());
  source->Stop();  // stops the one-shot too
  EXPECT_EQ(AudioSystem::Main().backend().activeVoices(), 0u);
}

// PlayClip needs no AudioSource; the caller keeps just the voice id. A later change of the effects
// volume still reaches the running voice: 0.5 x 0.5 = 0.25.
TEST_F(SilentAudio, LooseClipsFollowTheSfxVolume) {
  AudioSystem& audio = AudioSystem::Main();
  const VoiceId id = audio.PlayClip(*clip, 0.5f);
  VoiceSettings s;
  ASSERT_TRUE(audio.backend().Settings(id, s));
  EXPECT_FLOAT_EQ(s.gain, 0.5f);
  audio.SetSfxVolume(0.5f);
  ASSERT_TRUE(audio.backend().Settings(id, s));
  EXPECT_FLOAT_EQ(s.gain, 0.25f);
  Frames(30);
  EXPECT_EQ(audio.backend().State(id), VoiceState::Stopped);
}

TEST_F(SilentAudio, PlayOnAwakeFollowsActivity) {
  GameObject* speaker = GameObject::Create(scene, "Music");
  scene.BeginConstruction();  // as a template does: fields first, then Awake/OnEnable
  auto* music = speaker->AddComponent<AudioSource>();
  music->clip = clip.get();
  music->loop = true;
  // Awake and OnEnable are held back until here, by which time the clip and loop are set; this
  // call is what starts the music.
  scene.EndConstruction();
  EXPECT_TRUE(music->isPlaying());
  speaker->SetActive(false);
  EXPECT_FALSE(music->isPlaying());
  speaker->SetActive(true);
  // Switching the object off stopped the sound, and switching it on starts it again without a call
  // to Play.
  EXPECT_TRUE(music->isPlaying());

  GameObject* quiet = GameObject::Create(scene, "Quiet");
  scene.BeginConstruction();
  auto* idle = quiet->AddComponent<AudioSource>();
  idle->clip = clip.get();
  idle->playOnAwake = false;
  scene.EndConstruction();
  EXPECT_FALSE(idle->isPlaying());
}

// The warnings add up: two Play calls without a clip give one, the null one-shot gives the second.
// The last part restores a valid clip, so being disabled is the only reason left not to play.
TEST_F(SilentAudio, MisuseWarnsAndDoesNothing) {
  LogCapture log;
  source->clip = nullptr;
  source->Play();
  source->Play();
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "a missing clip warns once per source";
  source->PlayOneShot(nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  source->clip = clip.get();
  source->SetEnabled(false);
  source->Play();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Contains("disabled"));
}

TEST_F(SilentAudio, DestroyedClipStopsItsVoices) {
  source->loop = true;
  source->Play();
  source->PlayOneShot(clip.get());
  // Both the looping voice and the one-shot use this clip. They must stop during its destruction,
  // not at the next update, so the checks come before any frame is run.
  clip.reset();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(AudioSystem::Main().backend().activeVoices(), 0u);
  Frames(1);
  source->Play();  // the Ref reads empty now: warns, no crash
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentAudio, DestroyedSourceStopsAndReinitForgetsVoices) {
  source->loop = true;
  source->Play();
  scene.Destroy(object);
  // The voice count is read after the end of the frame in which the destruction was requested.
  // From here on, object and source must not be used, hence the new game object below.
  scene.EndFrame();
  EXPECT_EQ(AudioSystem::Main().backend().activeVoices(), 0u);

  GameObject* other = GameObject::Create(scene, "Other");
  auto* second = other->AddComponent<AudioSource>();
  second->clip = clip.get();
  second->loop = true;
  second->Play();
  // The second source still holds a voice id from the old backend. That id must read as not
  // playing, and the next Play must obtain a fresh voice.
  AudioSystem::Main().Init(true);  // a new backend: old voices are gone, not confused with new ones
  EXPECT_FALSE(second->isPlaying());
  second->Play();
  EXPECT_TRUE(second->isPlaying());
}

}  // namespace
}  // namespace engine
