// SdkManager: the game's side of the agent bridge. It forwards every agent
// operation unchanged and receives the Android side's messages addressed to
// the scene object "SdkManager", checking each against the known methods
// before the agent sees it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "game/sdk/agent_base.h"

namespace dapple {

class SdkManager {
 public:
  static constexpr const char* ObjectName = "SdkManager";
  // Longest message argument accepted from the platform.
  static constexpr size_t kMaxArgument = 4096;

  static SdkManager& Instance();

  // Start-up, once per application start: syncs the configuration, then makes
  // the "SdkManager" object with its agent unless it exists already.
  static void CreateAgent();

  // A message from the Android side. Unknown methods and malformed arguments
  // are logged and dropped. True when the agent handled it.
  static bool Dispatch(const std::string& method, const std::string& argument);
  // Registers Dispatch as the bridge's receiver for ObjectName.
  static void Listen();

  SdkAgent::AgentBase* agent() const { return agent_.Get(); }
  void SetAgent(SdkAgent::AgentBase* agent) { agent_ = agent; }

  void initSdk();
  void login(const std::string& extra);
  void logout(const std::string& extra);
  void switchUser(const std::string& extra);
  void logConsumnVirtualProduct(const std::string& productId, const std::string& productName,
                                const std::string& value);
  void logBuyVirtualProduct(const std::string& productId, const std::string& productName, const std::string& value);
  void logPay(const std::string& orderId, const std::string& productId, const std::string& productName, double CNY,
              const std::string& channel, const std::string& extra);
  void logEvent(const std::string& eventCategory, const std::string& eventAction, const std::string& eventLabel,
                int64_t value);
  void showAd(const std::string& adTag, const std::string& extra);
  void loadAd(const std::string& adTag, const std::string& extra);
  bool canShowAd(const std::string& adTag, const std::string& extra);
  void checkOrder(const std::string& orderId, const std::string& extra);
  void confirmOrder(const std::string& orderId, const std::string& extra);
  void requestOrder(const std::string& productId, const std::string& productName, const std::string& price,
                    const std::string& payChannel, const std::string& extra);
  void restoreAllOrders(const std::string& extra);

 private:
  // The agent, made on first use when CreateAgent has not run (tests, tools).
  SdkAgent::AgentBase& Agent();
  engine::Ref<SdkAgent::AgentBase> agent_;
};

class AgentGetter {
 public:
  // The first time: adds a TolvaUnionAgent to `host` and keeps it; afterwards the kept one.
  static SdkAgent::AgentBase* GetAgent(engine::GameObject& host);
  static void Forget() { _agent = nullptr; }

 private:
  static inline engine::Ref<SdkAgent::AgentBase> _agent;
};

}  // namespace dapple
