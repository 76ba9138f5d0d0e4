// Registers the components that press the controller's controls: the
// desktop keyboard controls and the autoplay bot. Called once at start-up.
#pragma once

namespace dapple {

void RegisterControlComponents();

}  // namespace dapple
