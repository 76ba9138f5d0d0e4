/*
 * Plays the platform's part on the desktop, so ads and purchases can be tried without a store.
 * Calls pass through the desktop bridge first, then the simulated outcome goes back as the
 * messages an agent's HandleMessage understands.
 */
#include "game/sdk/platform_sim_bridge.h"

#include "engine/core/log.h"
#include "game/sdk/sdk_callback.h"
#include "game/sdk/sdk_manager.h"

namespace dapple {
namespace {

// A missing or non-text argument reads as empty.
std::string TextArg(const engine::BridgeArgs& args, size_t index) {
  if (index >= args.size()) return {};
  const std::string* text = std::get_if<std::string>(&args[index]);
  return text ? *text : std::string();
}

}  // namespace

std::optional<engine::BridgeValue> PlatformSimBridge::CallActivityMethod(std::string_view method,
                                                                         const engine::BridgeArgs& args) {
  DesktopAndroidBridge::CallActivityMethod(method, args);
  const std::string object = SdkManager::ObjectName;
  if (method == "canShowAd") return engine::BridgeValue(true);
  if (method == "showAd") {
    const std::string tag = TextArg(args, 0);
    SendMessage(object, "onAdShow", tag);
    // Only the video tag earns a completion, sent between show and close.
    if (tag == SdkCallback::AD_VIDEO) SendMessage(object, "onAdComplete", tag);
    SendMessage(object, "onAdClose", tag);
  } else if (method == "requestOrder") {
    const std::string orderId = "sim-" + std::to_string(nextOrder_++);
    engine::Log::Info("[PlatformSim] order " + orderId + " paid");
    // Builds the "orderId;productId" form the agent splits; a first request for "cube" might send
    // "sim-1;cube".
    SendMessage(object, "onPayCheckSuccess", orderId + ";" + TextArg(args, 0));
  } else if (method == "getPrice") {
    return engine::BridgeValue(std::string("sim"));
  }
  return std::nullopt;
}

}  // namespace dapple
