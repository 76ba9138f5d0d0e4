// The template parser: any bytes as a template document, parsed with every
// component of the engine and the game registered, then built into a scene
// when it parses. A nested template is the input itself, so cycles and the
// cycle guard are exercised too.
#include "engine/physics/physics_registration.h"
#include "engine/render/render_components.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene.h"
#include "engine/ui/ui_registration.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  engine::RegisterRenderComponents();
  engine::RegisterPhysicsComponents();
  engine::RegisterUiComponents();
  engine::Resources::SetRoot(fuzz::ScratchFolder().string());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Read through the real loader: the file is "fuzzed.json" and may nest "fuzzed".
  fuzz::WriteFile(fuzz::ScratchFolder() / "fuzzed.json", fuzz::AsText(data, size));
  engine::Resources::Clear();
  static engine::Scene scene;
  engine::Scene::SetActive(&scene);
  if (engine::Resources::LoadTemplate("fuzzed")) engine::Resources::Instantiate(scene, "fuzzed");
  scene.Clear();
  return 0;
}
