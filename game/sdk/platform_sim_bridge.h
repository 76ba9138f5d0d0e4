// PlatformSimBridge: a testing aid for the desktop (--platform-sim). It acts
// as a store and an advert network that always have something to offer:
// every video and interstitial can be shown and completes, every order is
// paid at once. Nothing real is bought; the answers travel as the Android
// side's messages would, through the queue, so the whole path is walked.
#pragma once

#include <cstdint>

#include "engine/platform/desktop_android_bridge.h"

namespace dapple {

class PlatformSimBridge : public engine::DesktopAndroidBridge {
 public:
  std::optional<engine::BridgeValue> CallActivityMethod(std::string_view method,
                                                        const engine::BridgeArgs& args) override;

 private:
  uint64_t nextOrder_ = 1;
};

}  // namespace dapple
