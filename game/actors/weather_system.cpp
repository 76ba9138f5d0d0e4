#include "game/actors/weather_system.h"

#include <algorithm>

#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_service.h"
#include "game/map/map_pool_manager.h"

namespace dapple {

using engine::Color;

const std::vector<engine::ParticleSystem*>& WeatherSystem::RainSystems(engine::ParticleSystem* rain) {
  // Gathered into room kept from one change of weather to the next: the
  // weather changes in play.
  rainScratch_.clear();
  if (rain) rain->gameObject()->GetComponentsInChildren<engine::ParticleSystem>(rainScratch_, true);
  return rainScratch_;
}

void WeatherSystem::Init() {
  // The sun's own colour is taken once: later it may be caught mid-way to grey.
  if (engine::Light* sun = sunLight.Get(); sun && !sunnyCaptured_) {
    sunnyLightColor = sun->color;
    sunnyCaptured_ = true;
  }
  rainyLightColor = Color(0.30588236f, 0.43529412f, 0.45490196f, 1);
  sunnyCloudColor = Color(1, 1, 1, 1);
  rainyCloudColor = Color(0.5f, 0.5f, 0.5f, 1);
  currCloudColor = sunnyCloudColor;
  if (engine::ParticleSystem* rain = rainParticle.Get()) {
    rain->gameObject()->SetActive(true);
    for (engine::ParticleSystem* system : RainSystems(rain)) system->Stop();
  }
}

void WeatherSystem::Clear() {
  Init();
  // A return to sun still under way would keep writing grey into the next run.
  KillColorTweens();
  currWeather = Weather::Sunny;
  if (engine::Light* sun = sunLight.Get()) sun->color = sunnyLightColor;
  for (const auto& ref : cloudList) {
    if (Cloud* cloud = ref.Get()) {
      if (engine::MeshRenderer* renderer = cloud->Renderer()) renderer->color = sunnyCloudColor;
    }
  }
  if (engine::ParticleSystem* rain = rainParticle.Get()) {
    for (engine::ParticleSystem* system : RainSystems(rain)) system->Clear();
    rain->gameObject()->SetActive(false);
  }
}

void WeatherSystem::ChangeWeather(Weather next) {
  if (next == Weather::Rainy) {
    LerpWeatherColor(rainyLightColor, rainyCloudColor);
    for (engine::ParticleSystem* system : RainSystems(rainParticle.Get())) system->Play();
  } else {
    LerpWeatherColor(sunnyLightColor, sunnyCloudColor);
    for (engine::ParticleSystem* system : RainSystems(rainParticle.Get())) system->Stop();
  }
  currWeather = next;
}

void WeatherSystem::LerpWeatherColor(const Color& sunColor, const Color& cloudColor) {
  auto& tweens = engine::TweenService::Main();
  if (engine::Light* sun = sunLight.Get()) {
    tweens.ColorTo(sun, &sun->color, sunColor, 2.0f);
  }
  tweens.ColorTo(this, &currCloudColor, cloudColor, 2.0f);
  for (const auto& ref : cloudList) {
    Cloud* cloud = ref.Get();
    engine::MeshRenderer* renderer = cloud ? cloud->Renderer() : nullptr;
    if (!renderer) continue;
    // The renderer's own tint: each cloud is coloured without touching the shared material.
    tweens.ColorTo(cloud, &renderer->color, cloudColor, 2.0f);
  }
}

void WeatherSystem::KillColorTweens() {
  auto& tweens = engine::TweenService::Main();
  if (engine::Light* sun = sunLight.Get()) tweens.KillAll(sun);
  tweens.KillAll(this);
  for (const auto& ref : cloudList) {
    if (Cloud* cloud = ref.Get()) tweens.KillAll(cloud);
  }
}

Cloud* WeatherSystem::SpawnCloud(const engine::Vec3& around) {
  engine::Random& random = engine::Random::Global();
  const std::string path = random.Value() < 0.5f ? "Floors/cloud_01" : "Floors/cloud_02";
  // Off to the right and ahead: the 20-unit drift to the left carries it across the view.
  const engine::Vec3 at(around.x + random.Range(2.0f, 7.0f), kCloudHeight + random.Range(0.0f, 1.5f),
                        around.z + random.Range(15.0f, 24.0f));
  // Clouds go back to a pool at the end of their drift. One waiting there
  // starts as a fresh one does: a scene root at its place, its drift begun
  // when it is enabled again.
  MapPoolManager* pools = MapPoolManager::Inst();
  engine::GameObject* o = pools->TakeWaiting(path);
  if (o) {
    o->transform().SetParent(nullptr, false);
    o->transform().SetPosition(at);
    o->transform().SetRotation(engine::math::Identity());
    o->SetActive(true);
  } else {
    o = engine::Resources::Instantiate(path, at, engine::math::Identity());
    if (!o) return nullptr;  // the loader has said why
    pools->Lend(o, path);
  }
  // Small and far ahead, so they pass along the top of the view and never hide the group.
  o->transform().SetLocalScale(engine::Vec3(kCloudScale));
  Cloud* cloud = o->GetComponent<Cloud>();
  if (!cloud) cloud = o->AddComponent<Cloud>();
  return cloud;
}

void WeatherSystem::UpdateClouds(const engine::Vec3& cameraPosition) {
  if (!spawnClouds) return;
  cloudTimer_ -= engine::Time::deltaTime();
  if (cloudTimer_ > 0) return;
  cloudTimer_ = engine::Random::Global().Range(kMinCloudGap, kMaxCloudGap);
  RemoveCloud(nullptr);  // forget clouds that are gone
  if (static_cast<int>(cloudList.size()) < kMaxClouds) SpawnCloud(cameraPosition);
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
    UpdateClouds(cam->transform().position());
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
          c->started_ = false;  // its next use drifts anew
          // A weather change still fading it must not paint it once reused.
          engine::TweenService::Main().KillAll(c);
          if (MapPoolManager::Exists()) {
            MapPoolManager::Inst()->PoolDestroy(c->gameObject());
          } else {
            engine::Destroy(c->gameObject());
          }
        }
      });
  WeatherSystem::Inst()->AddCloud(this);
}

}  // namespace dapple
