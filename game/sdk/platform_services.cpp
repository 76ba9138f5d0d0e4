/*
 * Brings up the platform layer in a fixed order: configuration folder, bridge, agent, plug-in
 * listener, facade and screen capture.
 */
#include "game/sdk/platform_services.h"

#include "engine/core/log.h"
#include "engine/platform/android_bridge.h"
#include "engine/render/renderer.h"
#include "game/sdk/platform_plugins.h"
#include "game/sdk/platform_sim_bridge.h"
#include "game/sdk/sdk_config.h"
#include "game/sdk/sdk_manager.h"
#include "game/sdk/sdk_store.h"

namespace dapple {

void StartPlatformServices(const PlatformOptions& options) {
  SdkConfigManager_RunTime::SetFolder(options.configFolder);
  if (options.simulateStore) {
    // Static because the bridge is registered by address and must outlive this call.
    static PlatformSimBridge simulated;
    engine::AndroidBridge::SetCurrent(&simulated);
    engine::Log::Warning("[Platform] simulated store: videos and purchases are answered without paying");
  }
  // The bridge must be settled by now: Listen registers on the current one.
  SdkManager::CreateAgent();
  TolvaPlugin::Listen();
  SDKManager::Inst();
  // A capture function set earlier is kept.
  if (!NativeShare::captureScreen) {
    NativeShare::captureScreen = [](const std::string& path) { return engine::Renderer::Main().CaptureScreenshot(path); };
  }
}

}  // namespace dapple
