// Screen and object effects: the shock wave's timing and centre, tracking,
// facing the camera, self-removing particles and the pattern background.
#include <gtest/gtest.h>

#include "engine/app/frame_loop.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/routine/routine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "game/presentation/effect_runner.h"
#include "game/presentation/object_effects.h"
#include "game/presentation/pattern_background.h"

namespace {

using namespace engine;
using namespace dapple;

// Checks effects that depend on the camera, on time or on another object, within one scene that
// has a main camera. The shock wave runs as the camera's post-process material and is followed
// over several frames, as are particles that remove their own object. Tracking and facing are
// stepped by calling their update methods directly, which gives exactly one step to compare. The
// pattern background is checked through the parameters of its material.
class EffectsTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    RoutineScheduler::Main().StopAll();
    cameraObject = GameObject::Create(scene, "Main Camera");
    camera = cameraObject->AddComponent<Camera>();
    cameraObject->transform().SetPosition(Vec3(0, 10, -10));
    // Looking from (0, 10, -10) at the origin puts the origin in the middle of the picture and
    // tilts the camera down by 45 degrees, so its forward and up differ from the world axes.
    cameraObject->transform().LookAt(Vec3(0, 0, 0));
  }
  void TearDown() override {
    RoutineScheduler::Main().StopAll();
    scene.Clear();
  }
  void Seconds(double s) { loop.Run(static_cast<int>(s / kFrame + 0.5), kFrame); }

  Scene scene;
  FrameLoop loop{scene};
  GameObject* cameraObject = nullptr;
  Camera* camera = nullptr;
};

TEST_F(EffectsTest, ASecondShockwavePlaysItsFullLengthFromItsOwnCentre) {
  EffectRunner* runner = cameraObject->AddComponent<EffectRunner>();
  runner->RunShockwaveEffect(Vec3(0, 0, 0), 1.0f);
  Material* mat = runner->shockMat.Get();
  ASSERT_NE(mat, nullptr);
  EXPECT_EQ(camera->postProcess(), mat);
  EXPECT_EQ(mat->shader(), shaders::kShockWave);
  // The first wave would end at 1.0 s and the second, started at 0.2 s, at 1.2 s. The checks fall
  // at 1.1 s, between the two ends, and at 1.25 s, after both.
  Seconds(0.2);
  const float secondStart = static_cast<float>(Time::time());
  runner->RunShockwaveEffect(Vec3(3, 0, 2), 1.0f);
  EXPECT_FLOAT_EQ(mat->GetFloat("_StartTime"), secondStart);
  EXPECT_EQ(runner->shockwaveCenter, Vec3(3, 0, 2));
  Seconds(0.9);  // past the first wave's end
  EXPECT_EQ(runner->effect, ScreenEffect::Shockwave) << "the first stop must not cut the second wave";
  EXPECT_EQ(camera->postProcess(), mat);
  Seconds(0.15);
  EXPECT_EQ(runner->effect, ScreenEffect::None);
  EXPECT_EQ(runner->effectMat.Get(), nullptr);
  EXPECT_EQ(camera->postProcess(), nullptr) << "no effect: the picture is copied unchanged";
}

TEST_F(EffectsTest, TheShockwaveCentreIsTheWorldPointOnScreenInUnitsOfTheScreen) {
  EffectRunner* runner = cameraObject->AddComponent<EffectRunner>();
  runner->RunShockwaveEffect(Vec3(0, 0, 0), 1.0f);  // where the camera looks: the middle
  // The material gets its centre during a frame, so one has to run before the value is read.
  Seconds(kFrame);
  const Vec4 centre = runner->shockMat->GetVector("_CenterUV");
  EXPECT_NEAR(centre.x, 0.5f, 1e-3);
  EXPECT_NEAR(centre.y, 0.5f, 1e-3);
  EXPECT_EQ(centre.z, 0.0f);
  EXPECT_EQ(centre.w, 0.0f);
  // Left of the middle on screen: below one half, and the same height.
  runner->shockwaveCenter = Vec3(-2, 0, 0);
  // Only the field was changed and no new wave started. The new value shows that the centre is
  // projected again while the wave is running.
  Seconds(kFrame);
  EXPECT_LT(runner->shockMat->GetVector("_CenterUV").x, 0.5f);
  EXPECT_NEAR(runner->shockMat->GetVector("_CenterUV").y, 0.5f, 1e-3);
}

// One row of the tracking test. The follower starts at (0, 1.5, 0) and aims for the target at (10,
// 4, 10) plus an offset of (0, 1, 0). A Lerp step covers 0.3 of the way: x becomes 3 and y becomes
// 1.5 + 0.3 * 3.5 = 2.55. Without trackY the height stays 1.5, and Immediate lands on (10, 5, 10)
// at once.
struct TrackCase {
  const char* name;
  bool trackY;
  TrackObject::Mode mode;
  Vec3 afterOneStep;
};

TEST_F(EffectsTest, TrackObjectFollowsOnTheTrackedAxesAndStopsWhenTheTargetGoes) {
  const TrackCase table[] = {
      {"LerpAllAxes", true, TrackObject::Mode::Lerp, Vec3(3, 1.5f + 0.3f * (4 + 1 - 1.5f), 3)},
      {"LerpKeepsItsHeight", false, TrackObject::Mode::Lerp, Vec3(3, 1.5f, 3)},
      {"Immediate", true, TrackObject::Mode::Immediate, Vec3(10, 5, 10)},
  };
  for (const TrackCase& c : table) {
    SCOPED_TRACE(c.name);
    GameObject* target = GameObject::Create(scene, "target");
    target->transform().SetPosition(Vec3(10, 4, 10));
    GameObject* follower = GameObject::Create(scene, "follower");
    follower->transform().SetPosition(Vec3(0, 1.5f, 0));
    auto* track = follower->AddComponent<TrackObject>();
    track->trackY = c.trackY;
    track->Init(&target->transform(), Vec3(0, 1, 0), c.mode);
    track->FixedUpdate();
    const Vec3 p = follower->transform().position();
    EXPECT_NEAR(p.x, c.afterOneStep.x, 1e-4);
    EXPECT_NEAR(p.y, c.afterOneStep.y, 1e-4);
    EXPECT_NEAR(p.z, c.afterOneStep.z, 1e-4);
    Destroy(target);
    Seconds(kFrame);  // gone at the end of the frame
    // The position is read only after the frame in which the target went, so the comparison covers
    // just the step taken without a target.
    const Vec3 left = follower->transform().position();
    track->FixedUpdate();
    EXPECT_EQ(follower->transform().position(), left) << "no target: it stays where it is";
    Destroy(follower);
  }
}

TEST_F(EffectsTest, FacingCameraPointsAtTheCameraAndABubbleLooksAlongIt) {
  GameObject* sign = GameObject::Create(scene, "sign");
  sign->transform().SetPosition(Vec3(4, 0, 3));
  // The sign turns towards the camera's position, so its direction depends on where it stands. It
  // is placed off the camera's axis, where copying the camera's orientation would give a different
  // answer.
  sign->AddComponent<FacingCamera>()->Update();
  const Vec3 toCamera = glm::normalize(cameraObject->transform().position() - Vec3(4, 0, 3));
  EXPECT_LT(glm::distance(sign->transform().forward(), toCamera), 1e-4f);

  GameObject* bubble = GameObject::Create(scene, "bubble");
  bubble->transform().SetPosition(Vec3(-5, 1, 8));
  bubble->AddComponent<TextBubble>();  // faces at once, when enabled
  EXPECT_LT(glm::distance(bubble->transform().forward(), cameraObject->transform().forward()), 1e-4f);
  // Comparing up as well as forward fixes the whole orientation; forward alone would let the
  // bubble roll around its viewing axis.
  EXPECT_LT(glm::distance(bubble->transform().up(), cameraObject->transform().up()), 1e-4f);
}

TEST_F(EffectsTest, ParticlesRemoveThemselvesWhenDoneUnlessTheyLoop) {
  // The burst is over after at most 0.3 + 0.2 = 0.5 s, so it must still exist at 0.1 s and be gone
  // at 1.1 s. The looping one has the same times and must stay. Refs are returned because the
  // burst's object is destroyed along the way.
  auto make = [&](bool looping) {
    GameObject* o = GameObject::Create(scene, looping ? "loop" : "burst");
    auto* p = o->AddComponent<ParticleSystem>();
    p->loop = looping;
    p->duration = 0.3f;
    p->startLifetime = 0.2f;
    p->Play();
    o->AddComponent<ParticleAutoDestruct>();
    return Ref<GameObject>(o);
  };
  const Ref<GameObject> burst = make(false);
  const Ref<GameObject> endless = make(true);
  Seconds(0.1);
  EXPECT_NE(burst.Get(), nullptr);
  Seconds(1.0);
  EXPECT_EQ(burst.Get(), nullptr);
  EXPECT_NE(endless.Get(), nullptr);
}

TEST_F(EffectsTest, PatternBackgroundSetsItsAspectAndFadesBothColours) {
  GameObject* o = GameObject::Create(scene, "pattern");
  auto* rect = o->AddComponent<RectTransform>();
  rect->sizeDelta = Vec2(400, 100);
  // With both anchors at one point the rectangle does not stretch with a parent, so sizeDelta is
  // its real size. This is set before PatternBackground is added, because the aspect is checked
  // with no frame in between: 100 / 400 = 0.25, height over width.
  rect->anchorMin = rect->anchorMax = Vec2(0.5f);
  o->AddComponent<UiImage>();
  auto* pattern = o->AddComponent<PatternBackground>();
  Material* m = pattern->material();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->shader(), PatternBackground::kShader);
  EXPECT_FLOAT_EQ(m->GetFloat("Aspect"), 0.25f);
  // The colour is kept from before the fade so that its red can be compared afterwards.
  const Color bg = m->GetColor("_BGColor");
  pattern->SetAlpha(0.4f);
  EXPECT_FLOAT_EQ(m->GetColor("_BGColor").a, 0.4f);
  EXPECT_FLOAT_EQ(m->GetColor("_FrontColor").a, 0.4f);
  EXPECT_FLOAT_EQ(m->GetColor("_BGColor").r, bg.r) << "only the alpha changes";
}

}  // namespace
