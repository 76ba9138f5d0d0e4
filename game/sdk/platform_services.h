// Start-up of the platform services: the channel configuration, the bridge
// in use, the agent and the facade's answer slots.
#pragma once

#include <filesystem>

namespace dapple {

struct PlatformOptions {
  // The folder of the shipped configuration file.
  std::filesystem::path configFolder;
  // The desktop answers videos and purchases from a simulated store (testing aid).
  bool simulateStore = false;
};

void StartPlatformServices(const PlatformOptions& options);

}  // namespace dapple
