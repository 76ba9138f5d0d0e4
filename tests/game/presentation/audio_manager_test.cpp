// AudioManager: the source pool and its bound, the profile's switches, and
// the music pitch glide.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/time.h"
#include "engine/prefs/preference_store.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/data/player_data.h"
#include "game/presentation/audio_manager.h"
#include "support/temp_folder.h"

namespace {

using namespace engine;
using namespace dapple;

// Plays generated beeps through the audio manager and watches its pool of sources, its volumes and
// the pitch of its music source. Sound and music switches live in the player's profile, which each
// test opens in a temporary folder and empties. Time moves in two ways: the frame loop drives the
// manager's own per-frame work, while one test updates the audio system directly to let sounds run
// out.
std::unique_ptr<AudioClip> Beep(float seconds) {
  const int rate = 8000;
  return AudioClip::FromSamples("beep", 1, rate, std::vector<float>(static_cast<size_t>(seconds * rate), 0.25f));
}

class AudioManagerTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    AudioSystem::Main().Init(true);
    PreferenceStore::Main().Open(profile.Path());
    PreferenceStore::Main().DeleteAll();
  }
  void TearDown() override {
    scene.Clear();
    AudioSystem::Main().Shutdown();
  }
  AudioManager* MakeManager() { return GameObject::Create(scene, "Audio")->AddComponent<AudioManager>(); }
  static size_t Playing(const AudioManager& m) {
    size_t n = 0;
    // An empty slot counts as not playing, and each playing source adds 1.
    for (const auto& s : m.srcPool) n += s && s->isPlaying();
    return n;
  }

  dd_testing::TempFolder profile{"dd-audio-manager"};
  Scene scene;
  FrameLoop loop{scene};
  // At 2 s the clip outlasts the steps in these tests, so no source falls idle by itself while a
  // burst is being counted.
  std::unique_ptr<AudioClip> clip = Beep(2.0f);
};

TEST_F(AudioManagerTest, StartsWithTwentySourcesAndVolumesFromTheProfile) {
  struct Row {
    int sound, music;
  };
  // The switches are set before the manager is made, and the scene is cleared after each row, so
  // each manager starts afresh from its own settings.
  for (const Row r : {Row{1, 1}, Row{0, 1}, Row{1, 0}}) {
    PlayerData::Inst()->soundConfig.set(r.sound);
    PlayerData::Inst()->musicConfig.set(r.music);
    AudioManager* m = MakeManager();
    EXPECT_EQ(m->srcPool.size(), 20u);
    EXPECT_EQ(m->soundVolume(), static_cast<float>(r.sound));
    EXPECT_EQ(m->musicVolume(), static_cast<float>(r.music));
    scene.Clear();
  }
}

TEST_F(AudioManagerTest, ABurstGrowsThePoolUpToItsBoundThenTakesTheOldestSource) {
  AudioManager* m = MakeManager();
  // Twenty sources exist already, so the 21st sound is the first that needs a new one.
  for (int i = 0; i < 21; ++i) m->Play(clip.get());
  EXPECT_EQ(m->srcPool.size(), 21u);
  EXPECT_EQ(Playing(*m), 21u);
  AudioSource* first = m->srcPool[0].Get();
  for (int i = 0; i < AudioManager::kMaxSources - 21; ++i) m->Play(clip.get());
  EXPECT_EQ(m->srcPool.size(), static_cast<size_t>(AudioManager::kMaxSources));
  // The source object stays the same when it is taken over, so a changed voice id is what shows
  // that it was restarted.
  const VoiceId before = first->voice();
  m->Play(clip.get(), 1.5f);
  EXPECT_EQ(m->srcPool.size(), static_cast<size_t>(AudioManager::kMaxSources)) << "bounded";
  EXPECT_NE(first->voice(), before) << "the source started longest ago plays the new sound";
  EXPECT_FLOAT_EQ(first->pitch, 1.5f);
}

TEST_F(AudioManagerTest, IdleSourcesAreReusedOnceTheirSoundsEnd) {
  AudioManager* m = MakeManager();
  auto shortClip = Beep(0.05f);
  for (int i = 0; i < 21; ++i) m->Play(shortClip.get());
  // Twelve updates of 1/60 s make 0.2 s, well past the 0.05 s clip, so all 21 sources are idle and
  // the next sound must not add a 22nd.
  for (int i = 0; i < 12; ++i) {
    AudioSystem::Main().Update(kFrame);
  }
  m->Play(shortClip.get());
  EXPECT_EQ(m->srcPool.size(), 21u);
}

TEST_F(AudioManagerTest, TheSoundSwitchSilencesPlayingEffectsAndStopsNewOnes) {
  AudioManager* m = MakeManager();
  m->Play(clip.get());
  PlayerData::Inst()->setSound(false);
  EXPECT_EQ(m->srcPool[0]->volume, 0.0f);
  m->Play(clip.get());
  // The first sound is muted but still running, so a count of 1 means the second call started
  // nothing. Its volume can therefore come back when the switch is turned on again.
  EXPECT_EQ(Playing(*m), 1u);
  PlayerData::Inst()->setSound(true);
  EXPECT_EQ(m->srcPool[0]->volume, 1.0f);
}

TEST_F(AudioManagerTest, ASecondPitchChangeGlidesFromTheFirstTarget) {
  AudioManager* m = MakeManager();
  m->SetMusicPitch(1.08f);
  loop.Run(6, kFrame);  // 0.1 s: a third of the glide
  m->SetMusicPitch(1.04f);
  loop.Run(1, kFrame);
  // A third of the way in, the pitch has not reached 1.08, so this value shows the jump. Even one
  // linear step of 0.04 / 18, about 0.002, would exceed the tolerance; the first frame sits at the
  // start of the new glide.
  EXPECT_NEAR(m->bgSource->pitch, 1.08f, 1e-3) << "jumps to the first target, then glides from there";
  loop.Run(18, kFrame);
  EXPECT_NEAR(m->bgSource->pitch, 1.04f, 1e-3);
}

TEST_F(AudioManagerTest, WithMusicOffStartMusicDoesNothingAndStrayMusicStops) {
  PlayerData::Inst()->musicConfig.set(0);
  AudioManager* m = MakeManager();
  // The source has a clip, so silence after StartMusic comes from the switch and not from having
  // nothing to play.
  m->bgSource->clip = clip.get();
  m->StartMusic();
  EXPECT_FALSE(m->bgSource->isPlaying());
  // Starting the source directly goes around StartMusic, so the manager has to notice and stop it
  // in its next frame.
  m->bgSource->Play();
  loop.Run(1, kFrame);
  EXPECT_FALSE(m->bgSource->isPlaying());
}

}  // namespace
