// SDKManager: the store, advert and social facade the screens use. It turns
// their requests into the agent bridge's advert and order calls and holds
// the product tables. Every purchase keeps a pending-order record; a payment
// is granted once per order id (recorded in the profile) and only then
// confirmed to the store, so a stale, repeated or re-delivered answer never
// pays twice, and an answer that arrives after a restart is still granted.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/core/singleton.h"

namespace dapple {

class SDKManager : public Singleton<SDKManager> {
 public:
  using DoneCallback = std::function<void(bool success)>;

  struct CoinEntry {
    std::string display;
    int coinCount;
    std::string productIdent;
    int priceCent;
  };
  using CubeTable = std::vector<std::pair<std::string, std::string>>;  // cube key -> product id, in order

  static const std::vector<CoinEntry> ProductCoinsAndroid;
  static const std::vector<CoinEntry> ProductCoinsIOS;
  static const std::vector<CoinEntry>& ProductCoinTiers;
  static const CubeTable ProductCubesAndroid;
  static const CubeTable ProductCubesIOS;
  static const CubeTable& ProductCubes;
  // The profile key of the granted order ids.
  static constexpr const char* kGrantedOrdersKey = "sdkGrantedOrders";
  static constexpr size_t kGrantedOrdersKept = 200;

  int tries = 3;
  DoneCallback OnVideoComplete;
  bool lastRewardVideoCompleted = false;
  bool lastRewardVideoClosed = false;
  DoneCallback OnPurchaseCoinDone;
  DoneCallback OnPurchaseCubeDone;

  void Awake() override;
  void OnDestroy() override;

  bool IsRewardVideoReady(const std::string& tag);
  void SetVideoCompleteListener(DoneCallback listener);
  void ShowRewardVideo(const std::string& tag);
  bool isInterstitialReady();
  void ShowInterstitial();
  void LoadInterstitial() {}
  void RewardVideoClosed();
  void CheckReward();
  void DummyVideoComplete();

  // False (nothing ordered) for an index outside the coin tiers.
  bool BuyCoin(int index, DoneCallback OnPurchaseDone);
  // False (nothing ordered, an error line) for a key that is not a cube product.
  bool BuyCube(const std::string& resId, DoneCallback OnPurchaseDone);
  void RestorePurchases(std::function<void()> func);
  // Asks the store to hand back earlier purchases; each restored cube reaches
  // `onCubeKey` as its cube key (store product ids are mapped back), whichever
  // way the platform answers. Without a store nothing is reported.
  void RestorePurchaseKeys(std::function<void(const std::string& cubeKey)> onCubeKey);
  // The store's localised price of `productId`; empty where the platform does
  // not price its products (the desktop) or answers with no usable text.
  static std::string ProductPrice(const std::string& productId);
  // A store product id (of either cube table, or a cube key itself) -> the cube key; nullopt when unknown.
  static std::optional<std::string> ToProductKey(std::string_view appleProductId);
  void TrySocialLogin();
  void InitAdNetwork() {}
  void InitializePurchasing() {}
  void BuyProductID(const std::string&) {}

  // The platform's social service: answers through `done`. Nothing on the
  // desktop: the answer is a failure.
  static inline std::function<void(std::function<void(bool success)> done)> socialAuthenticate;

  // Answers of the bridge (SdkCallback slots). True when the product is now granted and recorded.
  bool OnPaySuccess(const std::string& productId, const std::string& orderId);
  bool OnRestoreSuccess(const std::string& productId, const std::string& orderId);
  void OnPayFail(const std::string& productId);
  void OnAdComplete(const std::string& adTag);

  bool HasPendingOrder() const { return pending_.has_value(); }
  bool WasGranted(const std::string& orderId) const;

 private:
  struct PendingOrder {
    std::string productId;
    DoneCallback done;
  };
  // Grants `productId` without a waiting screen: coins to the profile, a cube owned.
  bool GrantDirectly(const std::string& productId);
  void RecordGrant(const std::string& orderId);
  std::vector<std::string> GrantedOrders() const;
  void Order(std::string productId, std::string price, DoneCallback done);

  std::optional<PendingOrder> pending_;
  std::function<void(const std::string& cubeKey)> restoredKey_;  // who asked for the last restore
  bool videoPending_ = false;
};

}  // namespace dapple
