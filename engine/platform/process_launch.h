// LaunchDetached: starts a program with an argument list, without a shell and
// without waiting for it, the way the desktop opens links in the browser.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Runs `program` (looked up in PATH) with `arguments` passed verbatim, in its
// own session so it outlives the game. Returns once the program has started;
// false with `error` set when it could not be started (for example not found).
bool LaunchDetached(const std::string& program, const std::vector<std::string>& arguments, std::string* error);

}  // namespace engine
