// Template names and fields of the map's components.
#include "game/map/map_registration.h"

#include <nlohmann/json.hpp>

#include "engine/render/material.h"
#include "engine/resources/component_registry.h"
#include "game/map/map.h"
#include "game/map/map_pool_manager.h"
#include "game/map/prefab_root.h"
#include "game/map/res_keeper.h"

namespace dapple {

namespace {

using Json = nlohmann::json;
using engine::FieldContext;

// A sound named by its resource path ("Sound/water"); null clears it.
auto ClipField(engine::AudioClip* ResKeeper::*member) {
  // The closure is kept by the registry after this helper returns, so it captures the pointer to
  // member by value. One body then serves every clip field, with the keeper supplied at each call.
  // It returns false with ctx.error set on a bad value, and the member keeps what it held.
  return [member](ResKeeper& keeper, const Json& value, FieldContext& ctx) {
    // Null has to be tested first: JSON null is not a string, so the check below would reject it.
    if (value.is_null()) {
      keeper.*member = nullptr;
      return true;
    }
    if (!value.is_string()) {
      ctx.error = "expected a sound path";
      return false;
    }
    keeper.*member = ResKeeper::LoadClip(value.get<std::string>());
    return true;
  };
}

// Works like ClipField for image members. They point to const images, so the keeper can show a
// texture but not alter it.
auto TextureField(const engine::Image* ResKeeper::*member) {
  return [member](ResKeeper& keeper, const Json& value, FieldContext& ctx) {
    if (value.is_null()) {
      keeper.*member = nullptr;
      return true;
    }
    if (!value.is_string()) {
      ctx.error = "expected a texture path";
      return false;
    }
    keeper.*member = ResKeeper::LoadTexture(value.get<std::string>());
    return true;
  };
}

}  // namespace

// Plain members are bound with Field. Setter is used where the JSON holds a name or path that must
// first be turned into a loaded resource, or where a whole list is rebuilt.
void RegisterMapComponents() {
  auto& registry = engine::ComponentRegistry::Main();
  registry.Register<PrefabRoot>("PrefabRoot").Field("poolKey", &PrefabRoot::poolKey);
  registry.Register<Map>("Map").Field("sea1", &Map::sea1).Field("sea2", &Map::sea2);
  // Registered by name alone: a template can attach the manager but sets no field on it.
  registry.Register<MapPoolManager>("MapPoolManager");
  registry.Register<ResKeeper>("ResKeeper")
      .Field("CubeDeathParticle", &ResKeeper::CubeDeathParticle)
      .Field("CubeHitParticle", &ResKeeper::CubeHitParticle)
      .Field("GrassParticle", &ResKeeper::GrassParticle)
      .Field("QuantumRippleParticle", &ResKeeper::QuantumRippleParticle)
      .Field("WaterParticle", &ResKeeper::WaterParticle)
      .Field("BeeDeathParticle", &ResKeeper::BeeDeathParticle)
      .Field("FrogDeathParticle", &ResKeeper::FrogDeathParticle)
      .Field("ScorpionParticle", &ResKeeper::ScorpionParticle)
      .Field("RippleParticle", &ResKeeper::RippleParticle)
      .Field("SpawnParticle", &ResKeeper::SpawnParticle)
      .Field("BarWave", &ResKeeper::BarWave)
      .Setter("CubeHitMaterial",
              [](ResKeeper& keeper, const Json& value, FieldContext& ctx) {
                if (value.is_null()) {
                  keeper.CubeHitMaterial = nullptr;
                  return true;
                }
                if (!value.is_string()) {
                  ctx.error = "expected a material name";
                  return false;
                }
                keeper.CubeHitMaterial = engine::Materials::Get(value.get<std::string>());  // warns once when unknown
                return true;
              })
      .Setter("defaultColorScheme", TextureField(&ResKeeper::defaultColorScheme))
      .Setter("otherColorSchemes",
              [](ResKeeper& keeper, const Json& value, FieldContext& ctx) {
                // Unlike the single-value setters, null is an error here; an empty list is the way
                // to have no other schemes.
                if (!value.is_array()) {
                  ctx.error = "expected a list of texture paths";
                  return false;
                }
                // Cleared only once the value is known to be a list, so a wrong type leaves the
                // earlier schemes alone. Without the clear, a second application would append: two
                // paths set over three would give five entries instead of two.
                keeper.otherColorSchemes.clear();
                for (const Json& entry : value) {
                  // Entries are checked as they are loaded, so those ahead of a bad one stay: with
                  // a path, a number and a path, the list ends with one texture and the setter
                  // returns false.
                  if (!entry.is_string()) {
                    ctx.error = "expected a list of texture paths";
                    return false;
                  }
                  // Whatever LoadTexture returns is pushed, so after success the list matches the
                  // template in length and order.
                  keeper.otherColorSchemes.push_back(ResKeeper::LoadTexture(entry.get<std::string>()));
                }
                return true;
              })
      .Setter("SnakeSpawnClip", ClipField(&ResKeeper::SnakeSpawnClip))
      .Setter("RocketClip", ClipField(&ResKeeper::RocketClip))
      .Setter("CubeStepClip", ClipField(&ResKeeper::CubeStepClip))
      .Setter("CubePickupClip", ClipField(&ResKeeper::CubePickupClip))
      .Setter("WaterClip", ClipField(&ResKeeper::WaterClip))
      .Setter("ClickClip", ClipField(&ResKeeper::ClickClip))
      .Setter("WoopClip", ClipField(&ResKeeper::WoopClip))
      .Setter("BlinkClip", ClipField(&ResKeeper::BlinkClip))
      .Setter("PauseIcon", TextureField(&ResKeeper::PauseIcon))
      .Setter("ContinueIcon", TextureField(&ResKeeper::ContinueIcon));
}

}  // namespace dapple
