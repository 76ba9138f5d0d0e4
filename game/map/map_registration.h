// Registers the map's components (Map, PrefabRoot, MapPoolManager, ResKeeper)
// and their template fields with the component registry. Called once at
// start-up, before any template is built.
#pragma once

namespace dapple {

void RegisterMapComponents();

}  // namespace dapple
