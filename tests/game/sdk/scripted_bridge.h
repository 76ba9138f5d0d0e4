// ScriptedBridge: an Android side for tests. It records every call as text,
// answers "canShowAd" with a set value, and lets the test send messages as
// the Android side would.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/android_bridge.h"

namespace dd_testing {

class ScriptedBridge : public engine::AndroidBridge {
 public:
  ScriptedBridge() { engine::AndroidBridge::SetCurrent(this); }
  ~ScriptedBridge() override { engine::AndroidBridge::SetCurrent(nullptr); }

  std::optional<engine::BridgeValue> CallActivityMethod(std::string_view method,
                                                        const engine::BridgeArgs& args) override {
    calls.push_back(std::string(method) + Describe(args));
    if (method == "canShowAd") return engine::BridgeValue(adReady);
    return std::nullopt;
  }
  std::optional<engine::BridgeValue> CallStaticMethod(std::string_view className, std::string_view method,
                                                      const engine::BridgeArgs& args) override {
    calls.push_back(std::string(className) + "." + std::string(method) + Describe(args));
    return std::nullopt;
  }
  // Queues a message to "SdkManager" and delivers it.
  void Answer(const std::string& method, const std::string& payload) {
    SendMessage("SdkManager", method, payload);
    DispatchMessages();
  }
  size_t CountCalls(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::vector<std::string> calls;
  bool adReady = false;
};

}  // namespace dd_testing
