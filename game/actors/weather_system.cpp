#include "game/actors/weather_system.h"

#include <algorithm>

#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"

namespace dapple {

using engine::Color;

void WeatherSystem::Init() {
  if (engine::Light* sun = sunLight.Get()) sunnyLightColor = sun->color;
  rainyLightColor = Color(0.30588236f, 0.43529412f, 0.45490196f, 1);
  sunnyCloudColor = Color(1, 1, 1, 1);
  rainyCloudColor = Color(0.5f, 0.5f, 0.5f, 1);
  currCloudColor = sunnyCloudColor;
  if (engine::ParticleSystem* rain = rainParticle.Get()) {
    rain->gameObject()->SetActive(true);
    rain->Stop();
  }
}

void WeatherSystem::Clear() {
  Init();
  if (engine::ParticleSystem* rain = rainParticle.Get()) {
    rain->Clear();
    rain->gameObject()->SetActive(false);
  }
}

void WeatherSystem::ChangeWeather(Weather next) {
  if (next == Weather::Rainy) {
    LerpWeatherColor(rainyLightColor, rainyCloudColor);
    if (engine::ParticleSystem* rain = rainParticle.Get()) rain->Play();
  } else {
    LerpWeatherColor(sunnyLightColor, sunnyCloudColor);
    if (engine::ParticleSystem* rain = rainParticle.Get()) rain->Stop();
  }
  currWeather = next;
}

void WeatherSystem::LerpWeatherColor(const Color& sunColor, const Color& cloudColor) {
  auto& tweens = engine::TweenService::Main();
  if (engine::Light* sun = sunLight.Get()) {
    tweens.ColorTo(
        sun, [sun] { return sun->color; }, [sun](const Color& c) { sun->color = c; }, sunColor, 2.0f);
  }
  tweens.ColorTo(
      this, [this] { return currCloudColor; }, [this](const Color& c) { currCloudColor = c; }, cloudColor, 2.0f);
  for (const auto& ref : cloudList) {
    Cloud* cloud = ref.Get();
    engine::MeshRenderer* renderer = cloud ? cloud->Renderer() : nullptr;
    if (!renderer) continue;
    // The renderer's own tint: each cloud is coloured without touching the shared material.
    tweens.ColorTo(
        cloud, [renderer] { return renderer->color; }, [renderer](const Color& c) { renderer->color = c; },
        cloudColor, 2.0f);
  }
}

void WeatherSystem::AddCloud(Cloud* cloud) {
  if (!cloud) return;
  if (engine::MeshRenderer* renderer = cloud->Renderer()) renderer->color = currCloudColor;
  cloudList.emplace_back(cloud);
}

void WeatherSystem::RemoveCloud(Cloud* cloud) {
  cloudList.erase(std::remove_if(cloudList.begin(), cloudList.end(),
                                 [cloud](const engine::Ref<Cloud>& c) { return !c || c.Get() == cloud; }),
                  cloudList.end());
}

void WeatherSystem::Update() {
  // The rain effect hangs under this object: keep it around the camera.
  if (engine::Camera* cam = engine::Renderer::Main().MainCamera()) {
    transform().SetPosition(cam->transform().position());
  }
}

engine::MeshRenderer* Cloud::Renderer() const { return gameObject()->GetComponentInChildren<engine::MeshRenderer>(true); }

void Cloud::OnEnable() {
  if (started_) return;
  started_ = true;
  engine::GameObject* anchor = gameObject()->Find("default");
  const float startX = anchor ? anchor->transform().position().x : transform().position().x;
  engine::Ref<Cloud> self(this);
  engine::TweenService::Main()
      .MoveX(transform(), startX - 20.0f, 15.0f)
      .OnComplete([self] {
        if (Cloud* c = self.Get()) {
          if (WeatherSystem::Exists()) WeatherSystem::Inst()->RemoveCloud(c);
          engine::Destroy(c->gameObject());
        }
      });
  WeatherSystem::Inst()->AddCloud(this);
}

}  // namespace dapple
