// Registers the actor components and their template fields with the component
// registry. Called once at start-up, before any template is built.
#pragma once

namespace dapple {

void RegisterActorComponents();

}  // namespace dapple
