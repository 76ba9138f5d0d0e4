// Template names of the control components.
#include "game/cubes/controls_registration.h"

#include "engine/resources/component_registry.h"
#include "game/cubes/autoplay_bot.h"
#include "game/cubes/desktop_controls.h"

namespace dapple {

void RegisterControlComponents() {
  auto& registry = engine::ComponentRegistry::Main();
  // The string is the name templates use, separate from the C++ type: renaming the class must
  // leave it unchanged, or existing templates stop matching.
  registry.Register<DesktopControls>("DesktopControls");
  registry.Register<AutoplayBot>("AutoplayBot");
}

}  // namespace dapple
