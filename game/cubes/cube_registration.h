// Registers the cube components and their template fields with the
// component registry. Called once at start-up, before any template is built.
#pragma once

namespace dapple {

void RegisterCubeComponents();

}  // namespace dapple
