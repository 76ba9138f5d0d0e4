// RegisterRenderComponents: makes the render components available to
// templates ("MeshRenderer", "Camera", "Light", "ParticleSystem",
// "ParticleAutoDestroy") with their template-settable fields.
#pragma once

namespace engine {

// Call once at start-up, before templates load.
void RegisterRenderComponents();

}  // namespace engine
