// The views built from the real templates in assets/views, with the game
// manager, the sounds and the store replaced by recorders the tests read.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/textures.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/text.h"
#include "game/core/game_event_manager.h"
#include "game/session/game_session.h"
#include "game/ui/views.h"
#include "ui_test_scene.h"

namespace ui_test {

// Builds the game's view stack for one test and replaces the view service hooks with lambdas that
// append to calls, callTimes and sounds or answer from the fixture's fields. SetUp installs these
// recorders before it builds UIRoot, so requests made during the build are recorded too. A test
// then pushes views, runs frames and compares the calls in order. InstallStore is not part of
// SetUp: a test that needs videos, adverts or orders calls it, then settles the waiting callbacks
// with FinishVideo and FinishOrder. The hooks capture this, so they may be used only while the
// fixture lives.
class ViewsTest : public UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
    UiSystem::Main().SetSpriteLoader([](const std::string& path) { return Textures::Get(path); });
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    Localization::Main().SetCurrentLanguage("English");
    profileData = PlayerData::Inst();
    // A session takes the best score when it is made. A test that sets highestScore later has to
    // make a new session, as the end-of-run test does.
    session = std::make_shared<GameSession>();
    InstallFakeGame();
    // The views' fly-ins and scale-ins run on the tween service.
    TweenService::Main().KillAll();
    // Tweens get their time from the frame loop, so a test moves them on by running frames.
    loop.services().tweens = [](float dt, float unscaled) { TweenService::Main().Tick(dt, unscaled); };
    manager = BuildRoot("views/UIRoot");
    // A fatal failure in SetUp makes GoogleTest skip the test body, so tests use manager without
    // checking it.
    ASSERT_NE(manager, nullptr);
  }

  void TearDown() override {
    TweenService::Main().KillAll();
    UiSceneTest::TearDown();
  }

  // The game manager and friends, as calls written to `calls`.
  void InstallFakeGame() {
    ViewServices& s = ViewServices::Main();
    s.cleanUpGameState = [this] { Note("cleanUp"); };
    s.releaseMemory = [this] { Note("release"); };
    // Forwards to a member coroutine. A lambda that was itself a coroutine would read its captures
    // through the closure, which would then have to outlive the suspended routine.
    s.warmMapPools = [this]() -> Routine { return WarmPools(); };
    s.prepareGameSession = [this](const std::string& id) {
      Note("prepare " + id);
      stackAtPrepare = manager->stack->count();
    };
    s.startGameSession = [this] {
      Note("start");
      stackAtStart = manager->stack->count();
    };
    s.startMusic = [this] { Note("music"); };
    s.continueSession = [this](const std::string& id) { Note("continue " + id); };
    s.endGameSession = [this](const std::string& id, IntVec2 cell, bool force) {
      Note("end " + id + " " + std::to_string(cell.x) + "," + std::to_string(cell.y) + (force ? " force" : ""));
    };
    // Reads the field at each call, so a test that replaces session is followed.
    s.currentSession = [this] { return session; };
    s.quitApplication = [this] { Note("quit"); };
    s.changeCube = [this](const std::string& id) { Note("change " + id); };
    s.playSound = [this](const std::string& name) { sounds.push_back(name); };
  }
  Routine WarmPools() {
    Note("warm");
    for (int i = 0; i < kWarmFrames; ++i) co_await NextFrame();
    Note("warmed");
  }
  // Fills both lists together: one index gives a call and its game time, which lets the loading
  // test measure waits by subtraction.
  void Note(const std::string& what) {
    calls.push_back(what);
    callTimes.push_back(Time::time());
  }
  int CallIndex(const std::string& what) const {
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i] == what) return static_cast<int>(i);
    }
    return -1;
  }
  // Returns a text naming the path when the label is missing, so a failed comparison shows where
  // it looked.
  std::string Label(const std::string& path) {
    GameObject* o = scene.Find(path);
    Text* text = o ? o->GetComponent<Text>() : nullptr;
    return text ? text->text : "<no label at " + path + ">";
  }
  bool Active(const std::string& path) { return scene.Find(path) != nullptr; }
  template <class T>
  bool OnStack() {
    for (StackableView* v : manager->stack->views()) {
      if (dynamic_cast<T*>(v)) return true;
    }
    return false;
  }

  // The store, adverts and channel, scripted: what is ready, which tags the
  // channel has, and the callbacks the views handed in, answered when a test says.
  struct ScriptedStore {
    bool videoReady = false;
    bool interstitialReady = false;
    std::vector<std::string> tags;
    std::vector<std::string> videosShown;
    std::vector<std::function<void(bool)>> videoCallbacks;
    struct Order {
      int index;
      std::function<void(bool)> done;
    };
    std::vector<Order> orders;
    int interstitialsShown = 0;
    int interstitialLoads = 0;
    int packSize = -1;  // when set, every pack grants this many coins
  };
  void InstallStore() {
    ViewServices& s = ViewServices::Main();
    s.isRewardVideoReady = [this](const std::string&) { return store.videoReady; };
    s.showRewardVideo = [this](const std::string& placement, std::function<void(bool)> done) {
      store.videosShown.push_back(placement);
      store.videoCallbacks.push_back(std::move(done));
    };
    s.isInterstitialReady = [this] { return store.interstitialReady; };
    s.showInterstitial = [this] { ++store.interstitialsShown; };
    s.loadInterstitial = [this] { ++store.interstitialLoads; };
    s.buyCoin = [this](int index, std::function<void(bool)> done) { store.orders.push_back({index, std::move(done)}); };
    s.hasTag = [this](const std::string& tag) {
      return std::find(store.tags.begin(), store.tags.end(), tag) != store.tags.end();
    };
    s.exitThroughPlatform = [this] { Note("platform exit"); };
    // With packSize at -1 the table answers: index 0 gives 200, 3 gives 2000, 4 gives 0. A
    // packSize of 0 counts as set.
    s.coinPackSize = [this](int index) {
      static constexpr int kPacks[] = {200, 500, 1000, 2000};
      if (store.packSize >= 0) return store.packSize;
      return index >= 0 && index < 4 ? kPacks[index] : 0;
    };
  }
  // Answers the oldest open video or order.
  void FinishVideo(bool success) {
    ASSERT_FALSE(store.videoCallbacks.empty());
    // Taken out of the list before it is called, so a callback that asks for another video can
    // append to the list.
    auto done = std::move(store.videoCallbacks.front());
    store.videoCallbacks.erase(store.videoCallbacks.begin());
    if (done) done(success);
  }
  void FinishOrder(bool success) {
    ASSERT_FALSE(store.orders.empty());
    auto done = std::move(store.orders.front().done);
    store.orders.erase(store.orders.begin());
    if (done) done(success);
  }
  int Count(const std::vector<std::string>& list, const std::string& what) const {
    return static_cast<int>(std::count(list.begin(), list.end(), what));
  }
  bool Click(const std::string& path) { return UiSystem::Main().ClickButton(path); }

  ScriptedStore store;
  static constexpr int kWarmFrames = 3;
  PlayerData* profileData = nullptr;
  std::shared_ptr<GameSession> session;
  UIManager* manager = nullptr;
  std::vector<std::string> calls;
  std::vector<double> callTimes;
  std::vector<std::string> sounds;
  // A depth no test expects: if the hook never runs, a comparison with 0 fails.
  size_t stackAtPrepare = 99;
  size_t stackAtStart = 99;
};

}  // namespace ui_test
