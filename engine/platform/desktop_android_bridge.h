// DesktopAndroidBridge: the stand-in used where there is no Android side. It
// logs every call and answers nothing, so a payment, an advert or a login
// never succeeds by accident on desktop; nothing is ever sent back.
#pragma once

#include "engine/platform/android_bridge.h"

namespace engine {

class DesktopAndroidBridge : public AndroidBridge {
 public:
  std::optional<BridgeValue> CallActivityMethod(std::string_view method, const BridgeArgs& args) override;
  std::optional<BridgeValue> CallStaticMethod(std::string_view className, std::string_view method,
                                              const BridgeArgs& args) override;
};

}  // namespace engine
