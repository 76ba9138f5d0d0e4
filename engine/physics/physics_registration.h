// Registers the physics components and their template fields with the
// component registry. Called once at start-up.
#pragma once

namespace engine {

void RegisterPhysicsComponents();

}  // namespace engine
