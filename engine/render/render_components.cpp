// Template registration of the render components. Kept in its own file so the
// renderer links without the resources module unless templates are used.
#include "engine/render/render_components.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/resources/component_registry.h"

namespace engine {

// Ties each component's template keys to its members through member pointers. The strings are what
// templates spell, so renaming a member leaves templates working while changing a string does not.
// Most settings map straight to one member; the camera's culling mask and clear flags go through
// setters, because their JSON form differs from the stored type. A setter returns false to refuse
// a value and leaves the camera as it was.
void RegisterRenderComponents() {
  ComponentRegistry& registry = ComponentRegistry::Main();
  registry.Register<MeshRenderer>("MeshRenderer")
      .Field("model", &MeshRenderer::model)
      .Field("material", &MeshRenderer::materialName)
      .Field("castShadows", &MeshRenderer::castShadows)
      .Field("receiveShadows", &MeshRenderer::receiveShadows)
      .Field("color", &MeshRenderer::color);

  registry.Register<Camera>("Camera")
      .Field("orthographic", &Camera::orthographic)
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth)
      .Field("rect", &Camera::rect)
      .Setter("cullingMask",
              [](Camera& camera, const nlohmann::json& value, FieldContext&) {
                // Either a number or a list of layer indices.
                if (value.is_number_integer()) {
                  // Read as 64 bits so that both -1 and 4294967295 fit; the cast keeps the low 32
                  // bits, and either one sets every bit of the mask.
                  camera.cullingMask = static_cast<uint32_t>(value.get<int64_t>());
                  return true;
                }
                if (!value.is_array()) return false;
                // Collected in a local, so a bad entry halfway through the list leaves the
                // camera's mask untouched. An empty list gives 0, and a repeated layer changes
                // nothing because the bits are or-ed.
                uint32_t mask = 0;
                for (const nlohmann::json& layer : value) {
                  if (!layer.is_number_integer()) return false;
                  mask |= Layers::Mask(layer.get<int>());
                }
                camera.cullingMask = mask;
                return true;
              })
      .Setter("clearFlags", [](Camera& camera, const nlohmann::json& value, FieldContext&) {
        // Checked first because get<std::string> throws on a JSON value of another type.
        if (!value.is_string()) return false;
        const std::string name = value.get<std::string>();
        // The match is exact, including case: "solidcolor" is refused.
        if (name == "SolidColor") camera.clearFlags = ClearFlags::SolidColor;
        else if (name == "DepthOnly") camera.clearFlags = ClearFlags::DepthOnly;
        else if (name == "Nothing") camera.clearFlags = ClearFlags::Nothing;
        else return false;
        return true;
      });

  registry.Register<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("ambientColor", &Light::ambientColor)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength);

  // OnEnable sizes the particle list from these values and may start playing at once, so they
  // count most when set before the component is enabled. With the defaults, a lifetime of 1 over a
  // duration of 1 allows 2 + 1 bursts of 12, which makes room for 36 particles. The "material" key
  // fills materialName, a name and not a material object.
  registry.Register<ParticleSystem>("ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("loop", &ParticleSystem::loop)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("lifetimeRandomness", &ParticleSystem::lifetimeRandomness)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("speedRandomness", &ParticleSystem::speedRandomness)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("endSize", &ParticleSystem::endSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("endColor", &ParticleSystem::endColor)
      .Field("gravity", &ParticleSystem::gravity)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("spreadAngle", &ParticleSystem::spreadAngle)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("material", &ParticleSystem::materialName);

  // Has no settings: it looks up the particle systems on its object and the children each frame.
  registry.Register<ParticleAutoDestroy>("ParticleAutoDestroy");
}

}  // namespace engine
