/*
 * Ties the type names used in templates to the component classes and, for some, to the fields a
 * template may fill. The session, camera, weather and audio components are registered directly
 * here; cubes, controls, gallery, map, actors and views are added by their own registration
 * functions, called at the end.
 */
#include "game/session/game_registration.h"

#include <nlohmann/json.hpp>

#include "engine/resources/component_registry.h"
#include "game/actors/actor_registration.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "game/actors/weather_system.h"
#include "game/core/func_runner.h"
#include "game/core/game_event_manager.h"
#include "game/session/game_manager.h"
#include "game/cubes/cube.h"
#include "game/cubes/controls_registration.h"
#include "game/cubes/cube_controller.h"
#include "game/cubes/cube_registration.h"
#include "game/cubes/game_camera.h"
#include "game/gallery/gallery_director.h"
#include "game/map/map_registration.h"
#include "game/presentation/anim_lib.h"
#include "game/presentation/audio_manager.h"
#include "game/ui/recording_ui.h"
#include "game/ui/view_registration.h"

namespace dapple {

// The strings are the names templates refer to, so renaming a class must leave its string alone or
// the templates must change too.
void RegisterGameComponents() {
  auto& registry = engine::ComponentRegistry::Main();
  registry.Register<GameManager>("GameManager");
  registry.Register<GameSceneEntry>("GameSceneEntry");
  registry.Register<GameEventManager>("GameEventManager");
  registry.Register<FuncRunner>("FuncRunner");
  registry.Register<CubeController>("CubeController");
  registry.Register<GameCamera>("GameCamera")
      .Field("camera", &GameCamera::camera)
      .Field("offset", &GameCamera::offset)
      .Setter("trackingStyle", [](GameCamera& c, const nlohmann::json& v, engine::FieldContext&) {
        // The type test comes first because get<int> throws on a value such as a string. Whole
        // numbers 0 to 3 are accepted; 4, -1 or 1.0 return false and leave the style unchanged.
        if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 3) return false;
        c.trackingStyle = static_cast<GameCamera::CameraTrackingStyle>(v.get<int>());
        return true;
      });
  registry.Register<WeatherSystem>("WeatherSystem")
      .Field("rainParticle", &WeatherSystem::rainParticle)
      .Field("sunLight", &WeatherSystem::sunLight);
  registry.Register<Cloud>("Cloud");
  registry.Register<AudioManager>("AudioManager");
  registry.Register<BarWave>("BarWave");
  registry.Register<RecordingUI>("RecordingUI");
  RegisterCubeComponents();
  RegisterControlComponents();
  RegisterGalleryComponents();
  RegisterMapComponents();
  RegisterActorComponents();
  RegisterUiViewComponents();
}

}  // namespace dapple
