/*
 * Sells coins and cubes, rewards videos and restores purchases, using SdkManager for requests and
 * the SdkCallback slots for answers. A purchase goes from BuyCoin or BuyCube through Order, which
 * remembers one pending order, and comes back in OnPaySuccess. That method either tells the
 * waiting callback or grants the product itself. Granted order ids are kept in the preference
 * store, so an order delivered twice is granted once and still confirmed. Awake has to run before
 * payment answers can arrive here, and OnDestroy empties the slots again.
 */
#include "game/sdk/sdk_store.h"

#include <algorithm>
#include <exception>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/prefs/preference_store.h"
#include "game/core/func_runner.h"
#include "game/data/player_data.h"
#include "engine/platform/android_bridge.h"
#include "game/data/encrypt_handler.h"
#include "game/sdk/platform_plugins.h"
#include "game/sdk/sdk_callback.h"
#include "game/sdk/sdk_manager.h"

namespace dapple {
namespace {

const char* PlatformName() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__)
  return "OSXPlayer";
#elif defined(_WIN32)
  return "WindowsPlayer";
#else
  return "LinuxPlayer";
#endif
}

// Compares with the display text, which is also what BuyCoin sends as the product id, so a paid
// coin order is found again here. The pointer leads into the static table and is not owned by the
// caller.
const SDKManager::CoinEntry* CoinByProduct(std::string_view productId) {
  for (const SDKManager::CoinEntry& entry : SDKManager::ProductCoinTiers) {
    if (entry.display == productId) return &entry;
  }
  return nullptr;
}

// Matches the table's key, not the store's product id: "cat" is found, "com.tolva.dappledash.cat"
// is not.
bool IsCubeKey(std::string_view key) {
  return std::any_of(SDKManager::ProductCubes.begin(), SDKManager::ProductCubes.end(),
                     [key](const auto& entry) { return entry.first == key; });
}

}  // namespace

// BuyCoin picks a row by its position, so changing the order of the rows changes what an index
// buys.
const std::vector<SDKManager::CoinEntry> SDKManager::ProductCoinsAndroid = {
    {"200", 200, "com.morvanta.dappledash.coin_tier1", 100},
    {"500", 500, "com.morvanta.dappledash.coin_tier2", 200},
    {"1000", 1000, "com.morvanta.dappledash.coin_tier3", 400},
    {"2000", 2000, "com.morvanta.dappledash.coin_tier4", 800},
};
const std::vector<SDKManager::CoinEntry> SDKManager::ProductCoinsIOS = {
    {"200", 200, "10105912", 100},
    {"500", 500, "10105913", 200},
    {"1000", 1000, "10105914", 400},
    {"2000", 2000, "10105915", 800},
};
// BuyCoin and CoinByProduct both read through this reference, so selling and granting use the same
// table.
const std::vector<SDKManager::CoinEntry>& SDKManager::ProductCoinTiers = SDKManager::ProductCoinsAndroid;

const SDKManager::CubeTable SDKManager::ProductCubesAndroid = {
    {"android", "never used"},
    {"castle", "com.tolva.dappledash.castle"},
    {"cat", "com.tolva.dappledash.cat"},
    {"chicken", "com.tolva.dappledash.chicken"},
    {"ghost", "com.tolva.dappledash.ghost"},
    {"gou01", "com.tolva.dappledash.gou01"},
    {"turtle", "com.tolva.dappledash.turtle"},
    {"penguin", "com.tolva.dappledash.penguin"},
    {"alien", "com.tolva.dappledash.alien"},
    {"princess", "com.tolva.dappledash.princess"},
    {"panzer", "com.tolva.dappledash.panzer"},
    {"treant", "com.tolva.dappledash.treant"},
    {"lion", "com.tolva.dappledash.lion"},
    {"owl", "com.tolva.dappledash.owl"},
    {"knight", "com.tolva.dappledash.knight"},
    {"bronman", "com.tolva.dappledash.bronman"},
    {"godzilla", "com.tolva.dappledash.godzilla"},
    {"beaver", "com.tolva.dappledash.beaver"},
};
// The keys match those of the Android table. ToProductKey searches both tables, so a number from
// this one leads back to a key whichever table ProductCubes refers to.
const SDKManager::CubeTable SDKManager::ProductCubesIOS = {
    {"android", "never used"}, {"castle", "10105916"},   {"cat", "10105917"},     {"chicken", "10105918"},
    {"ghost", "10105919"},     {"gou01", "10105920"},    {"turtle", "10105921"},  {"penguin", "10105922"},
    {"alien", "10105923"},     {"princess", "10105924"}, {"panzer", "10105925"},  {"treant", "10105926"},
    {"lion", "10105927"},      {"owl", "10105928"},      {"knight", "10105929"},  {"bronman", "10105930"},
    {"godzilla", "10105931"},  {"beaver", "10105932"},
};
const SDKManager::CubeTable& SDKManager::ProductCubes = SDKManager::ProductCubesAndroid;

// The slots look the object up through Inst() when an answer comes and hold no pointer to it. The
// advert slot is filled later, by SetVideoCompleteListener.
void SDKManager::Awake() {
  // Answers may come at any time, also for an order of an earlier start.
  SdkCallback::onPaySuccess = [](const std::string& productId, const std::string& orderId) {
    return SDKManager::Inst()->OnPaySuccess(productId, orderId);
  };
  SdkCallback::onRestoreSuccess = [](const std::string& productId, const std::string& orderId) {
    return SDKManager::Inst()->OnRestoreSuccess(productId, orderId);
  };
  SdkCallback::onPayFail = [](const std::string& productId) { SDKManager::Inst()->OnPayFail(productId); };
}

void SDKManager::OnDestroy() {
  SdkCallback::onPaySuccess = nullptr;
  SdkCallback::onRestoreSuccess = nullptr;
  SdkCallback::onPayFail = nullptr;
  SdkCallback::onAdComplete = nullptr;
}

bool SDKManager::IsRewardVideoReady(const std::string&) {
  return SdkManager::Instance().canShowAd(SdkCallback::AD_VIDEO, "");
}

void SDKManager::SetVideoCompleteListener(DoneCallback listener) {
  OnVideoComplete = std::move(listener);
  SdkCallback::onAdComplete = [](const std::string& adTag) { SDKManager::Inst()->OnAdComplete(adTag); };
}

void SDKManager::OnAdComplete(const std::string& adTag) {
  if (adTag != SdkCallback::AD_VIDEO) return;
  // One reward per video shown: a repeated completion finds nothing pending.
  if (!videoPending_) {
    engine::Log::Warning("[SDKManager] video completion without a video shown; ignored");
    return;
  }
  // Cleared before the listener runs, so a listener that starts the next video does not have the
  // new pending mark wiped.
  videoPending_ = false;
  lastRewardVideoCompleted = true;
  // The call goes through a copy, so the listener may set another listener while it is running.
  if (DoneCallback listener = OnVideoComplete) listener(true);
}

void SDKManager::ShowRewardVideo(const std::string&) {
  lastRewardVideoCompleted = false;
  lastRewardVideoClosed = false;
  // Set before showAd; a completion arriving during that call would otherwise be ignored as not
  // pending.
  videoPending_ = true;
  SdkManager::Instance().showAd(SdkCallback::AD_VIDEO, "");
}

bool SDKManager::isInterstitialReady() { return SdkManager::Instance().canShowAd(SdkCallback::AD_INTERSTITIAL, ""); }

void SDKManager::ShowInterstitial() { SdkManager::Instance().showAd(SdkCallback::AD_INTERSTITIAL, ""); }

void SDKManager::RewardVideoClosed() {
  engine::Log::Info("reward video closed");
  lastRewardVideoClosed = true;
  CheckReward();
}

void SDKManager::CheckReward() {
  if (!lastRewardVideoCompleted || !lastRewardVideoClosed) return;
  if (DoneCallback listener = OnVideoComplete) listener(true);
}

void SDKManager::DummyVideoComplete() {
  if (DoneCallback listener = OnVideoComplete) listener(true);
}

// Only one order can wait. If "cat" is replaced by "owl" and the payment for "cat" arrives
// afterwards, it does not match the pending order, so OnPaySuccess grants it directly and "owl"
// goes on waiting. The replaced order's callback is not called.
void SDKManager::Order(std::string productId, std::string price, DoneCallback done) {
  if (pending_) engine::Log::Info("[SDKManager] order of '" + pending_->productId + "' replaced by a new one");
  pending_ = PendingOrder{productId, std::move(done)};
  SdkManager::Instance().requestOrder(productId, productId, price, "0", "");
}

bool SDKManager::BuyCoin(int index, DoneCallback OnPurchaseDone) {
  // With four tiers the valid indexes are 0 to 3. True from this method means the order was sent,
  // not that it was paid.
  if (index < 0 || static_cast<size_t>(index) >= ProductCoinTiers.size()) {
    engine::Log::Error("[SDKManager] no coin pack " + std::to_string(index));
    return false;
  }
  OnPurchaseCoinDone = OnPurchaseDone;
  const CoinEntry& entry = ProductCoinTiers[static_cast<size_t>(index)];
  Order(entry.display, std::to_string(entry.priceCent), std::move(OnPurchaseDone));
  return true;
}

bool SDKManager::BuyCube(const std::string& resId, DoneCallback OnPurchaseDone) {
  OnPurchaseCubeDone = OnPurchaseDone;
  if (!IsCubeKey(resId)) {
    engine::Log::Error("[SDKManager] '" + resId.substr(0, 64) + "' is not a cube product");
    return false;
  }
  // The key itself travels as the product id, which is why OnPaySuccess can hand it to
  // GrantDirectly unchanged.
  Order(resId, "100", std::move(OnPurchaseDone));
  return true;
}

void SDKManager::RestorePurchases(std::function<void()>) {
  engine::Log::Info(std::string("RestorePurchases FAIL. Not supported on this platform. Current = ") + PlatformName());
}

void SDKManager::RestorePurchaseKeys(std::function<void(const std::string& cubeKey)> onCubeKey) {
  // Stored before the request goes out, because OnRestoreSuccess reports each newly granted key
  // through it. It is a copy, as the plug-in's slot takes the original.
  restoredKey_ = onCubeKey;
  // The publisher's plug-in names products as it finishes them (mapped to keys there).
  TolvaPlugin::Inst()->OnRestorePurchaseCB = std::move(onCubeKey);
  SdkManager::Instance().restoreAllOrders("");
  RestorePurchases({});
}

// An empty result means there is no usable price: no answer, an answer that is not text, an empty
// one, one over 32 bytes or one that is not valid UTF-8.
std::string SDKManager::ProductPrice(const std::string& productId) {
  constexpr size_t kMaxPrice = 32;  // a price label, not a page of text
  if (productId.empty()) return {};
  const std::optional<engine::BridgeValue> answer =
      engine::AndroidBridge::Current().CallActivityMethod("getPrice", {productId});
  const std::string* text = answer ? std::get_if<std::string>(&*answer) : nullptr;
  if (!text || text->empty()) return {};
  if (text->size() > kMaxPrice || !EncryptHandler::IsValidUtf8(*text)) {
    engine::Log::Warning("[SDKManager] unusable price for '" + productId.substr(0, 64) + "'; label kept");
    return {};
  }
  return *text;
}

// Accepts a product id from either table or the key itself: "10105917", "com.tolva.dappledash.cat"
// and "cat" all give "cat". Coin products are in neither table and give nullopt.
std::optional<std::string> SDKManager::ToProductKey(std::string_view appleProductId) {
  for (const CubeTable* table : {&ProductCubesAndroid, &ProductCubesIOS}) {
    for (const auto& [key, product] : *table) {
      // The default cube is never sold; its placeholder is no product.
      if (key == "android") continue;
      if (product == appleProductId || key == appleProductId) return key;
    }
  }
  return std::nullopt;
}

// Each failure uses up one of tries, and a retry is scheduled while some remain: starting from 3,
// the third failure brings it to 0 and ends the attempts. With no socialAuthenticate set, the
// attempt counts as failed.
void SDKManager::TrySocialLogin() {
  auto answer = [](bool success) {
    engine::Log::Info(std::string("Game Center authentication result: ") + (success ? "True" : "False"));
    if (success) return;
    SDKManager* self = SDKManager::Inst();
    --self->tries;
    if (self->tries > 0) FuncRunner::Inst()->Run(5.0f, [] { SDKManager::Inst()->TrySocialLogin(); });
  };
  if (socialAuthenticate) {
    socialAuthenticate(answer);
  } else {
    answer(false);
  }
}

// The record is a JSON list of order ids, oldest first. A missing record reads as an empty list;
// an unreadable one does too, and the next RecordGrant writes over it.
std::vector<std::string> SDKManager::GrantedOrders() const {
  const std::string text = engine::PreferenceStore::Main().GetString(kGrantedOrdersKey, "[]");
  try {
    nlohmann::json list = nlohmann::json::parse(text);
    return list.get<std::vector<std::string>>();
  } catch (const std::exception& error) {
    engine::Log::Error(std::string("[SDKManager] granted-order record unreadable (") + error.what() +
                       "); starting a new one");
    return {};
  }
}

bool SDKManager::WasGranted(const std::string& orderId) const {
  const std::vector<std::string> granted = GrantedOrders();
  return std::find(granted.begin(), granted.end(), orderId) != granted.end();
}

void SDKManager::RecordGrant(const std::string& orderId) {
  std::vector<std::string> granted = GrantedOrders();
  granted.push_back(orderId);
  // Drops the oldest ids from the front. If the limit were 3 and the list held 4, only the first
  // would go; an id that has been dropped is no longer recognised by WasGranted.
  if (granted.size() > kGrantedOrdersKept) granted.erase(granted.begin(), granted.end() - kGrantedOrdersKept);
  engine::PreferenceStore::Main().SetString(kGrantedOrdersKey, nlohmann::json(granted).dump());
  // Saved at once, before the caller returns true and the order may be confirmed to the store.
  engine::PreferenceStore::Main().Save();
}

// Does not look at the order record: calling it twice for a coin pack adds the coins twice.
// Callers test WasGranted first and call RecordGrant after. False means the product is neither a
// coin pack nor a cube, and nothing has changed.
bool SDKManager::GrantDirectly(const std::string& productId) {
  PlayerData* data = PlayerData::Inst();
  if (const CoinEntry* coins = CoinByProduct(productId)) {
    data->coinCount.set(data->coinCount.val() + coins->coinCount);
    engine::Log::Info("[SDKManager] " + std::to_string(coins->coinCount) + " coins granted");
    return true;
  }
  if (IsCubeKey(productId)) {
    data->MarkCubeOwned(productId);
    engine::Log::Info("[SDKManager] cube '" + productId + "' granted");
    return true;
  }
  return false;
}

bool SDKManager::OnPaySuccess(const std::string& productId, const std::string& orderId) {
  if (WasGranted(orderId)) {
    // A re-delivered order: granted before, confirm again so the store stops sending it.
    engine::Log::Warning("[SDKManager] order '" + orderId + "' was granted already");
    return true;
  }
  if (pending_ && pending_->productId == productId) {
    // The callback is moved out and the pending order cleared before the call, so the callback may
    // place a new order without losing it.
    DoneCallback done = std::move(pending_->done);
    pending_.reset();
    RecordGrant(orderId);
    if (done) done(true);
    return true;
  }
  // No purchase of this product is waiting (an earlier start, or another
  // product): the order is real, so it is granted here and recorded.
  if (!GrantDirectly(productId)) {
    engine::Log::Warning("[SDKManager] payment for unknown product '" + productId.substr(0, 64) + "' not granted");
    // The id is left unrecorded, so a later delivery of this order is tried afresh instead of
    // being taken as granted.
    return false;
  }
  RecordGrant(orderId);
  return true;
}

// Restores cubes only. An order already on record returns true without reporting its key again, so
// it can be confirmed.
bool SDKManager::OnRestoreSuccess(const std::string& productId, const std::string& orderId) {
  if (WasGranted(orderId)) return true;
  std::optional<std::string> key = ToProductKey(productId);
  if (!key) {
    engine::Log::Warning("[SDKManager] restored product '" + productId.substr(0, 64) + "' is no cube; not granted");
    return false;
  }
  // Ownership is set and the order recorded before the key is reported, so the listener already
  // finds the cube owned.
  PlayerData::Inst()->MarkCubeOwned(*key);
  RecordGrant(orderId);
  if (auto report = restoredKey_) report(*key);
  return true;
}

// Once the pending order is gone, a payment that still arrives for the product is granted through
// GrantDirectly.
void SDKManager::OnPayFail(const std::string& productId) {
  engine::Log::Info("[SDKManager] payment failed: " + productId.substr(0, 64));
  pending_.reset();
}

}  // namespace dapple
