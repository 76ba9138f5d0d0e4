// The agents that carry the game's platform calls to the Android activity and
// its answers back. AgentBase holds the activity; DefaultAgent makes every
// call by name; TolvaUnionAgent is the channel's own variant.
#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/android_bridge.h"
#include "engine/scene/component.h"

namespace dapple::SdkAgent {

// Login, logout and user switching as pairs of a request and a handler. The requests return
// nothing, so a caller cannot learn the outcome from the call itself; it arrives later through
// onLogin, onLogout or onSwitchUser as one string.
class ILoginAgent {
 public:
  // Virtual so that an agent can be deleted through a pointer to this interface alone. The other
  // four interfaces need the same, as an agent inherits from all five.
  virtual ~ILoginAgent() = default;
  virtual void initLogin(const std::string& extra) = 0;
  virtual void login(const std::string& extra) = 0;
  virtual void onLogin(const std::string& args) = 0;
  virtual void logout(const std::string& extra) = 0;
  virtual void onLogout(const std::string& args) = 0;
  virtual void switchUser(const std::string& extra) = 0;
  virtual void onSwitchUser(const std::string& args) = 0;
};

// Reporting calls that go one way: there is no handler here, so a caller gets no sign of success
// or failure.
class IStatisticsAgent {
 public:
  virtual ~IStatisticsAgent() = default;
  virtual void initStatistics(const std::string& extra) = 0;
  // The amount is a double, while requestOrder takes its price as a string. A value such as 0.1 is
  // not held exactly, so do not compare amounts for equality.
  virtual void logPay(const std::string& orderId, const std::string& productId, const std::string& productName,
                      double CNY, const std::string& channel, const std::string& extra) = 0;
  virtual void logBuyVirtualProduct(const std::string& productId, const std::string& productName,
                                    const std::string& value) = 0;
  // The spelling is part of the interface: DefaultAgent overrides this exact name, so a change has
  // to be made in both places.
  virtual void logConsumnVirtualProduct(const std::string& productId, const std::string& productName,
                                        const std::string& value) = 0;
  // The value is a whole number; a fraction passed in is cut off, so 1.5 is logged as 1.
  virtual void logEvent(const std::string& eventCategory, const std::string& eventAction,
                        const std::string& eventLabel, int64_t value) = 0;
};

// Holds only the set-up and the two results of a payment. The purchase itself is begun through
// IOrderAgent::requestOrder.
class IPayAgent {
 public:
  virtual ~IPayAgent() = default;
  virtual void initPay(const std::string& extra) = 0;
  virtual void onPayFail(const std::string& args) = 0;
  virtual void onPayCheckSuccess(const std::string& args) = 0;
};

// Ads are told apart by adTag. The handlers receive the tag alone, which fits HandleMessage, whose
// messages carry a single string argument.
class IAdAgent {
 public:
  virtual ~IAdAgent() = default;
  virtual void initAd(const std::string& extra) = 0;
  virtual void loadAd(const std::string& adTag, const std::string& extra) = 0;
  virtual void showAd(const std::string& adTag, const std::string& extra) = 0;
  // Unlike the other ad calls, this one answers through its return value, so an implementation
  // must have the result ready before it returns.
  virtual bool canShowAd(const std::string& adTag, const std::string& extra) = 0;
  virtual void onAdShow(const std::string& adTag) = 0;
  virtual void onAdClick(const std::string& adTag) = 0;
  virtual void onAdClose(const std::string& adTag) = 0;
  virtual void onAdComplete(const std::string& adTag) = 0;
};

// requestOrder names a product and returns no order id, whereas confirmOrder needs one, so the id
// has to reach the game by another way than this call's return.
class IOrderAgent {
 public:
  virtual ~IOrderAgent() = default;
  virtual void initOrder(const std::string& extra) = 0;
  virtual void restoreAllOrders(const std::string& extra) = 0;
  virtual void requestOrder(const std::string& productId, const std::string& productName, const std::string& price,
                            const std::string& payChannel, const std::string& extra) = 0;
  virtual void confirmOrder(const std::string& orderId, const std::string& extra) = 0;
  virtual void onRestoreOrders(const std::string& args) = 0;
};

// Joins the five interfaces into one scene component but implements none of their functions, so it
// stays abstract. Start reaches the init calls by virtual dispatch, which lets a subclass change a
// step without replacing the sequence. A subclass that overrides Start or OnDestroy must call the
// version here, or the set-up or release is lost.
class AgentBase : public engine::Component, public ILoginAgent, public IStatisticsAgent, public IPayAgent,
                  public IAdAgent, public IOrderAgent {
 public:
  // Runs initSdk and the five init calls.
  void Start() override;
  // Fetches the activity (here: the current bridge) and calls its "initSdk".
  virtual void initSdk();
  // Releases the activity.
  void OnDestroy() override;

  // The activity's calls go through the bridge kept by initSdk (the current one before that).
  engine::AndroidBridge& activity() const;

  // Declared here and not in IOrderAgent, so code that holds only the order interface cannot call
  // it.
  virtual void checkOrder(const std::string& orderId, const std::string& extra) = 0;
  // Quits through the platform; only the channel agent handles it.
  virtual bool doExit() { return false; }

  // A message from the Android side, already checked by SdkManager: calls the
  // handler of the same name. False when this agent has none.
  bool HandleMessage(const std::string& method, const std::string& argument);

 protected:
  // Null until initSdk has stored the bridge. Use activity() instead of this pointer, since it
  // also works before that.
  engine::AndroidBridge* _activity = nullptr;
};

// Overrides every pure virtual function declared above, including checkOrder, and can therefore be
// the base for a variant that changes only a few calls. It leaves doExit alone, so that still
// returns false here.
class DefaultAgent : public AgentBase {
 public:
  void initLogin(const std::string& extra) override;
  void login(const std::string& extra) override;
  void onLogin(const std::string& args) override;
  void logout(const std::string& extra) override;
  void onLogout(const std::string& args) override;
  void switchUser(const std::string& extra) override;
  void onSwitchUser(const std::string& args) override;

  void initStatistics(const std::string& extra) override;
  void logPay(const std::string& orderId, const std::string& productId, const std::string& productName, double CNY,
              const std::string& channel, const std::string& extra) override;
  void logBuyVirtualProduct(const std::string& productId, const std::string& productName,
                            const std::string& value) override;
  void logConsumnVirtualProduct(const std::string& productId, const std::string& productName,
                                const std::string& value) override;
  void logEvent(const std::string& eventCategory, const std::string& eventAction, const std::string& eventLabel,
                int64_t value) override;

  void initPay(const std::string& extra) override;
  void onPayFail(const std::string& args) override;
  void onPayCheckSuccess(const std::string& args) override;

  void initAd(const std::string& extra) override;
  void loadAd(const std::string& adTag, const std::string& extra) override;
  void showAd(const std::string& adTag, const std::string& extra) override;
  bool canShowAd(const std::string& adTag, const std::string& extra) override;
  void onAdShow(const std::string& adTag) override;
  void onAdClick(const std::string& adTag) override;
  void onAdClose(const std::string& adTag) override;
  void onAdComplete(const std::string& adTag) override;

  void initOrder(const std::string& extra) override;
  void checkOrder(const std::string& orderId, const std::string& extra) override;
  void restoreAllOrders(const std::string& extra) override;
  void requestOrder(const std::string& productId, const std::string& productName, const std::string& price,
                    const std::string& payChannel, const std::string& extra) override;
  void confirmOrder(const std::string& orderId, const std::string& extra) override;
  void onRestoreOrders(const std::string& args) override;
};

// Differs from DefaultAgent in two calls only; everything else, including the handlers for
// incoming messages, is inherited. A change to DefaultAgent therefore reaches this agent too.
class TolvaUnionAgent : public DefaultAgent {
 public:
  // Sends the player's coin count as `extra`.
  void requestOrder(const std::string& productId, const std::string& productName, const std::string& price,
                    const std::string& payChannel, const std::string& extra) override;
  // The inherited answer is false, so a caller that works with either agent needs its own way to
  // quit for that case.
  bool doExit() override;
};

}  // namespace dapple::SdkAgent
