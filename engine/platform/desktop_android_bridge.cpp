// DesktopAndroidBridge: log and answer nothing.
#include "engine/platform/desktop_android_bridge.h"

#include "engine/core/log.h"

namespace engine {

// Writes each outgoing call to the log with its arguments and returns nullopt for both kinds.
// Callers therefore see the same result as for a method that returned nothing or could not be
// called.
std::optional<BridgeValue> DesktopAndroidBridge::CallActivityMethod(std::string_view method, const BridgeArgs& args) {
  Log::Info("AndroidBridge (desktop): activity." + std::string(method) + Describe(args));
  return std::nullopt;
}

std::optional<BridgeValue> DesktopAndroidBridge::CallStaticMethod(std::string_view className, std::string_view method,
                                                                  const BridgeArgs& args) {
  Log::Info("AndroidBridge (desktop): " + std::string(className) + "." + std::string(method) + Describe(args));
  return std::nullopt;
}

}  // namespace engine
