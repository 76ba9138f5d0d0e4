/*
 * Stands between the game and the single SDK agent: game calls pass on to the agent, and messages
 * from the Android side are checked before they reach it. CreateAgent sends the configuration,
 * registers Dispatch as the receiver and makes the host object with its agent. Dispatch finds the
 * method in a fixed table, tests the argument by the kind listed there and hands both to the
 * agent. The forwarding methods go through Agent(), which makes host and agent itself when none is
 * set.
 */
#include "game/sdk/sdk_manager.h"

#include <array>

#include "engine/core/log.h"
#include "engine/platform/android_bridge.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/data/encrypt_handler.h"
#include "game/sdk/sdk_config.h"

namespace dapple {
namespace {

enum class Argument {
  Text,   // any text (login answers are JSON for the game's callbacks)
  AdTag,  // a short upper-case tag like "VIDEO"
  Order,  // "orderId;productId"
  None,   // ignored
};

struct KnownMethod {
  std::string_view name;
  Argument argument;
};

// A message passes only if its name is listed here, and the second column picks the check its
// argument gets in Dispatch. A new message needs a row as well as handling in the agent.
constexpr std::array<KnownMethod, 11> kKnownMethods{{
    {"onLogin", Argument::Text},
    {"onLogout", Argument::Text},
    {"onSwitchUser", Argument::Text},
    {"onPayFail", Argument::Text},
    {"onPayCheckSuccess", Argument::Order},
    {"onRestoreOrders", Argument::Order},
    {"onAdShow", Argument::AdTag},
    {"onAdClick", Argument::AdTag},
    {"onAdClose", Argument::AdTag},
    {"onAdComplete", Argument::AdTag},
    {"doExit", Argument::None},
}};

// One to 32 characters, capitals and underscores only: "VIDEO" passes, "video" and "AD2" do not.
bool IsAdTag(const std::string& text) {
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
  }
  return true;
}

// Order ids and product ids: printable ASCII without white space.
bool IsOrderPart(std::string_view part) {
  if (part.empty() || part.size() > 256) return false;
  for (char c : part) {
    // Bytes above 0x7F fail whether char is signed or not: as negative values they lie below the
    // space, as positive ones above '~'.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

// "A1;200" is cut at index 2: "A1" passes, start becomes 3, and "200" ends the loop with true.
// "A1;" leaves an empty last part and fails, while "A1" alone passes here.
bool IsOrder(const std::string& text) {
  // Splitting (exactly two parts) is the agent's; here each part must look like an id.
  size_t start = 0;
  while (true) {
    const size_t cut = text.find(';', start);
    if (!IsOrderPart(std::string_view(text).substr(start, cut == std::string::npos ? std::string::npos : cut - start)))
      return false;
    if (cut == std::string::npos) return true;
    start = cut + 1;
  }
}

// The method's name as a log-safe excerpt.
std::string Printable(std::string_view text) {
  std::string out;
  // Keeps at most 48 bytes; a line break becomes '?', so the excerpt stays on one log line.
  for (char c : text.substr(0, 48)) out += (c >= ' ' && c <= '~') ? c : '?';
  return out;
}

}  // namespace

SdkManager& SdkManager::Instance() {
  static SdkManager instance;
  return instance;
}

void SdkManager::CreateAgent() {
  // SyncConfig logs a standard exception instead of passing it on, so a failed hand-over does not
  // keep the agent from being made.
  SdkConfigManager_RunTime::SyncConfig();
  Listen();
  engine::Scene* scene = engine::Scene::Active();
  // Both must be there to stop early: the object in the active scene, even if inactive, and an
  // agent.
  if (scene && scene->FindIncludingInactive(ObjectName) && Instance().agent()) return;
  engine::GameObject* host = engine::GameObject::Create(ObjectName);
  Instance().SetAgent(AgentGetter::GetAgent(*host));
  host->DontDestroyOnLoad();
}

void SdkManager::Listen() {
  engine::AndroidBridge::Current().RegisterReceiver(
      ObjectName, [](const std::string& method, const std::string& payload) { Dispatch(method, payload); });
}

bool SdkManager::Dispatch(const std::string& method, const std::string& argument) {
  const KnownMethod* known = nullptr;
  for (const KnownMethod& m : kKnownMethods) {
    if (m.name == method) known = &m;
  }
  if (!known) {
    engine::Log::Warning("[SdkManager] unknown message '" + Printable(method) + "' dropped");
    return false;
  }
  // The size is compared first, so the UTF-8 scan is not run on more than kMaxArgument bytes. Text
  // and None arguments get no check beyond these two.
  bool wellFormed = argument.size() <= kMaxArgument && EncryptHandler::IsValidUtf8(argument);
  if (wellFormed && known->argument == Argument::AdTag) wellFormed = IsAdTag(argument);
  if (wellFormed && known->argument == Argument::Order) wellFormed = IsOrder(argument);
  if (!wellFormed) {
    engine::Log::Warning("[SdkManager] malformed argument of '" + std::string(known->name) + "' (" +
                         std::to_string(argument.size()) + " bytes) dropped");
    return false;
  }
  return Instance().Agent().HandleMessage(method, argument);
}

SdkAgent::AgentBase& SdkManager::Agent() {
  if (SdkAgent::AgentBase* existing = agent_.Get()) return *existing;
  engine::GameObject* host = engine::GameObject::Create(ObjectName);
  host->DontDestroyOnLoad();
  agent_ = AgentGetter::GetAgent(*host);
  return *agent_.Get();
}

void SdkManager::initSdk() { Agent().initSdk(); }
void SdkManager::login(const std::string& extra) { Agent().login(extra); }
void SdkManager::logout(const std::string& extra) { Agent().logout(extra); }
void SdkManager::switchUser(const std::string& extra) { Agent().switchUser(extra); }
void SdkManager::logConsumnVirtualProduct(const std::string& productId, const std::string& productName,
                                          const std::string& value) {
  Agent().logConsumnVirtualProduct(productId, productName, value);
}
void SdkManager::logBuyVirtualProduct(const std::string& productId, const std::string& productName,
                                      const std::string& value) {
  Agent().logBuyVirtualProduct(productId, productName, value);
}
void SdkManager::logPay(const std::string& orderId, const std::string& productId, const std::string& productName,
                        double CNY, const std::string& channel, const std::string& extra) {
  Agent().logPay(orderId, productId, productName, CNY, channel, extra);
}
void SdkManager::logEvent(const std::string& eventCategory, const std::string& eventAction,
                          const std::string& eventLabel, int64_t value) {
  Agent().logEvent(eventCategory, eventAction, eventLabel, value);
}
void SdkManager::showAd(const std::string& adTag, const std::string& extra) { Agent().showAd(adTag, extra); }
void SdkManager::loadAd(const std::string& adTag, const std::string& extra) { Agent().loadAd(adTag, extra); }
bool SdkManager::canShowAd(const std::string& adTag, const std::string& extra) {
  return Agent().canShowAd(adTag, extra);
}
void SdkManager::checkOrder(const std::string& orderId, const std::string& extra) {
  Agent().checkOrder(orderId, extra);
}
void SdkManager::confirmOrder(const std::string& orderId, const std::string& extra) {
  Agent().confirmOrder(orderId, extra);
}
void SdkManager::requestOrder(const std::string& productId, const std::string& productName, const std::string& price,
                              const std::string& payChannel, const std::string& extra) {
  Agent().requestOrder(productId, productName, price, payChannel, extra);
}
void SdkManager::restoreAllOrders(const std::string& extra) { Agent().restoreAllOrders(extra); }

// The kept agent is shared by all callers: while it exists, host is ignored and gets no component.
// After Forget() the next call adds an agent to the host it is given.
SdkAgent::AgentBase* AgentGetter::GetAgent(engine::GameObject& host) {
  if (SdkAgent::AgentBase* kept = _agent.Get()) return kept;
  _agent = host.AddComponent<SdkAgent::TolvaUnionAgent>();
  return _agent.Get();
}

}  // namespace dapple
