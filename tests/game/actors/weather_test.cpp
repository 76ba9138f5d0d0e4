// Weather: the colour changes of rain and sun, what Clear leaves behind even
// mid-change, the rain emitters, and the clouds' drift and colour.
#include <gtest/gtest.h>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/actors/weather_system.h"
#include "game/session/game_registration.h"
#include "support/temp_folder.h"

namespace {

using namespace engine;
using namespace dapple;

// Time, tweens, resources and the random source are shared by the whole process, so SetUp resets
// them and TearDown undoes them again. Without that, a tween or cached template from one test
// could reach the next.
class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    RegisterRenderComponents();
    RegisterGameComponents();
    TweenService::Main().Reset();
    Random::SetGlobal(&random);
    Resources::Clear();
    // Points loading at a temporary folder holding two small cloud templates, so spawning needs
    // none of the game's own assets.
    Resources::SetRoot(assets.Path().string());
    assets.Write("Floors/cloud_01.json",
                 R"({"name": "cloud", "components": [{"type": "Cloud"}], "children": [{"name": "default", "components": [{"type": "MeshRenderer"}]}]})");
    assets.Write("Floors/cloud_02.json",
                 R"({"name": "cloud", "components": [{"type": "Cloud"}], "children": [{"name": "default", "components": [{"type": "MeshRenderer"}]}]})");
    sun = GameObject::Create(scene, "Sun")->AddComponent<Light>();
    // Set before Init, which records the light's colour of that moment as the sunny one.
    sun->color = kSunny;
    GameObject* host = GameObject::Create(scene, "WeatherSystem");
    GameObject* rainObject = GameObject::Create(scene, "Rain", &host->transform());
    rain = rainObject->AddComponent<ParticleSystem>();
    // Nested emitters check that starting, stopping and clearing reach the whole rain tree and not
    // just the particle system that the weather holds.
    for (int i = 0; i < 3; ++i) GameObject::Create(scene, "Rain_" + std::to_string(i), &rainObject->transform())->AddComponent<ParticleSystem>();
    weather = host->AddComponent<WeatherSystem>();
    weather->sunLight = sun;
    weather->rainParticle = rain;
    // Turned off before Init so that the only clouds are those a test spawns itself; otherwise the
    // cloudList counts would depend on timing.
    weather->spawnClouds = false;
    weather->Init();
  }
  void TearDown() override {
    scene.Clear();
    TweenService::Main().Reset();
    Resources::Clear();
    // The global source points at this fixture's member, which dies with the fixture, so the
    // pointer must not stay behind.
    Random::SetGlobal(nullptr);
  }
  // Runs whole frames of 1/60 s; adding 0.5 rounds to the nearest frame, so 1.9 s gives 114 even
  // if the product lands slightly below it. Tweens advance after the updates, so a check made
  // afterwards sees the colours and positions of the last tween step.
  void TickFor(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      Time::BeginFrame(1.0 / 60);
      scene.RunStarts();
      scene.RunUpdate();
      TweenService::Main().Tick(Time::deltaTime(), Time::unscaledDeltaTime());
      scene.EndFrame();
    }
  }
  std::vector<ParticleSystem*> RainSystems() const {
    std::vector<ParticleSystem*> out;
    rain->gameObject()->GetComponentsInChildren<ParticleSystem>(out, true);
    return out;
  }
  // Compares red, green and blue only; alpha is not looked at.
  static void ExpectColor(const Color& a, const Color& b, const char* what) {
    EXPECT_NEAR(a.r, b.r, 1e-3f) << what;
    EXPECT_NEAR(a.g, b.g, 1e-3f) << what;
    EXPECT_NEAR(a.b, b.b, 1e-3f) << what;
  }

  static constexpr Color kSunny{1, 0.96f, 0.88f, 1};
  dd_testing::TempFolder assets{"dd-weather"};
  Random random{3};
  Scene scene;
  Light* sun = nullptr;
  ParticleSystem* rain = nullptr;
  WeatherSystem* weather = nullptr;
};

TEST_F(WeatherTest, RainFallsFromEveryEmitterAndTheSunComesBackTwoSecondsAfterIt) {
  weather->ChangeWeather(WeatherSystem::Weather::Rainy);
  for (ParticleSystem* system : RainSystems()) EXPECT_TRUE(system->isPlaying());
  TickFor(1.0);
  EXPECT_LT(sun->color.r, 0.9f);
  weather->ChangeWeather(WeatherSystem::Weather::Sunny);
  for (ParticleSystem* system : RainSystems()) EXPECT_FALSE(system->isPlaying());
  // Checks at 1.9 s and 2.1 s bracket the two-second return: not quite sunny at the first, exactly
  // sunny at the second.
  TickFor(1.9);
  EXPECT_GT(std::abs(sun->color.r - kSunny.r), 1e-4f) << "still on the way back";
  TickFor(0.2);
  ExpectColor(sun->color, kSunny, "sun");
  ExpectColor(weather->currCloudColor, weather->sunnyCloudColor, "clouds");
}

TEST_F(WeatherTest, ClearMidWayBackToSunSetsTheSunnyColoursForGood) {
  weather->ChangeWeather(WeatherSystem::Weather::Rainy);
  TickFor(2.0);
  weather->ChangeWeather(WeatherSystem::Weather::Sunny);
  TickFor(0.5);  // the light is grey-ish now
  weather->Clear();
  ExpectColor(sun->color, kSunny, "at once");
  // The interrupted change had 1.5 s left. Waiting 2 s gives a tween that Clear failed to stop the
  // time to overwrite the colour.
  TickFor(2.0);
  ExpectColor(sun->color, kSunny, "no old tween writes grey back");
  // A new run records the sun's real colour, never a grey caught mid-way.
  weather->ChangeWeather(WeatherSystem::Weather::Rainy);
  TickFor(1.0);
  // Init is called while the light is half-way to grey. It has to restore the sunny colour before
  // recording it, or each new run would start from a darker sun.
  weather->Init();
  ExpectColor(weather->sunnyLightColor, kSunny, "sunny light");
  for (ParticleSystem* system : RainSystems()) EXPECT_FALSE(system->isPlaying());
}

TEST_F(WeatherTest, ClearAfterRainLeavesTheRainStoppedEmptyAndHidden) {
  weather->ChangeWeather(WeatherSystem::Weather::Rainy);
  TickFor(0.5);
  weather->Clear();
  // Stopping alone would leave drops in the air, so the particle count is checked as well as the
  // playing flag.
  for (ParticleSystem* system : RainSystems()) {
    EXPECT_FALSE(system->isPlaying());
    EXPECT_EQ(system->particleCount(), 0u);
  }
  EXPECT_FALSE(rain->gameObject()->activeSelf());
  EXPECT_EQ(weather->weather(), WeatherSystem::Weather::Sunny);
}

TEST_F(WeatherTest, ACloudDriftsTwentyUnitsInFifteenSecondsInTheColourOfItsMoment) {
  weather->ChangeWeather(WeatherSystem::Weather::Rainy);
  TickFor(1.0);  // half-way to grey
  Cloud* cloud = weather->SpawnCloud(Vec3(0, 10, 0));
  ASSERT_NE(cloud, nullptr);
  // The Ref must still find the cloud after its drift, which shows that it was pooled and not
  // destroyed.
  Ref<Cloud> ref(cloud);
  ASSERT_EQ(weather->cloudList.size(), 1u);
  const Color atBirth = cloud->Renderer()->color;
  EXPECT_LT(atBirth.r, 1.0f);
  EXPECT_GT(atBirth.r, 0.5f);
  const float x = cloud->transform().position().x;
  EXPECT_GT(x, 0.0f) << "off to the right, so it drifts across the view";
  // The weather goes on turning grey during these two seconds, so an unchanged cloud shows that
  // its colour was taken once, at spawning.
  TickFor(2.0);
  ExpectColor(cloud->Renderer()->color, atBirth, "it keeps the colour it was born with");
  TickFor(12.9);
  // This is 14.9 s into the drift. At an even pace the cloud would still be 20 * 0.1 / 15, about
  // 0.13, short of its end, which is more than the 0.05 allowed, so the check needs a drift that
  // slows towards its end.
  EXPECT_NEAR(cloud->transform().position().x, x - 20.0f, 0.05f);
  TickFor(0.2);
  // Gone from the view: back in its pool, hidden.
  ASSERT_NE(ref.Get(), nullptr);
  EXPECT_FALSE(ref->gameObject()->activeInHierarchy());
  EXPECT_TRUE(weather->cloudList.empty());
  // The next cloud is that one again, as a fresh one: a root at its new
  // place, in the colour of its new moment, drifting the whole way anew.
  weather->ChangeWeather(WeatherSystem::Weather::Sunny);
  // Longer than the two-second change back, so the current cloud colour has settled on the sunny
  // one before the spawn.
  TickFor(3.0);
  // Starting at 40 keeps the new place well apart from where the first drift ended, so a position
  // left over from the pool would show.
  Cloud* again = weather->SpawnCloud(Vec3(40, 10, 0));
  ASSERT_EQ(again, ref.Get());
  EXPECT_TRUE(again->gameObject()->activeInHierarchy());
  EXPECT_EQ(again->transform().parent(), nullptr);
  ASSERT_EQ(weather->cloudList.size(), 1u);
  ExpectColor(again->Renderer()->color, weather->sunnyCloudColor, "the colour of its new moment");
  const float x2 = again->transform().position().x;
  EXPECT_GT(x2, 40.0f);
  TickFor(15.1);
  EXPECT_NEAR(ref->transform().position().x, x2 - 20.0f, 0.05f);
  EXPECT_FALSE(ref->gameObject()->activeInHierarchy());
}

}  // namespace
