// ViewServices: what the screens ask of the rest of the game, in one place.
// Every entry starts out calling the real thing (the game manager, the map
// pools, the resource caches, the audio manager, the application); tests put
// their own in and call Reset afterwards. Entries whose owners do not exist
// yet (the store facade for reward videos) answer with a safe fallback.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/routine/routine.h"
#include "game/map/int_vec2.h"

namespace dapple {

class GameSession;

struct ViewServices {
  // Game manager.
  std::function<void()> cleanUpGameState;
  std::function<void(const std::string& cubeResId)> prepareGameSession;
  std::function<void()> startGameSession;
  std::function<void(const std::string& cubeResId)> changeCube;
  std::function<void(const std::string& cubeResId)> continueSession;
  std::function<void(const std::string& cubeResId, IntVec2 spawnPos, bool forceDirectExit)> endGameSession;
  std::function<std::shared_ptr<GameSession>()> currentSession;

  // Loading: free cached resources nobody holds; warm the map's object pools (a routine run to its end).
  std::function<void()> releaseMemory;
  std::function<engine::Routine()> warmMapPools;

  // Music of a run.
  std::function<void()> startMusic;

  // The store, advert and channel facade. Until the platform services are
  // wired in, no video or interstitial is ever ready, no purchase is ever
  // reported as done and no channel tag is set, so the offers that need them
  // stay hidden and nothing is granted or charged that did not happen.
  // Callbacks may arrive late (after the asking view closed): views hand in
  // callbacks that hold them by weak reference only.
  std::function<bool(const std::string& placement)> isRewardVideoReady;
  std::function<void(const std::string& placement, std::function<void(bool success)> done)> showRewardVideo;
  std::function<bool()> isInterstitialReady;
  std::function<void()> showInterstitial;
  // Coin pack by index into the store's coin tiers; `done` is called with true
  // once per granted purchase and never on a failed or cancelled payment.
  std::function<void(int tierIndex, std::function<void(bool success)> done)> buyCoin;
  // A cube by its key; false when the key is not a product (nothing ordered).
  std::function<bool(const std::string& cubeResId, std::function<void(bool success)> done)> buyCube;
  std::function<void(std::function<void()> done)> restorePurchases;
  // Restoring earlier purchases, reported one product key (a cube's resId, a
  // coin pack's key) at a time; a store that cannot restore reports none.
  std::function<void(std::function<void(const std::string& productKey)> onProductKey)> restorePurchaseKeys;
  // The store's localised price of a product ("HK$ 8.00"), on channels whose
  // platform prices its products; empty elsewhere, and the label keeps its text.
  std::function<std::string(const std::string& productId)> productPrice;
  // Channel configuration tags ("HealthyGame", "ExitFromAndroid", "PaidDownload", ...); never throws.
  std::function<bool(const std::string& tag)> hasTag;
  // Leaving through the platform (channels with "ExitFromAndroid").
  std::function<void()> exitThroughPlatform;
  // The native share: text, the picture's path and a subject.
  std::function<void(const std::string& text, const std::string& imagePath, const std::string& subject)> share;

  // Asks the advert network to have an interstitial ready next time.
  std::function<void()> loadInterstitial;

  // Screens that other parts of the game own: the cube shop (over the shared
  // backdrop), the settings, and the share card for a cube with the action its
  // back button runs. openShareCard answers false when no card could be shown.
  std::function<void()> openCubeShop;
  std::function<void()> openSettings;
  std::function<bool(const std::string& cubeResId, std::function<void()> onBack)> openShareCard;

  // Coins granted by coin pack `tierIndex` of the store's table; 0 for an index it does not have.
  std::function<int(int tierIndex)> coinPackSize;
  // The profile's coin balance changed outside a run's events: views that show it refresh.
  std::function<void()> coinsChanged;
  // A sound of the screens: "click", "blink", "woop" or "pickup".
  std::function<void(const std::string& name)> playSound;

  // Leaving the application (the back key on the preview).
  std::function<void()> quitApplication;

  static ViewServices& Main();
  // Puts every entry back to the real game.
  static void Reset();
};

}  // namespace dapple
