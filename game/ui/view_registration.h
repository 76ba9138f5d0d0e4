// RegisterUiViewComponents: makes the interface manager, the screens and
// their helpers known to the template loader. Called once at start-up
// (RegisterGameComponents does).
#pragma once

namespace dapple {

void RegisterUiViewComponents();

}  // namespace dapple
