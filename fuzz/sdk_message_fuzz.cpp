// Random messages from the platform into the agent bridge's dispatcher and the
// publisher plug-in's. Input: the method name, a newline, the argument.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "game/sdk/platform_plugins.h"
#include "game/sdk/sdk_manager.h"
#include "game/sdk/sdk_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Scene* scene = [] {
    engine::Log::SetLevel(engine::LogLevel::None);
    auto* made = new engine::Scene();
    engine::Scene::SetActive(made);
    dapple::SDKManager::Inst();  // its answer slots take part
    return made;
  }();
  (void)scene;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\n');
  const std::string method = input.substr(0, cut);
  const std::string argument = cut == std::string::npos ? std::string() : input.substr(cut + 1);
  dapple::SdkManager::Dispatch(method, argument);
  dapple::TolvaPlugin::Dispatch(method, argument);
  return 0;
}
