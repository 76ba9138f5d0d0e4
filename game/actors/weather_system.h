// WeatherSystem: sunny and rainy moods. Rain dims the sun to a blue-grey,
// greys the drifting clouds and lets a rain effect fall around the camera.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "game/core/singleton.h"

namespace engine {
class Light;
class ParticleSystem;
class MeshRenderer;
}  // namespace engine

namespace dapple {

class Cloud;

class WeatherSystem : public Singleton<WeatherSystem> {
 public:
  enum class Weather { Sunny = 0, Rainy = 1 };

  Weather weather() const { return currWeather; }
  void Init();
  void Clear();
  void ChangeWeather(Weather next);
  void AddCloud(Cloud* cloud);
  void RemoveCloud(Cloud* cloud);
  void Update() override;

  engine::Ref<engine::ParticleSystem> rainParticle;
  engine::Ref<engine::Light> sunLight;
  std::vector<engine::Ref<Cloud>> cloudList;
  Weather currWeather = Weather::Sunny;
  engine::Color sunnyLightColor{1, 1, 1, 1};
  engine::Color rainyLightColor{0.30588236f, 0.43529412f, 0.45490196f, 1};
  engine::Color sunnyCloudColor{1, 1, 1, 1};
  engine::Color rainyCloudColor{0.5f, 0.5f, 0.5f, 1};
  engine::Color currCloudColor{1, 1, 1, 1};

  // Clouds: one every few seconds ahead of the camera and off to its right,
  // so each drifts across the view, while fewer than kMaxClouds are about.
  static constexpr int kMaxClouds = 4;
  static constexpr float kMinCloudGap = 3.0f;  // seconds between clouds
  static constexpr float kMaxCloudGap = 6.0f;
  static constexpr float kCloudScale = 0.5f;
  static constexpr float kCloudHeight = 3.5f;  // over the trees, inside the camera's view
  bool spawnClouds = true;
  // Places one cloud near `around` (the camera's position); null without a template.
  Cloud* SpawnCloud(const engine::Vec3& around);

 private:
  void KillColorTweens();
  void UpdateClouds(const engine::Vec3& cameraPosition);
  bool sunnyCaptured_ = false;
  float cloudTimer_ = 0;
  void LerpWeatherColor(const engine::Color& sunColor, const engine::Color& cloudColor);
  // The rain effect and the emitters under it, spread across the view.
  const std::vector<engine::ParticleSystem*>& RainSystems(engine::ParticleSystem* rain);
  std::vector<engine::ParticleSystem*> rainScratch_;
};

// Cloud: a decorative cloud that drifts sideways for 15 s, then goes.
class Cloud : public engine::Component {
 public:
  void OnEnable() override;
  // The first mesh renderer on the cloud or its children: the one whose colour follows the weather.
  engine::MeshRenderer* Renderer() const;

 private:
  bool started_ = false;
};

}  // namespace dapple
