// What creatures sound like and when: the croak after a jump, the crush, the
// scorpion digging out, the bee's buzz, and the bunny king's landing (camera
// shake and heavy fall).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "creature_fixture.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/render/camera.h"
#include "game/actors/bee.h"
#include "game/actors/bunny_king.h"
#include "game/actors/frog.h"
#include "game/actors/scorpion.h"
#include "game/cubes/game_camera.h"
#include "game/presentation/audio_manager.h"

namespace {

using namespace creature_test;

// Counts the pooled audio sources that play a given clip before and after a creature acts, and so
// checks when each sound starts and whether it depends on the camera. Clips are made in memory and
// given to a creature's sound field or registered under the path it plays from. Being on screen is
// switched by enabling or disabling the camera of the game's rig, not by moving anything. As
// earlier plays may still be sounding, most checks compare with a count taken just before the
// action.
class CreatureSoundTest : public CreatureFixture {
 protected:
  void SetUp() override {
    CreatureFixture::SetUp();
    AudioSystem::Main().Init(true);
    audio = GameObject::Create(scene, "Audio")->AddComponent<AudioManager>();
    // The game's rig (the one the game manager already asked for), with a
    // camera that follows the leader from above and behind.
    gameCamera = GameCamera::Inst();
    GameObject* eye = GameObject::Create(scene, "camera", &gameCamera->transform());
    eye->AddComponent<Camera>();
    gameCamera->camera = eye;
    gameCamera->Init();
    gameCamera->FocusOnPlayer();
  }
  void TearDown() override {
    // Objects go first because their sources refer to the clips; the clips follow, and the audio
    // system closes after both.
    scene.Clear();
    AudioClips::Clear();
    AudioSystem::Main().Shutdown();
    CreatureFixture::TearDown();
  }

  // A two-second clip adopted under `path`, so every play of it stays audible during the test.
  static AudioClip* FakeClip(const std::string& path) {
    const int rate = 8000;
    return AudioClips::Add(path, AudioClip::FromSamples(path, 1, rate, std::vector<float>(2 * rate, 0.25f)));
  }
  int Playing(const AudioClip* clip) const {
    int n = 0;
    // A pool entry can be null, hence the test of `s` before its clip is compared.
    for (const auto& s : audio->srcPool) n += s && s->clip.Get() == clip && s->isPlaying();
    return n;
  }
  void SetCameraOn(bool on) { gameCamera->camera->GetComponent<Camera>()->SetEnabled(on); }

  AudioManager* audio = nullptr;
  GameCamera* gameCamera = nullptr;
};

TEST_F(CreatureSoundTest, TheCroakSoundsForFrogsOnScreenAboutHalfTheTime) {
  AudioClip* croak = FakeClip("Sound/frog_croak");
  Frog* frog = map->CreateFrog(kLeader + IntVec2(0, 3), math::kBack)->GetComponent<Frog>();
  frog->defaultSound = croak;
  for (int i = 0; i < 30; ++i) frog->PlayFrogSound();
  // Of 30 calls about 15 should sound. The bounds of 7 and 23 lie 8 to either side, nearly three
  // standard deviations (about 2.7 each) for an even chance.
  EXPECT_GE(Playing(croak), 7);
  EXPECT_LE(Playing(croak), 23);

  SetCameraOn(false);
  // Taken after the camera goes off, so the croaks left over from the first half are not mistaken
  // for new ones.
  const int before = Playing(croak);
  for (int i = 0; i < 20; ++i) frog->PlayFrogSound();
  EXPECT_EQ(Playing(croak), before) << "off screen a frog is silent";
}

TEST_F(CreatureSoundTest, AFrogCroaksOnlyOnLandingAndACrushedOneSoundsItsCrush) {
  AudioClip* croak = FakeClip("Sound/frog_croak");
  AudioClip* crush = FakeClip("Sound/frog_crush");
  // Many frogs jump at once: about half of them croak when they land, none before.
  std::vector<Frog*> frogs;
  for (int i = 0; i < 12; ++i) {
    // Spreads the twelve over separate cells, four to a row: i = 7 gives x = 3 - 2 = 1 and z = 2 +
    // 1 = 3. Frogs that shared a cell could crush each other.
    Frog* f = map->CreateFrog(kLeader + IntVec2(i % 4 - 2, 2 + i / 4), math::kBack)->GetComponent<Frog>();
    f->defaultSound = croak;
    f->StartWithRain(f->transform().position());
    frogs.push_back(f);
  }
  TickFor(0.7 + 2.1 + 0.6);  // drop, wait, half a jump
  EXPECT_EQ(Playing(croak), 0) << "nothing mid-air";
  // The jump lasts 1.2 s and 0.6 s of it are left, so 0.7 s takes all the frogs just past their
  // landing.
  TickFor(0.7);
  EXPECT_GE(Playing(croak), 2);
  EXPECT_LE(Playing(croak), 10);

  for (const bool onScreen : {true, false}) {
    SetCameraOn(onScreen);
    Frog* f = map->CreateFrog(kLeader + IntVec2(3, 1), math::kBack)->GetComponent<Frog>();
    f->crushSound = crush;
    f->StartWithRain(f->transform().position());
    TickFor(0.7);
    // The crush from the on-screen round may still be playing in the second round, so only the
    // difference counts.
    const int before = Playing(crush);
    f->Crush();
    EXPECT_EQ(Playing(crush) - before, onScreen ? 1 : 0) << "on screen: " << onScreen;
    f->Crush();
    EXPECT_EQ(Playing(crush) - before, onScreen ? 1 : 0) << "a second crush is silent";
  }
}

TEST_F(CreatureSoundTest, AScorpionDiggingOutIsHeardOnlyOnScreen) {
  AudioClip* dirt = FakeClip("Sound/scorpion_dirt");
  for (const bool onScreen : {true, false}) {
    SetCameraOn(onScreen);
    const int before = Playing(dirt);
    // The two rounds use opposite sides, because scorpions that touch kill each other.
    auto* scorpion = Spawn<Scorpion>("scorpion", kLeader + IntVec2(onScreen ? 2 : -2, 3));
    // Set before Init, as the digging sound is expected within the first frame after it.
    scorpion->dirtSound = dirt;
    scorpion->Init(map, 2.0f);
    Tick();
    EXPECT_EQ(Playing(dirt) - before, onScreen ? 1 : 0) << "on screen: " << onScreen;
  }
}

TEST_F(CreatureSoundTest, ABeeBuzzesOnceWhenItFliesIntoView) {
  AudioClip* buzz = FakeClip(Bee::kBuzzSound);
  SetCameraOn(false);
  Bee* bee = map->CreateBee(kLeader + IntVec2(4, 3), IntVec2(-1, 0))->GetComponent<Bee>();
  bee->velocity = Vec3(-2, 0, 0);
  // At 2 units per second ten frames move the bee only a third of a unit, so it is still near the
  // leader when the camera comes on.
  Tick(10);
  EXPECT_EQ(Playing(buzz), 0) << "nobody sees it";
  SetCameraOn(true);
  Tick(1);
  EXPECT_EQ(Playing(buzz), 1);
  TickFor(1.0);
  EXPECT_EQ(Playing(buzz), 1) << "once, not every frame";
}

TEST_F(CreatureSoundTest, EveryBunnyKingLandingShakesTheCameraAndThudsEvenOffScreen) {
  AudioClip* thud = FakeClip(BunnyKing::kHeavyFallSound);
  SetCameraOn(false);
  GameObject* o = map->CreateBunnyKing(kLeader + IntVec2(0, 8), math::kBack);
  BunnyKing* king = o->GetComponent<BunnyKing>();
  king->StartWithAlert();
  // Measured relative to the rig, so the rig's following of the leader does not count as shaking.
  const Vec3 rest = gameCamera->camera->transform().localPosition();
  TickFor(1.8 + 1.1);
  EXPECT_EQ(king->moveCount, 1);
  EXPECT_EQ(Playing(thud), 0) << "still in the air";
  EXPECT_EQ(gameCamera->camera->transform().localPosition(), rest);
  int frames = 0;
  // Steps to the very frame of the landing, at most half a second on, so the shake can be sampled
  // at a known time after it.
  while (Playing(thud) == 0 && frames < 30) {
    Tick();
    ++frames;
  }
  EXPECT_EQ(Playing(thud), 1) << "thuds as it lands";
  // Three frames are 0.05 s, well inside the 0.2 s shake; the 0.3 s further down go past its end.
  Tick(3);
  const Vec3 shaken = gameCamera->camera->transform().localPosition();
  EXPECT_GT(glm::length(shaken - rest), 1e-3f) << "the landing shakes the camera";
  EXPECT_NEAR(shaken.z, rest.z, 1e-5f) << "never along its depth";
  TickFor(0.3);
  EXPECT_LT(glm::length(gameCamera->camera->transform().localPosition() - rest), 1e-3f) << "back after 0.2 s";
  // The next wait began at the first landing, 0.35 s ago, so this reaches beyond the second
  // landing but not to a third.
  TickFor(1.8 + 1.3);
  EXPECT_EQ(king->moveCount, 2);
  EXPECT_EQ(Playing(thud), 2) << "one thud per landing";
}

}  // namespace
