// Template names and fields of the cube components.
#include "game/cubes/cube_registration.h"

#include "engine/resources/component_registry.h"
#include "game/cubes/cube.h"

namespace dapple {

void RegisterCubeComponents() {
  auto& registry = engine::ComponentRegistry::Main();
  // Field() deduces the class from the member pointer, so the base's field is
  // named through Cube.
  registry.Register<Cube>("Cube")
      .Field("actorType", static_cast<ActorType Cube::*>(&Actor::actorType))
      .Field("rollDuration", &Cube::rollDuration)
      .Field("allowEnemyCollisionDamage", &Cube::allowEnemyCollisionDamage);
}

}  // namespace dapple
