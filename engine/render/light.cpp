// Light registration with the renderer.
#include "engine/render/light.h"

#include "engine/render/renderer.h"
#include "engine/scene/game_object.h"

namespace engine {

Vec3 Light::direction() const { return transform().forward(); }
void Light::OnEnable() { Renderer::Main().Add(this); }
void Light::OnDisable() { Renderer::Main().Remove(this); }

}  // namespace engine
