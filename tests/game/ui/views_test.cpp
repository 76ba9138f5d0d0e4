// The screens of a run built from the real templates in assets/views: the
// hand-over from login to loading, the loading routine's order, the preview's
// offers and start, the HUD's counters, the continue offer and the end of a run.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/platform/app_services.h"
#include "engine/render/textures.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/text.h"
#include "game/presentation/audio_manager.h"
#include "engine/physics/physics_registration.h"
#include "game/cubes/cube_spec.h"
#include "game/session/game_registration.h"
#include "game/core/game_event_manager.h"
#include "game/session/game_session.h"
#include "game/ui/views.h"
#include "engine/ui/ui_model_view.h"
#include "game/cubes/cube.h"
#include "views_fixture.h"

namespace ui_test {

// Drives the real view templates through a run and checks the recorded calls, the view stack, the
// labels and the player's profile. A typical case pushes a view, hands it the session if it needs
// one, runs a frame, clicks a button by its scene path and compares the outcome. Four
// parameterised suites run one body over a table of rows, for the key offer, the side buttons, the
// score effect and the continue price. Durations are stepped with Frames and Seconds at sixty
// frames a second. The last case connects static platform callbacks and has to clear them itself.
TEST_F(ViewsTest, UiRootRegistersEveryScreenAndLoadsCleanly) {
  // The fixture built the root before any log was captured, so the scene and the resources are
  // cleared and the root is built again under the capture.
  scene.Clear();
  Resources::Clear();
  LogCapture log;
  manager = BuildRoot("views/UIRoot");
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.Count(LogLevel::Error), 0u);
  for (const std::type_info* type : {&typeid(LoginUI), &typeid(LoadingUI), &typeid(PreviewUI), &typeid(InGameUI),
                                     &typeid(ContinueUI), &typeid(PauseUI), &typeid(EndGameUI)}) {
    EXPECT_TRUE(UIManager::IsRegistered(*type)) << Component::ShortTypeName(*type);
  }
  EXPECT_FALSE(manager->background->activeSelf());
  EXPECT_TRUE(manager->stack->empty());
}

TEST_F(ViewsTest, LoginHandsOverToLoadingWhichRunsTheLoadingStepsInOrder) {
  profileData->activeCubeResId.set("cat");
  LogCapture log;
  manager->PushView<LoginUI>(UIPushFlags::NONE);
  // Login gives way to loading inside the push itself, before any frame runs, so the count is 1
  // and not 2.
  EXPECT_EQ(manager->stack->count(), 1u);
  EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr);
  EXPECT_TRUE(manager->background->activeSelf());
  EXPECT_EQ(calls, std::vector<std::string>{"cleanUp"});

  // The two waits of 0.2 s and the three warm-up frames take about 0.45 s; the rest of the second
  // is left for the view's exit routine.
  Seconds(1.0);
  ASSERT_EQ(calls, (std::vector<std::string>{"cleanUp", "release", "warm", "warmed", "prepare cat"}));
  // A wait can only end on a frame, so it may overshoot by up to one frame; the small extra term
  // covers rounding.
  EXPECT_NEAR(callTimes[1] - callTimes[0], 0.2, kFrame + 1e-6);
  EXPECT_NEAR(callTimes[2] - callTimes[1], 0.2, kFrame + 1e-6);
  EXPECT_EQ(stackAtPrepare, 0u) << "the loading view is popped before the run is prepared";
  EXPECT_FALSE(manager->background->activeSelf());
  EXPECT_FALSE(Active("UIRoot/LoadingUI")) << "destroyed after its exit routine";
  EXPECT_FALSE(Active("UIRoot/LoginUI"));
  // No cube templates in the test assets: at most one line for the one display cube.
  EXPECT_LE(log.Count(LogLevel::Error), 1u);
}

TEST_F(ViewsTest, LoadingTextCountsOneToThreeDots) {
  struct Case {
    float time;
    int dots;
  };
  // The rows sit close to the steps: 0.1 and 0.3 give two dots, 0.4 and 0.66 three, 0.7 one again.
  // 1.0 still belongs to that one-dot stretch, and two dots return by 1.05.
  for (const Case& c : {Case{0.0f, 1}, Case{0.1f, 2}, Case{0.3f, 2}, Case{0.4f, 3}, Case{0.66f, 3}, Case{0.7f, 1},
                        Case{1.0f, 1}, Case{1.05f, 2}}) {
    EXPECT_EQ(LoadingUI::DotCount(c.time), c.dots) << "time " << c.time;
  }
  // An empty routine leaves no warm-up to wait for. The view is still open after the 12 frames
  // below, because its own two waits take 0.4 s.
  ViewServices::Main().warmMapPools = [] { return Routine(); };
  LoadingUI* view = manager->PushView<LoadingUI>(UIPushFlags::NONE);
  Frames(12);  // 0.2 s at half speed: time 0.1, two dots
  EXPECT_NEAR(view->time, 0.1f, 1e-4f);
  EXPECT_EQ(Label("UIRoot/LoadingUI/loadingText"), "Loading..");
}

TEST_F(ViewsTest, LoadingCubeTurnsInsideAModelPanel) {
  ViewServices::Main().warmMapPools = [] { return Routine(); };
  LoadingUI* view = manager->PushView<LoadingUI>(UIPushFlags::NONE);
  GameObject* cube = view->cube.Get();
  ASSERT_NE(cube, nullptr) << "a catalog cube is shown";
  EXPECT_EQ(cube->GetComponent<Cube>(), nullptr) << "a model only";
  EXPECT_NE(cube->GetComponentInParent<UiModelView>(), nullptr) << "drawn by a model panel of the view";
  // The direction is compared rather than the angle: 15 frames at one turn a second make 90
  // degrees, and perpendicular directions have a dot product of 0. The tolerance of 0.05 allows
  // about three degrees.
  const Vec3 before = cube->transform().localRotation() * math::kForward;
  Frames(15);  // a quarter of a second: a quarter turn
  const Vec3 after = cube->transform().localRotation() * math::kForward;
  EXPECT_NEAR(glm::dot(before, after), 0.0f, 0.05f);
}

// One row of the key offer: the profile before, whether the bar shows, and coins and keys after
// one click. When offerShown is false the test stops after checking that the bar is absent, so the
// last two values are not compared.
struct KeysOfferCase {
  int gameCount;
  int coins;
  bool offerShown;
  int coinsAfterClick;
  int keysAfterClick;
};
void PrintTo(const KeysOfferCase& c, std::ostream* os) {
  *os << "games " << c.gameCount << ", coins " << c.coins;
}
class PreviewKeysTest : public ViewsTest, public ::testing::WithParamInterface<KeysOfferCase> {};

TEST_P(PreviewKeysTest, KeysForCoinsOfferAndPurchase) {
  const KeysOfferCase c = GetParam();
  profileData->gameCount.set(c.gameCount);
  profileData->coinCount.set(c.coins);
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  Frames(1);
  EXPECT_EQ(Label("UIRoot/PreviewUI/coins/coinText"), std::to_string(c.coins));
  // Fatal on a mismatch, because the click below means nothing if the bar is not as the row says.
  ASSERT_EQ(Active("UIRoot/PreviewUI/getKeyBar"), c.offerShown);
  if (!c.offerShown) return;
  LogCapture quiet;
  // True means that the button took the click, not that the purchase went through: the row with 99
  // coins expects true as well.
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/PreviewUI/getKeyBar"));
  Frames(1);
  EXPECT_EQ(profileData->coinCount.val(), c.coinsAfterClick);
  EXPECT_EQ(session->keyCount(), c.keysAfterClick);
  EXPECT_EQ(Label("UIRoot/PreviewUI/coins/coinText"), std::to_string(c.coinsAfterClick));
  // Unchanged coins mean that the purchase was refused, and then the offer has to stay.
  EXPECT_EQ(Active("UIRoot/PreviewUI/getKeyBar"), c.coinsAfterClick == c.coins) << "the offer goes once bought";
}

// The rows sit on both limits: the offer is absent at 10 games and present at 11, and 99 coins buy
// nothing while 100 do. A purchase takes 100 coins and gives 3 keys, so 250 coins become 150.
INSTANTIATE_TEST_SUITE_P(Offers, PreviewKeysTest,
                         ::testing::Values(KeysOfferCase{10, 500, false, 500, 0},  // the 10th game: no offer yet
                                           KeysOfferCase{11, 100, true, 0, 3},     // exactly the price
                                           KeysOfferCase{11, 99, true, 99, 0},     // one coin short
                                           KeysOfferCase{30, 250, true, 150, 3}));

TEST_F(ViewsTest, PreviewHidesTheTrialBannerWithoutARewardVideo) {
  // InstallStore is not called in this test, so no scripted store reports a video as ready.
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  EXPECT_FALSE(Active("UIRoot/PreviewUI/trialCubeBanner"));
  EXPECT_TRUE(Active("UIRoot/PreviewUI/startButton"));
}

TEST_F(ViewsTest, PreviewStartPopsEveryViewThenStartsTheRunAndTheMusic) {
  manager->PushView<InGameUI>(UIPushFlags::NONE);  // a leftover of the last run
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  Frames(1);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/PreviewUI/startButton"));
  // No frame runs between the click and this check, so both calls have to be made within the
  // click, the run before the music.
  EXPECT_EQ(calls, (std::vector<std::string>{"start", "music"}));
  // Two views were open. The depth was sampled inside the start call, so 0 shows that both were
  // popped first and not merely by the end.
  EXPECT_EQ(stackAtStart, 0u);
}

TEST_F(ViewsTest, BackKeyOnThePreviewLeavesTheApplication) {
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  // The key stays down for three frames but has to count as one press; reacting to the held state
  // would record several quits.
  Frames(3, HoldBack);
  EXPECT_EQ(calls, std::vector<std::string>{"quit"});
}

TEST_F(ViewsTest, InGameCountersFollowTheRunsEvents) {
  // Set before the view is pushed, so that the first label check shows the HUD reading the profile
  // and not reacting to an event.
  profileData->coinCount.set(40);
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  EXPECT_EQ(Label("UIRoot/InGameUI/coins/coinText"), "40");
  GameEventManager* bus = GameEventManager::Inst();
  bus->Dispatch(GE::ChangeCoin, EventArgs{{"deltaCount", 5}});
  // Two friends and the player make the group of three that the score is multiplied by, so this
  // event has to come before AddScore; without it the row would not be worth 3.
  bus->Dispatch(GE::FriendCountChanged, EventArgs{{"count", 2}});
  bus->Dispatch(GE::AddScore);
  // Keys change through the session's setter instead of an event dispatched here, and the label
  // still has to follow.
  session->setKeyCount(2);
  EXPECT_EQ(profileData->coinCount.val(), 45);
  EXPECT_EQ(session->score, 3) << "one row times a group of three";
  EXPECT_EQ(Label("UIRoot/InGameUI/coins/coinText"), "45");
  EXPECT_EQ(Label("UIRoot/InGameUI/scoreText"), "3");
  EXPECT_EQ(Label("UIRoot/InGameUI/keys/keyText"), "2");
}

TEST_F(ViewsTest, InGamePauseButtonAndBackKeyOpenThePauseDialogWhoseExitEndsTheRunDirectly) {
  // The exit at the end passes this id on, which is where the "cat" in the recorded end call comes
  // from.
  profileData->activeCubeResId.set("cat");
  manager->PushView<InGameUI>(UIPushFlags::NONE)->Init(session);
  Frames(1);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/InGameUI/pauseButton"));
  EXPECT_TRUE(OnStack<PauseUI>());
  EXPECT_EQ(Time::timeScale(), 0.0f);
  // Frames still run while the time scale is 0, so the dialog can be built and clicked during the
  // freeze.
  Frames(1);
  EXPECT_EQ(Label("UIRoot/PauseUI/dialog/titleBar/label"), "Continue?");
  EXPECT_EQ(Label("UIRoot/PauseUI/dialog/yesBar/label"), "Continue");
  EXPECT_EQ(Label("UIRoot/PauseUI/dialog/noBar/label"), "Leave");
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/PauseUI/dialog/yesBar"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  Frames(2);
  EXPECT_FALSE(OnStack<PauseUI>());
  EXPECT_TRUE(calls.empty()) << "continuing plays on";

  Frames(1, HoldBack);
  // Lets go of the key in a frame of its own, so the press that opened the dialog is over before
  // the dialog is used.
  Frames(1, ReleaseBack);
  ASSERT_TRUE(OnStack<PauseUI>());
  Frames(1);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/PauseUI/dialog/noBar"));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  // No continue was tried, and still no offer: the run ends at once.
  EXPECT_EQ(calls, std::vector<std::string>{"end cat 0,0 force"});
}

// One row of the controls setting: the stored value, and whether the left and right buttons are
// then visible.
struct ControlCase {
  int showControl;
  bool sideButtons;
};
void PrintTo(const ControlCase& c, std::ostream* os) { *os << "showControl " << c.showControl; }
class HudControlsTest : public ViewsTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(HudControlsTest, InPlacePauseFreezesTimeAndHidesOnlyTheButtonsThePlayerHasOn) {
  const ControlCase c = GetParam();
  profileData->showControl.set(c.showControl);
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  EXPECT_EQ(Active("UIRoot/InGameUI/keyLeft"), c.sideButtons);
  EXPECT_EQ(Active("UIRoot/InGameUI/keyRight"), c.sideButtons);
  EXPECT_FALSE(Active("UIRoot/InGameUI/keyForward")) << "shown only when the halted group is blocked";
  // Half speed tells a restored scale apart from a reset one: resuming has to give back 0.5, and a
  // plain reset would give 1.
  Time::SetTimeScale(0.5f);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/InGameUI/cleanPauseButton"));
  EXPECT_TRUE(hud->paused);
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(Active("UIRoot/InGameUI/pauseButton"));
  EXPECT_FALSE(Active("UIRoot/InGameUI/keyLeft"));
  // The same button pauses and resumes, so it has to stay clickable while the others are hidden.
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/InGameUI/cleanPauseButton"));
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_TRUE(Active("UIRoot/InGameUI/pauseButton"));
  // Resuming may only bring back what the setting allows: with showControl at 0, switching every
  // button on again would fail here.
  EXPECT_EQ(Active("UIRoot/InGameUI/keyLeft"), c.sideButtons);
  EXPECT_EQ(Active("UIRoot/InGameUI/keyRight"), c.sideButtons);
}

INSTANTIATE_TEST_SUITE_P(Settings, HudControlsTest, ::testing::Values(ControlCase{1, true}, ControlCase{0, false}));

TEST_F(ViewsTest, BackKeyDuringTheInPlacePauseOpensADialogThatKeepsTheGameFrozen) {
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  // Two pauses are nested here. This one finds scale 1 and sets 0; the dialog then finds 0 and
  // gives 0 back when it closes; the second call to this method restores the 1.
  hud->OnClickPauseClean();
  Frames(1, HoldBack);
  Frames(1, ReleaseBack);
  ASSERT_TRUE(OnStack<PauseUI>());
  Frames(1);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/PauseUI/dialog/yesBar"));
  Frames(2);
  EXPECT_EQ(Time::timeScale(), 0.0f) << "the dialog gives back the scale it found";
  hud->OnClickPauseClean();
  EXPECT_EQ(Time::timeScale(), 1.0f);
}

TEST_F(ViewsTest, GoingToTheBackgroundOpensTheDialogOnceAndNotOverAnInPlacePause) {
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  AppServices::Main().NotifyPause(true);
  AppServices::Main().NotifyPause(false);
  // Two views are the HUD and one dialog; the return to the foreground neither closes the dialog
  // nor adds another.
  EXPECT_EQ(manager->stack->count(), 2u);
  EXPECT_TRUE(OnStack<PauseUI>());
  Frames(1);
  // The dialog covers the HUD now: a second trip to the background does nothing more.
  AppServices::Main().NotifyPause(true);
  AppServices::Main().NotifyPause(false);
  EXPECT_EQ(manager->stack->count(), 2u);
  UiSystem::Main().ClickButton("UIRoot/PauseUI/dialog/yesBar");
  Frames(2);
  // The dialog is closed and the HUD is on top again, but now paused in place. This is the other
  // state in which going to the background has to open nothing.
  hud->OnClickPauseClean();
  AppServices::Main().NotifyPause(true);
  AppServices::Main().NotifyPause(false);
  EXPECT_FALSE(OnStack<PauseUI>());
}

// One row of the score effect. The pitches fit 1 + 0.04 x (factor - 1), so factor 5 gives 1.16.
// The glows depend on the last factor alone: 2 lights glow 0, 3 lights glow 1, and after 5 none is
// lit. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
struct EffectCase {
  const char* name;
  std::vector<int> factors;  // applied in order
  std::vector<bool> effects;  // glows 0..2 afterwards
  float pitch;
};
void PrintTo(const EffectCase& c, std::ostream* os) { *os << c.name; }
class ScoreEffectTest : public ViewsTest, public ::testing::WithParamInterface<EffectCase> {};

TEST_P(ScoreEffectTest, TheGlowAndTheMusicPitchFollowTheGroupSize) {
  const EffectCase& c = GetParam();
  AudioManager::Inst();  // the scene's music
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  for (int f : c.factors) hud->SetScoreEffect(f);
  for (int i = 0; i < 3; ++i) {
    // The HUD's own answer and the mask object in the scene are checked separately, so the two
    // cannot drift apart unnoticed.
    EXPECT_EQ(hud->FontEffectEnabled(i), c.effects[static_cast<size_t>(i)]) << "glow " << i;
    EXPECT_EQ(Active("UIRoot/InGameUI/scoreText/mask" + std::to_string(i)), c.effects[static_cast<size_t>(i)]);
  }
  EXPECT_FLOAT_EQ(AudioManager::Inst()->targetMusicPitch(), c.pitch);
}

INSTANTIATE_TEST_SUITE_P(
    Factors, ScoreEffectTest,
    ::testing::Values(EffectCase{"Two", {2}, {true, false, false}, 1.04f},
                      EffectCase{"ThreeThenTwo", {3, 2}, {true, false, false}, 1.04f},
                      EffectCase{"ThreeThenOne", {3, 1}, {false, false, false}, 1.0f},
                      EffectCase{"FourThenFive", {4, 5}, {false, false, false}, 1.16f},
                      EffectCase{"TheSameFactorTwice", {3, 3}, {false, true, false}, 1.08f}),
    [](const ::testing::TestParamInfo<EffectCase>& row) { return std::string(row.param.name); });

TEST_F(ViewsTest, TheSameFactorChangesNotEvenTheMusicPitch) {
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  AudioManager::Inst()->SetMusicPitch(0.7f);  // a marker: only a change writes the pitch
  // A new HUD already stands at factor 1, so this is the case without a change. Writing the pitch
  // anyway would replace the marker with 1.0.
  hud->SetScoreEffect(1);
  EXPECT_FLOAT_EQ(AudioManager::Inst()->targetMusicPitch(), 0.7f);
}

TEST_F(ViewsTest, ASecondCoinWithinThePunchUpdatesTheLabelWithoutRestartingIt) {
  profileData->coinCount.set(10);
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  Transform& label = scene.Find("UIRoot/InGameUI/coins/coinText")->transform();
  hud->AddCoin(1);
  EXPECT_TRUE(hud->punching);
  Seconds(0.1);
  // Arrives 0.1 s into a punch of 0.2 s. The label has to read 10 + 1 + 2 = 13 at once, while the
  // running punch keeps its end time. At 0.22 s it is over; a restarted one would last until 0.3
  // s.
  hud->AddCoin(2);
  EXPECT_EQ(Label("UIRoot/InGameUI/coins/coinText"), "13");
  Seconds(0.12);  // the first punch's 0.2 s are over; a restarted one would still run
  EXPECT_FALSE(hud->punching);
  // The punch has to leave the scale at exactly 1, or repeated coins would slowly change the
  // label's size.
  EXPECT_EQ(label.localScale(), Vec3(1.0f));
}

TEST_F(ViewsTest, APickedKeyFliesToItsCounterAndLeavesTheScene) {
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  GameObject* key = GameObject::Create(scene, "key");
  key->transform().SetPosition(Vec3(0, 0.5f, 30));
  // The reference reads as null once the object is destroyed. The raw key pointer would dangle, so
  // only ref may be used after the flight.
  const Ref<GameObject> ref(key);
  GameEventManager::Inst()->Dispatch(GE::KeyFlyOverAnimation, EventArgs{{"o", ref}});
  // The two steps bracket the flight: the key still exists after 0.2 s and has to be gone by 0.4
  // s.
  Seconds(0.2);
  EXPECT_NE(ref.Get(), nullptr) << "still flying";
  Seconds(0.2);
  EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(ViewsTest, ABlockedHaltedGroupShowsTheForwardButtonWhichHidesWhenPressed) {
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  GameEventManager::Inst()->Dispatch(GE::UseMoveForward);
  EXPECT_TRUE(Active("UIRoot/InGameUI/keyForward"));
  // Calls the press handler directly, so hiding the button is tested without going through pointer
  // input.
  hud->OnKeyForwardDown();
  EXPECT_FALSE(Active("UIRoot/InGameUI/keyForward"));
}

// One row of the paid continue: the coins held, and whether they are enough.
struct ContinueCase {
  int coins;
  bool continues;
};
void PrintTo(const ContinueCase& c, std::ostream* os) { *os << "coins " << c.coins; }
class ContinueCoinsTest : public ViewsTest, public ::testing::WithParamInterface<ContinueCase> {};

// The in-game view below takes the coins; a double tap must pay and continue once.
TEST_P(ContinueCoinsTest, ContinueForCoinsPaysOnceEvenWhenTappedTwice) {
  const ContinueCase c = GetParam();
  profileData->coinCount.set(c.coins);
  InGameUI* hud = manager->PushView<InGameUI>(UIPushFlags::NONE);
  hud->Init(session);
  Frames(1);
  manager->PushView<ContinueUI>(UIPushFlags::NONE)->Init("cat");
  Frames(1);
  EXPECT_EQ(Label("UIRoot/ContinueUI/dialog/coins/coinText"), std::to_string(c.coins));
  {
    LogCapture quiet;
    // The first two clicks fall in the same frame and the third comes a frame later, so the guard
    // has to hold both before and after the view has had a chance to close.
    UiSystem::Main().ClickButton("UIRoot/ContinueUI/dialog/coinContBar");
    UiSystem::Main().ClickButton("UIRoot/ContinueUI/dialog/coinContBar");
    Frames(1);
    UiSystem::Main().ClickButton("UIRoot/ContinueUI/dialog/coinContBar");
  }
  Frames(3);
  if (c.continues) {
    EXPECT_EQ(calls, std::vector<std::string>{"continue cat"});
    EXPECT_EQ(profileData->coinCount.val(), c.coins - ContinueUI::kContinuePrice);
    // The HUD that lay below the offer has to be on top and active again, ready to play on.
    EXPECT_EQ(manager->stack->topView(), hud);
    EXPECT_TRUE(hud->gameObject()->activeSelf());
  } else {
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(profileData->coinCount.val(), c.coins);
    EXPECT_NE(dynamic_cast<ContinueUI*>(manager->stack->topView()), nullptr) << "the offer stays open";
  }
}

// The price is 200: exactly 200 is enough and 199 is not. The row with 1000 could pay for all
// three taps, so only there would a repeated charge show in the coins; it has to end at 800.
INSTANTIATE_TEST_SUITE_P(Coins, ContinueCoinsTest,
                         ::testing::Values(ContinueCase{200, true}, ContinueCase{199, false}, ContinueCase{1000, true}));

TEST_F(ViewsTest, SkippingTheContinueOfferEndsTheRun) {
  manager->PushView<InGameUI>(UIPushFlags::NONE)->Init(session);
  manager->PushView<ContinueUI>(UIPushFlags::NONE)->Init("cat");
  Frames(1);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/ContinueUI/dialog/skipButton"));
  // There is no "force" here, unlike the exit from the pause dialog, which ends the run with that
  // flag set.
  EXPECT_EQ(calls, std::vector<std::string>{"end cat 0,0"});
  EXPECT_FALSE(OnStack<ContinueUI>());
}

TEST_F(ViewsTest, EndOfRunRecordsTheRunShowsItAndPlaysAgain) {
  profileData->highestScore.set(5);
  profileData->coinCount.set(77);
  session = std::make_shared<GameSession>();  // remembers the best score before the run: 5
  session->score = 20;
  manager->PushView<InGameUI>(UIPushFlags::NONE)->Init(session);
  EndGameUI* end = manager->PushView<EndGameUI>(UIPushFlags::NONE);
  // Init does the recording: it raises the stored best from 5 to 20 and both game counts from 0 to
  // 1. It runs once here, so each count has to read exactly 1.
  end->Init(session);
  EXPECT_EQ(profileData->highestScore.val(), 20);
  EXPECT_EQ(profileData->gameCount.val(), 1);
  EXPECT_EQ(profileData->effectiveGameCount.val(), 1);
  // Shows the best from before the run, which the session kept, although the profile already holds
  // 20 by now.
  EXPECT_EQ(Label("UIRoot/EndGameUI/highestScore"), "Top 5");
  EXPECT_EQ(Label("UIRoot/EndGameUI/finalScore"), "20");
  EXPECT_EQ(Label("UIRoot/EndGameUI/coins/finalCoin"), "77");
  Frames(1);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/EndGameUI/playButton"));
  EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr);
  EXPECT_EQ(manager->stack->count(), 3u) << "the end-of-run and in-game views stay below";
  EXPECT_EQ(calls, std::vector<std::string>{"cleanUp"});
}

TEST_F(ViewsTest, BackKeyOnTheEndOfRunScreenPlaysAgainOnce) {
  manager->PushView<EndGameUI>(UIPushFlags::NONE)->Init(session);
  // Four frames with the key down have to open one loading view: the end screen and loading make
  // 2, and a repeat on each frame would stack more.
  Frames(4, HoldBack);
  EXPECT_EQ(manager->stack->count(), 2u);
  EXPECT_NE(dynamic_cast<LoadingUI*>(manager->stack->topView()), nullptr);
}

}  // namespace ui_test

namespace ui_test {

// The screens open the shop, the settings and the share card through the game's own services.
TEST_F(ViewsTest, TheShopTheSettingsAndTheShareCardOpenFromTheOtherScreens) {
  // Registered before the first push, so that the templates built from here on find these
  // component types.
  RegisterPhysicsComponents();
  RegisterGameComponents();
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  Frames(20);
  ASSERT_TRUE(UiSystem::Main().ClickButton("UIRoot/PreviewUI/cubeButton"));
  EXPECT_NE(dynamic_cast<SelectCubeUI*>(manager->stack->topView()), nullptr);
  manager->PopAllViews();
  // Gives the popped views frames to finish their exit routines before the next screen opens.
  Frames(20);

  EndGameUI* end = manager->PushView<EndGameUI>(UIPushFlags::NONE);
  end->Init(session);
  Frames(60);
  end->OnClickConfig();
  EXPECT_NE(dynamic_cast<ConfigUI*>(manager->stack->topView()), nullptr);
  manager->PopAllViews();
  Frames(20);

  ViewServices& services = ViewServices::Main();
  // Shared by both cards, so the final count of 1 also shows that the refused card did not call
  // back.
  int backs = 0;
  EXPECT_FALSE(services.openShareCard("unicorn", [&backs] { ++backs; })) << "no such cube: no card";
  EXPECT_TRUE(manager->stack->empty());
  ASSERT_TRUE(services.openShareCard("cat", [&backs] { ++backs; }));
  ShareUI* card = dynamic_cast<ShareUI*>(manager->stack->topView());
  ASSERT_NE(card, nullptr);
  Frames(20);
  // The name in the cube's spec is a localisation key, so the expected text goes through the same
  // lookup as the label.
  EXPECT_EQ(Label("UIRoot/ShareUI/card/cubeName"), Localization::Main().Get(CubeSpec::Find("cat")->name));
  ASSERT_TRUE(UiSystem::Main().ClickButton("UIRoot/ShareUI/card/backButton"));
  EXPECT_EQ(backs, 1);
}

}  // namespace ui_test

#include "game/sdk/platform_plugins.h"
#include "game/ui/platform_link.h"

namespace ui_test {

TEST_F(ViewsTest, ASavedPictureAndAFinishedRestoreAreToldOnScreen) {
  ConnectPlatformViews();
  manager->PushView<PreviewUI>(UIPushFlags::NONE);
  Frames(5);
  // Calls the hook directly, as the platform would after saving, so no picture has to be written.
  NativeShare::onSaved("/home/player/Pictures/dappledash-share-1.png");
  Frames(2);
  EXPECT_NE(dynamic_cast<ModalHintUI*>(manager->stack->topView()), nullptr);
  EXPECT_EQ(Label("UIRoot/ModalHintUI/panel/titleBar/Text"),
            "Picture saved to /home/player/Pictures/dappledash-share-1.png");
  ASSERT_TRUE(UiSystem::Main().ClickButton("UIRoot/ModalHintUI/panel/continueButton"));
  Frames(20);
  EXPECT_TRUE(TolvaPlugin::Dispatch("OnRestoreCompleted", ""));
  Frames(2);
  EXPECT_EQ(Label("UIRoot/ModalHintUI/panel/titleBar/Text"), "Your purchases have been restored.");
  // These hooks are static and outlive the fixture. They are cleared so that a later test in the
  // same process does not call into views that are gone.
  NativeShare::onSaved = nullptr;
  TolvaPlugin::showRestoreHint = nullptr;
  RecordingUI::SetRecorder(nullptr);
  RecordingManager::service = {};
}

}  // namespace ui_test
