// RegisterUiComponents: makes the UI components and their template fields
// known to the component registry. Called once at start-up.
#pragma once

namespace engine {

void RegisterUiComponents();

}  // namespace engine
