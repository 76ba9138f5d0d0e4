// The session spine in the real game scene, headless: the start flow up to
// the preview, then a run through its turning points.
#include <gtest/gtest.h>

#include "game_scene_fixture.h"
#include "game/core/game_event_manager.h"
#include "game/session/game_manager.h"
#include "game/core/global.h"
#include "game/data/player_data.h"
#include "game/map/map.h"
#include "game/map/res_keeper.h"
#include "engine/render/material.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_stack.h"
#include "game/ui/views.h"

using namespace engine;
using namespace dapple;

namespace {

// Drives GameManager directly in the built game scene and checks its flags, the profile and the
// view on top of the UI stack. Tests first run 300 frames, five seconds at 60 a second, so the
// start flow can reach the preview; those that play then pop the views and start a session
// themselves. The fixed seed 7 gives the tests the same random source. GameManager, UIManager,
// PlayerData and the clock are shared objects, so the order of calls within a test matters.
class GameSceneTest : public session_test::GameSceneFixture {
 protected:
  GameSceneTest() : GameSceneFixture(7) {}
  void Frames(int n) { loop.Run(n, 1.0 / 60); }
  // Returns null when there is no stack, when it has no top view, or when the top view is of
  // another type, so a check against null covers all three.
  template <class T>
  T* Top() {
    UIStack* stack = UIManager::Inst()->stack.Get();
    StackableView* top = stack ? stack->topView() : nullptr;
    return dynamic_cast<T*>(top);
  }
};

TEST_F(GameSceneTest, StartFlowReachesThePreviewWithTheMapBuilt) {
  Frames(300);
  GameManager* manager = GameManager::Inst();
  ASSERT_NE(Top<PreviewUI>(), nullptr);
  EXPECT_FALSE(manager->gameRunning);
  ASSERT_TRUE(manager->session);
  ASSERT_TRUE(manager->playerCube);
  const Vec3 cube = manager->playerCube->transform().position();
  // The start position is two-dimensional: its y is compared with the world's z, not with the
  // height.
  EXPECT_NEAR(cube.x, Global::startPos.x, 1e-4);
  EXPECT_NEAR(cube.z, Global::startPos.y, 1e-4);
  Map* map = manager->map.Get();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->mapStage.size(), 4u);
  // The window is 20 by 24 tiles, so 480 are expected to be active.
  EXPECT_EQ(map->activeTiles.size(), 20u * 24u);
  EXPECT_TRUE(manager->ROOT->activeSelf());
}

TEST_F(GameSceneTest, ARunThroughItsTurningPoints) {
  Frames(300);
  GameManager* manager = GameManager::Inst();
  ASSERT_NE(Top<PreviewUI>(), nullptr);

  UIManager::Inst()->PopAllViews();
  manager->StartGameSession();
  Frames(2);
  EXPECT_TRUE(manager->gameRunning);
  EXPECT_FALSE(manager->triedContinue);
  EXPECT_NE(Top<InGameUI>(), nullptr);

  // The last cube dies for the first time: the continue offer.
  manager->EndGameSession("android", IntVec2{0, 33}, false);
  Frames(2);
  // The first death leaves the run going while the offer is open. It sets triedContinue, and the
  // cell passed in becomes the spawn position.
  EXPECT_TRUE(manager->gameRunning);
  EXPECT_TRUE(manager->triedContinue);
  EXPECT_NE(Top<ContinueUI>(), nullptr);
  EXPECT_EQ(manager->spawnPos, (IntVec2{0, 33}));

  UIManager::Inst()->PopView();
  manager->ContinueSession("android");
  // 40 frames at 1/60 s are about 0.67 s, enough to pass the 0.5 s delay.
  Frames(40);  // the new leader arrives after 0.5 s
  EXPECT_TRUE(manager->gameRunning);
  // The flag outlives the continue, which is how the next death comes to end the run without a
  // second offer.
  EXPECT_TRUE(manager->triedContinue);

  // The next death ends the run directly.
  const int gamesBefore = PlayerData::Inst()->gameCount.val();
  manager->EndGameSession("android", IntVec2{0, 0}, false);
  Frames(2);
  EXPECT_FALSE(manager->gameRunning);
  EXPECT_NE(Top<EndGameUI>(), nullptr);
  // The earlier count was read after the continue, so the one game added belongs to this ending.
  EXPECT_EQ(PlayerData::Inst()->gameCount.val(), gamesBefore + 1);

  // A late call after the end does nothing.
  manager->EndGameSession("android", IntVec2{0, 0}, true);
  Frames(2);
  EXPECT_NE(Top<EndGameUI>(), nullptr);
}

TEST_F(GameSceneTest, ExitingFromPauseEndsTheRunDirectly) {
  Frames(300);
  GameManager* manager = GameManager::Inst();
  UIManager::Inst()->PopAllViews();
  manager->StartGameSession();
  Frames(2);
  // The last argument is true here, so the run ends without an offer although none has been used;
  // triedContinue staying false shows the offer was skipped.
  manager->EndGameSession("android", IntVec2{0, 0}, true);
  Frames(2);
  EXPECT_FALSE(manager->gameRunning);
  EXPECT_FALSE(manager->triedContinue);
  EXPECT_NE(Top<EndGameUI>(), nullptr);
}

// Leaving through the dialog while the in-place pause is on must not leave the
// game frozen: the end-of-run view and the next run run on game time.
TEST_F(GameSceneTest, LeavingFromBothPausesLeavesTheClockRunning) {
  Frames(300);
  GameManager* manager = GameManager::Inst();
  UIManager::Inst()->PopAllViews();
  manager->StartGameSession();
  Frames(2);
  InGameUI* hud = Top<InGameUI>();
  ASSERT_NE(hud, nullptr);
  // This pause has to come first: it has already stopped the clock when the dialog opens, so
  // putting back the scale the dialog saved would leave the game at 0.
  hud->OnClickPauseClean();
  hud->OnClickPause();  // the dialog saves time scale 0
  ASSERT_NE(Top<PauseUI>(), nullptr);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  Top<PauseUI>()->OnClickExit();
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(manager->gameRunning);
  // Game time advances by the scaled step, so at scale 0 the ten frames would leave it equal to
  // this value.
  const double before = Time::time();
  Frames(10);
  EXPECT_GT(Time::time(), before) << "the end-of-run view is not frozen";
  EXPECT_NE(Top<EndGameUI>(), nullptr);

  Time::SetTimeScale(0.0f);  // whatever a view left behind
  UIManager::Inst()->PopAllViews();
  manager->StartGameSession();
  // No frame has run since the start, so StartGameSession itself must have put the scale back to
  // 1.
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(GameSceneTest, TrialCubeCoversThisRunAndOneMorePreparation) {
  Frames(300);
  GameManager* manager = GameManager::Inst();
  PlayerData* profile = PlayerData::Inst();
  // Two units are traced to the end: ChangeCube takes the count from 2 to 1, the next preparation
  // from 1 to 0, and the one after finds none left and returns to the android cube.
  profile->trialCount.set(2);
  profile->activeCubeResId.set("cat");
  manager->ChangeCube("cat");  // the trial starts: one unit used
  EXPECT_EQ(profile->trialCount.val(), 1);
  manager->CleanUpGameState();
  manager->PrepareGameSession("cat");  // the next preparation uses the last unit
  EXPECT_EQ(profile->trialCount.val(), 0);
  EXPECT_EQ(profile->activeCubeResId.val(), "cat");
  manager->CleanUpGameState();
  manager->PrepareGameSession("cat");  // over: back to the cube before the trial
  EXPECT_EQ(profile->activeCubeResId.val(), "android");
}

TEST_F(GameSceneTest, SessionCounters) {
  Frames(300);
  GameSession& s = *GameManager::Inst()->session;
  int keyEvents = 0;
  GameEventManager::Inst()->Subscribe(GE::KeyCountChanged, {nullptr, "t", [&](const EventArgs*) { ++keyEvents; }});
  // Setting 0 on the new session raises no event, while going to 2 raises exactly one.
  s.setKeyCount(0);
  EXPECT_EQ(keyEvents, 0);
  s.setKeyCount(2);
  EXPECT_EQ(keyEvents, 1);
  // A negative count is clamped, so -3 reads back as 0.
  s.setGlobalFrogCount(-3);
  EXPECT_EQ(s.globalFrogCount(), 0);
  // The limit for an effective game is inclusive: 14 falls short and 15 counts.
  s.score = 14;
  EXPECT_FALSE(s.isEffectiveGame());
  s.score = 15;
  EXPECT_TRUE(s.isEffectiveGame());
  s.setCoinCount(42);
  EXPECT_EQ(PlayerData::Inst()->coinCount.val(), 42);
}

}  // namespace

namespace {

TEST_F(GameSceneTest, DefaultColourSchemeForTheFirstThreeGamesThenARandomOther) {
  Frames(300);
  GameManager* manager = GameManager::Inst();
  ResKeeper* keeper = ResKeeper::Inst();
  ASSERT_NE(keeper->defaultColorScheme, nullptr);
  ASSERT_EQ(keeper->otherColorSchemes.size(), 2u);
  PlayerData* profile = PlayerData::Inst();
  // With 0, 1 or 2 games the default holds even when random is on. From 3 games the setting
  // decides: 3 with 0 keeps the default, 3 or 10 with 1 must give another scheme.
  const struct { int games, useRandom; bool expectDefault; } cases[] = {
      {0, 1, true}, {1, 1, true}, {2, 1, true}, {3, 0, true}, {3, 1, false}, {10, 1, false}};
  for (const auto& c : cases) {
    // Both values are set before PrepareGameSession, since the scheme is picked there.
    profile->gameCount.set(c.games);
    profile->useRandomColorScheme.set(c.useRandom);
    manager->CleanUpGameState();
    manager->PrepareGameSession("android");
    const Image* used = Materials::Get("deco_mat")->mainTexture();
    EXPECT_EQ(used == keeper->defaultColorScheme, c.expectDefault) << c.games << "/" << c.useRandom;
    // The two materials must share one texture, or shadowed and unshadowed decoration would show
    // different colours.
    EXPECT_EQ(Materials::Get("deco_mat_noshadow")->mainTexture(), used);
  }
}

}  // namespace
