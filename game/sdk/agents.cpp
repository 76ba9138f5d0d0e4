// The agents: every platform call is a call of the activity's method of the
// same name; every answer raises its SdkCallback slot.
#include <string_view>

#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "game/data/player_data.h"
#include "game/sdk/agent_base.h"
#include "game/sdk/sdk_callback.h"

namespace dapple::SdkAgent {
namespace {

// "orderId;productId": exactly two parts.
bool SplitOrder(const std::string& args, std::string& orderId, std::string& productId) {
  // Splits at the only semicolon: "sim-1;cube" gives cut = 5, so orderId becomes "sim-1" and
  // productId "cube". Text with no semicolon, or with a second one, returns false before either
  // output is written. Empty halves are accepted, so ";" succeeds with two empty strings.
  const size_t cut = args.find(';');
  if (cut == std::string::npos || args.find(';', cut + 1) != std::string::npos) return false;
  orderId = args.substr(0, cut);
  productId = args.substr(cut + 1);
  return true;
}

}  // namespace

// Prefers the bridge cached by initSdk and falls back to the current one, so calls made before
// initSdk or after OnDestroy still have a target. While the pointer is cached, a later change of
// the current bridge does not reach this agent.
engine::AndroidBridge& AgentBase::activity() const {
  return _activity ? *_activity : engine::AndroidBridge::Current();
}

// initSdk goes first because it caches the bridge that activity() hands to everything after it.
// The init hooks of DefaultAgent are empty, so with them only the "initSdk" call reaches the
// platform; an agent that overrides one can rely on the bridge being cached.
void AgentBase::Start() {
  initSdk();
  initAd("");
  initLogin("");
  initPay("");
  initOrder("");
  initStatistics("");
}

void AgentBase::initSdk() {
  _activity = &engine::AndroidBridge::Current();
  _activity->CallActivityMethod("initSdk", {});
}

// Only forgets the pointer; the bridge is not owned here and is not deleted.
void AgentBase::OnDestroy() { _activity = nullptr; }

// Turns a platform message into a handler call by exact, case-sensitive name. True means that the
// name was known, not that the payload was usable: onPayCheckSuccess with a malformed order is
// dropped by DefaultAgent and still returns true here.
bool AgentBase::HandleMessage(const std::string& method, const std::string& argument) {
  if (method == "onLogin") {
    onLogin(argument);
  } else if (method == "onLogout") {
    onLogout(argument);
  } else if (method == "onSwitchUser") {
    onSwitchUser(argument);
  } else if (method == "onPayFail") {
    onPayFail(argument);
  } else if (method == "onPayCheckSuccess") {
    onPayCheckSuccess(argument);
  } else if (method == "onRestoreOrders") {
    onRestoreOrders(argument);
  } else if (method == "onAdShow") {
    onAdShow(argument);
  } else if (method == "onAdClick") {
    onAdClick(argument);
  } else if (method == "onAdClose") {
    onAdClose(argument);
  } else if (method == "onAdComplete") {
    onAdComplete(argument);
  } else if (method == "doExit") {
    // The one handler whose own answer is passed on, so an agent can report that it did not take
    // the exit request.
    return doExit();
  } else {
    return false;
  }
  return true;
}

void DefaultAgent::initLogin(const std::string&) {}
void DefaultAgent::login(const std::string& extra) { activity().CallActivityMethod("login", {extra}); }
void DefaultAgent::onLogin(const std::string& args) { SdkCallback::Raise(SdkCallback::onLogin, args); }
void DefaultAgent::logout(const std::string& extra) { activity().CallActivityMethod("logout", {extra}); }
void DefaultAgent::onLogout(const std::string& args) { SdkCallback::Raise(SdkCallback::onLogout, args); }
void DefaultAgent::switchUser(const std::string& extra) { activity().CallActivityMethod("switchUser", {extra}); }
void DefaultAgent::onSwitchUser(const std::string& args) { SdkCallback::Raise(SdkCallback::onSwitchUser, args); }

void DefaultAgent::initStatistics(const std::string&) {}
// The arguments are positional, so their order is part of the contract with the activity's method.
// CNY travels as a number, unlike the price text of requestOrder.
void DefaultAgent::logPay(const std::string& orderId, const std::string& productId, const std::string& productName,
                          double CNY, const std::string& channel, const std::string& extra) {
  activity().CallActivityMethod("logPay", {orderId, productId, productName, CNY, channel, extra});
}
void DefaultAgent::logBuyVirtualProduct(const std::string& productId, const std::string& productName,
                                        const std::string& value) {
  activity().CallActivityMethod("logBuyVirtualProduct", {productId, productName, value});
}
void DefaultAgent::logConsumnVirtualProduct(const std::string& productId, const std::string& productName,
                                            const std::string& value) {
  activity().CallActivityMethod("logConsumnVirtualProduct", {productId, productName, value});
}
void DefaultAgent::logEvent(const std::string& eventCategory, const std::string& eventAction,
                            const std::string& eventLabel, int64_t value) {
  activity().CallActivityMethod("logEvent", {eventCategory, eventAction, eventLabel, value});
}

void DefaultAgent::initPay(const std::string&) {}
void DefaultAgent::onPayFail(const std::string& args) { SdkCallback::Raise(SdkCallback::onPayFail, args); }
void DefaultAgent::onPayCheckSuccess(const std::string& args) {
  // The platform sends the order id first, while the slot takes the product id first; keep the
  // swap in mind when editing the Raise below.
  std::string orderId, productId;
  // A malformed payload ends here: nothing is granted and no order is confirmed.
  if (!SplitOrder(args, orderId, productId)) return;
  // Confirmed only once the product is granted and recorded.
  if (SdkCallback::Raise(SdkCallback::onPaySuccess, productId, orderId)) confirmOrder(orderId, "");
}

void DefaultAgent::initAd(const std::string&) {}
void DefaultAgent::loadAd(const std::string& adTag, const std::string& extra) {
  activity().CallActivityMethod("loadAd", {adTag, extra});
}
void DefaultAgent::showAd(const std::string& adTag, const std::string& extra) {
  activity().CallActivityMethod("showAd", {adTag, extra});
}
bool DefaultAgent::canShowAd(const std::string& adTag, const std::string& extra) {
  // The call may yield no value at all, or a value of another type.
  std::optional<engine::BridgeValue> answer = activity().CallActivityMethod("canShowAd", {adTag, extra});
  // get_if gives null on a type mismatch where std::get would throw, so a missing or non-boolean
  // answer counts as "not ready" instead of failing.
  const bool* ready = answer ? std::get_if<bool>(&*answer) : nullptr;
  return ready && *ready;
}
void DefaultAgent::onAdShow(const std::string& adTag) { SdkCallback::Raise(SdkCallback::onAdShow, adTag); }
void DefaultAgent::onAdClick(const std::string& adTag) { SdkCallback::Raise(SdkCallback::onAdClick, adTag); }
void DefaultAgent::onAdClose(const std::string& adTag) { SdkCallback::Raise(SdkCallback::onAdClose, adTag); }
void DefaultAgent::onAdComplete(const std::string& adTag) { SdkCallback::Raise(SdkCallback::onAdComplete, adTag); }

void DefaultAgent::initOrder(const std::string&) {}
void DefaultAgent::checkOrder(const std::string& orderId, const std::string& extra) {
  activity().CallActivityMethod("checkOrder", {orderId, extra});
}
void DefaultAgent::restoreAllOrders(const std::string& extra) {
  activity().CallActivityMethod("restoreAllOrders", {extra});
}
void DefaultAgent::requestOrder(const std::string& productId, const std::string& productName,
                                const std::string& price, const std::string& payChannel, const std::string& extra) {
  activity().CallActivityMethod("requestOrder", {productId, productName, price, payChannel, extra});
}
void DefaultAgent::confirmOrder(const std::string& orderId, const std::string& extra) {
  activity().CallActivityMethod("confirmOrder", {orderId, extra});
}
void DefaultAgent::onRestoreOrders(const std::string& args) {
  std::string orderId, productId;
  if (!SplitOrder(args, orderId, productId)) return;
  // Same rule as for a fresh payment, through the restore slot: confirmOrder runs only when Raise
  // returns true, so an order nobody took stays unconfirmed by the game.
  if (SdkCallback::Raise(SdkCallback::onRestoreSuccess, productId, orderId)) confirmOrder(orderId, "");
}

// Ignores the caller's extra and sends the player's coin count in its place, as decimal text: with
// 250 coins the platform receives "250". The count is read at the moment of the request.
void TolvaUnionAgent::requestOrder(const std::string& productId, const std::string& productName,
                                   const std::string& price, const std::string& payChannel, const std::string&) {
  const std::string coins = std::to_string(PlayerData::Inst()->coinCount.val());
  // The class name in front is needed: an unqualified call would pick this override again and
  // recurse without end.
  DefaultAgent::requestOrder(productId, productName, price, payChannel, coins);
}

// Returns true so that HandleMessage reports the message as handled.
bool TolvaUnionAgent::doExit() {
  engine::Log::Info("[SdkAgent] the platform asks the game to quit");
  engine::AppServices::Main().Quit();
  return true;
}

}  // namespace dapple::SdkAgent
