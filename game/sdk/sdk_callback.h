// SdkCallback: the game's answers to the Android side's messages, one slot
// each. Setting a slot replaces what it held; raising an empty slot does nothing.
#pragma once

#include <functional>
#include <string>

namespace dapple {

class SdkCallback {
 public:
  using TextCallback = std::function<void(const std::string& text)>;
  // A confirmed payment or a restored order. Returns true once the product
  // has been granted and recorded (or was already, for a re-delivered order);
  // only then is the order confirmed to the store.
  using OrderCallback = std::function<bool(const std::string& productId, const std::string& orderId)>;

  static inline const std::string AD_BANNER = "BANNER";
  static inline const std::string AD_SPLASH = "SPLASH";
  static inline const std::string AD_VIDEO = "VIDEO";
  static inline const std::string AD_INTERSTITIAL = "INTERSTITIAL";

  static inline TextCallback onLogin;
  static inline TextCallback onLogout;
  static inline TextCallback onSwitchUser;
  static inline OrderCallback onPaySuccess;
  static inline OrderCallback onRestoreSuccess;
  static inline TextCallback onPayFail;
  static inline TextCallback onAdShow;
  static inline TextCallback onAdClick;
  static inline TextCallback onAdClose;
  static inline TextCallback onAdComplete;

  // Calls a copy, so a callback may replace its own slot.
  static void Raise(const TextCallback& slot, const std::string& text) {
    if (TextCallback call = slot) call(text);
  }
  static bool Raise(const OrderCallback& slot, const std::string& productId, const std::string& orderId) {
    if (OrderCallback call = slot) return call(productId, orderId);
    return false;
  }
  // Empties every slot (tests).
  static void Clear() {
    onLogin = onLogout = onSwitchUser = onPayFail = onAdShow = onAdClick = onAdClose = onAdComplete = nullptr;
    onPaySuccess = onRestoreSuccess = nullptr;
  }
};

}  // namespace dapple
