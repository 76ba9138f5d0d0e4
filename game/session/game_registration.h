// RegisterGameComponents: makes every component of the game known to the
// template loader. The app calls it once at start-up.
#pragma once

namespace dapple {

void RegisterGameComponents();

}  // namespace dapple
