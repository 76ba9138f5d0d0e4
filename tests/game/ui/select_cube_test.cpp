// The cube shop on the real templates and cube models, driven through its
// buttons with a scripted store: carousel geometry and halfway selections,
// the look of owned and unowned cubes, the trial and buy buttons' rules, the
// trial keeping the cube to return to, and coin prices on paid downloads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_registration.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_components.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/core/global.h"
#include "game/cubes/cube.h"
#include "game/cubes/cube_spec.h"
#include "game/session/game_registration.h"
#include "game/ui/dynamic_price.h"
#include "game/ui/recording_ui.h"
#include "game/ui/views.h"
#include "ui_test_scene.h"

namespace ui_test {

// Holds a UI root built from the templates, with the services the shop asks for replaced by
// lambdas that read or fill the fields below. A test sets the profile and the switches, calls
// Open, then scrolls or presses buttons through helpers that take paths under kView. The video and
// the store never answer by themselves: they leave a callback that the test calls when it wants
// the result. Open has to run before any helper that uses shop, and again once the view has been
// popped.
class SelectCubeTest : public UiSceneTest {
 protected:
  static constexpr const char* kView = "UIRoot/SelectCubeUI";

  // Assets, language, component registration and services are in place before BuildRoot, which
  // instantiates the templates and so comes last. A fatal failure in SetUp keeps the test body
  // from running, so tests use manager without checking it.
  void SetUp() override {
    UiSceneTest::SetUp();
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    Localization::Main().SetCurrentLanguage("English");
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterGameComponents();
    profileData = PlayerData::Inst();
    ViewServices& s = ViewServices::Main();
    s.isRewardVideoReady = [this](const std::string&) { return videoReady; };
    // Keeps the callback instead of calling it, so a test can look at the state while the video
    // still runs and then end it with true or false.
    s.showRewardVideo = [this](const std::string&, std::function<void(bool)> done) { videoDone = std::move(done); };
    // The order is recorded even when storeTakesOrders is false. The return value only says
    // whether the order was accepted; the outcome of the purchase comes later through orderDone.
    s.buyCube = [this](const std::string& id, std::function<void(bool)> done) {
      orders.push_back(id);
      orderDone = std::move(done);
      return storeTakesOrders;
    };
    s.hasTag = [this](const std::string& tag) { return tag == "PaidDownload" && paidDownload; };
    s.changeCube = [this](const std::string& id) { changedTo.push_back(id); };
    TweenService::Main().Reset();
    // The loop ticks the tweens, so Frames and Seconds move them too. The Reset before it drops
    // whatever an earlier test left running.
    loop.services().tweens = [](float dt, float unscaled) { TweenService::Main().Tick(dt, unscaled); };
    manager = BuildRoot("views/UIRoot");
    ASSERT_NE(manager, nullptr);
  }
  // allowCubePurchase is global and one test clears it, so it is put back here, where a failed
  // assertion in the test body cannot skip it.
  void TearDown() override {
    TweenService::Main().Reset();
    Global::allowCubePurchase = true;
    UiSceneTest::TearDown();
  }

  // Replaces shop with the newly pushed view; a pointer kept from an earlier Open belongs to the
  // popped one.
  SelectCubeUI* Open() {
    shop = manager->PushView<SelectCubeUI>(UIPushFlags::NONE);
    Frames(2);
    return shop;
  }
  // Scrolls to a fractional cube index and lets the view hear of it.
  void ScrollTo(float fractionalIndex) {
    // The scroll range is the content without its two side margins, so index times spacing over
    // that range gives the normalised position. With cubes 300 apart, index 5 lies 1500 along it.
    shop->scroll->SetNormalizedPosition(fractionalIndex * shop->unitPadding /
                                        (shop->ContentWidth() - 2 * shop->windowPadding));
  }
  void Select(const std::string& resId) { ScrollTo(static_cast<float>(CubeSpec::IndexOf(resId))); }
  // Relies on Find passing over hidden objects, so null means hidden or absent. A mistyped path
  // also gives false.
  bool Shown(const std::string& path) { return scene.Find(std::string(kView) + "/" + path) != nullptr; }
  std::string Label(const std::string& path) {
    GameObject* o = scene.Find(std::string(kView) + "/" + path);
    Text* text = o ? o->GetComponent<Text>() : nullptr;
    // The marker text makes a failed comparison print the path that had no label.
    return text ? text->text : "<no label at " + path + ">";
  }
  bool Click(const std::string& path) { return UiSystem::Main().ClickButton(std::string(kView) + "/" + path); }
  // Grey and coloured cubes differ in the shader of the body under the anchor, not in any flag, so
  // the look is read from there.
  std::string ShaderOf(int index) {
    GameObject* cube = shop->cubes[static_cast<size_t>(index)].Get();
    GameObject* body = cube ? cube->Find("anchor/default") : nullptr;
    MeshRenderer* renderer = body ? body->GetComponent<MeshRenderer>() : nullptr;
    return renderer && renderer->material() ? renderer->material()->shader() : "<no mesh>";
  }
  float AnchorHeight(int index) {
    GameObject* anchor = shop->cubes[static_cast<size_t>(index)]->Find("anchor");
    return anchor ? anchor->transform().localScale().y : -1;
  }
  // Runs the game for a quarter of a second and compares the anchor's height exactly: a resting
  // cube must not change at all. The time passes for the rest of the scene as well.
  bool Bouncing(int index) {
    const float before = AnchorHeight(index);
    Seconds(0.25);
    return AnchorHeight(index) != before;
  }

  PlayerData* profileData = nullptr;
  UIManager* manager = nullptr;
  SelectCubeUI* shop = nullptr;
  bool videoReady = false;
  bool paidDownload = false;
  bool storeTakesOrders = true;
  std::function<void(bool)> videoDone;
  std::function<void(bool)> orderDone;
  std::vector<std::string> orders;
  std::vector<std::string> changedTo;
};

TEST_F(SelectCubeTest, TheCarouselHoldsEveryCubeAtItsPlace) {
  Open();
  const int n = static_cast<int>(CubeSpec::table().size());
  // n cubes have n - 1 gaps of 300; the other 800 does not depend on the number of cubes.
  EXPECT_EQ(shop->ContentWidth(), (n - 1) * 300.0f + 800.0f);
  EXPECT_NEAR(shop->scroll->contentWidth(), shop->ContentWidth(), 0.01f);
  ASSERT_EQ(shop->cubes.size(), static_cast<size_t>(n));
  ScrollTo(5);
  Frames(1);
  for (int i = 0; i < n; ++i) {
    GameObject* cube = shop->cubes[static_cast<size_t>(i)].Get();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->name(), CubeSpec::table()[static_cast<size_t>(i)].resId);
    // Along the content 300 apart, the selected one in the middle of the stage.
    EXPECT_NEAR(cube->transform().localPosition().x, 300.0f * static_cast<float>(i - 5), 0.05f) << i;
    EXPECT_EQ(cube->GetComponent<Cube>(), nullptr) << "only a model";
    EXPECT_NE(cube->Find("grass_01"), nullptr) << "stands on a tile";
  }
  // No frame runs between moving the scroll and the checks, so selection and scales have to follow
  // the scroll position at once.
  shop->scroll->SetNormalizedPosition(0);
  EXPECT_EQ(shop->SelectionIndex(), 0);
  EXPECT_FLOAT_EQ(shop->indexScale(0), 1.6f);
  EXPECT_FLOAT_EQ(shop->indexScale(1), 1.0f);
  shop->scroll->SetNormalizedPosition(1);
  EXPECT_EQ(shop->SelectionIndex(), n - 1);
  EXPECT_FLOAT_EQ(shop->indexScale(n - 1), 1.6f);
  // Models have a base scale of 120, so the selected one reaches 192.
  EXPECT_NEAR(shop->cubes.back()->transform().localScale().x, 120.0f * 1.6f, 0.01f);
}

// A tie goes to the even index, as in round-half-to-even: 2.5 gives 2 but 3.5 gives 4, where
// rounding halves up would give 3 and 4. The cases 2.49 and 2.51 show that off the tie the nearer
// cube wins.
TEST_F(SelectCubeTest, HalfwayPositionsSelectTheEvenNeighbour) {
  Open();
  struct Case {
    float at;
    int selected;
  };
  for (const Case c : {Case{2.5f, 2}, Case{3.5f, 4}, Case{0.5f, 0}, Case{1.5f, 2}, Case{2.49f, 2}, Case{2.51f, 3},
                       Case{16.5f, 16}, Case{3.0f, 3}}) {
    ScrollTo(c.at);
    EXPECT_EQ(shop->SelectionIndex(), c.selected) << c.at;
    // The title is compared for the same position, so the label cannot lag behind the selection.
    EXPECT_EQ(Label("info/cubeTitle"),
              Localization::Main().Get(CubeSpec::table()[static_cast<size_t>(c.selected)].name))
        << c.at;
  }
}

// An unknown id and an empty one both fall back to the first cube instead of leaving the shop
// without a selection.
TEST_F(SelectCubeTest, OpensAtTheActiveCubeOrTheFirstWhenItIsUnknown) {
  for (const auto& [active, title] : std::vector<std::pair<std::string, std::string>>{
           {"penguin", "Penguin"}, {"no_such_cube", "Box Guy"}, {"", "Box Guy"}}) {
    profileData->activeCubeResId.set(active);
    Open();
    EXPECT_EQ(Label("info/cubeTitle"), title) << active;
    manager->PopView();
    // Lets the popped view finish its exit before the next one is opened under the same path.
    Frames(30);
  }
}

TEST_F(SelectCubeTest, OwnedCubesBounceInColourAndTheOthersAreGrey) {
  Open();
  // A fresh profile already owns the cube at index 0.
  EXPECT_NE(ShaderOf(0), shaders::kGrayscale);
  EXPECT_TRUE(Bouncing(0));
  const int cat = CubeSpec::IndexOf("cat");
  EXPECT_EQ(ShaderOf(cat), shaders::kGrayscale);
  EXPECT_FALSE(Bouncing(cat));
  GameObject* tile = shop->cubes[static_cast<size_t>(cat)]->Find("grass_01");
  ASSERT_NE(tile, nullptr);
  // Only the cube's body turns grey; the tile it stands on keeps its own shader.
  EXPECT_NE(tile->GetComponentInChildren<MeshRenderer>()->material()->shader(), shaders::kGrayscale);
}

TEST_F(SelectCubeTest, ASuccessfulPurchaseColoursTheCubeAndOffersPlay) {
  Open();
  const int cat = CubeSpec::IndexOf("cat");
  Select("cat");
  EXPECT_TRUE(Shown("buttons/buyButton"));
  EXPECT_FALSE(Shown("buttons/playButton"));
  ASSERT_TRUE(Click("buttons/buyButton"));
  ASSERT_EQ(orders, std::vector<std::string>{"cat"});
  EXPECT_FALSE(profileData->HasCube("cat")) << "nothing until the store confirms";
  // The test plays the store's reply. A refusal must leave the cube unowned and grey, and the
  // later success of the same order must still count.
  orderDone(false);
  EXPECT_FALSE(profileData->HasCube("cat"));
  EXPECT_EQ(ShaderOf(cat), shaders::kGrayscale);
  orderDone(true);
  EXPECT_TRUE(profileData->HasCube("cat"));
  EXPECT_EQ(ShaderOf(cat), shaders::kDiffuse);
  EXPECT_TRUE(Bouncing(cat));
  EXPECT_TRUE(Shown("buttons/playButton"));
  EXPECT_FALSE(Shown("buttons/buyButton"));
  EXPECT_FALSE(Shown("buttons/playAdButton"));
}

TEST_F(SelectCubeTest, APurchaseThatCannotBeOrderedIsAFailure) {
  Open();
  // An id outside the table is turned down before the store is asked, hence no recorded order. In
  // the second part the store is asked and declines, and BuyCube passes that on as false.
  EXPECT_FALSE(shop->BuyCube("no_such_cube", 0));
  EXPECT_TRUE(orders.empty());
  storeTakesOrders = false;
  EXPECT_FALSE(shop->BuyCube("cat", CubeSpec::IndexOf("cat")));
  EXPECT_FALSE(profileData->HasCube("cat"));
}

// The switch is cleared before the shop opens. The cat is unowned and would otherwise show its buy
// button, as the purchase test checks.
TEST_F(SelectCubeTest, ThePurchaseSwitchHidesNoBuyButtonThatIsShown) {
  Global::allowCubePurchase = false;
  Open();
  Select("cat");
  EXPECT_FALSE(Shown("buttons/buyButton"));
}

// Once shown, the trial button survives a step from one grey cube to another even though the video
// is gone by then. Selecting an owned cube hides it and brings the play button.
TEST_F(SelectCubeTest, TheTrialButtonStaysWhenTheNextGreyCubeHasNoVideo) {
  videoReady = true;
  Open();
  Select("cat");
  EXPECT_TRUE(Shown("buttons/playAdButton"));
  videoReady = false;
  Select("chicken");
  EXPECT_TRUE(Shown("buttons/playAdButton"));
  Select("android");
  EXPECT_FALSE(Shown("buttons/playAdButton"));
  EXPECT_TRUE(Shown("buttons/playButton"));
}

// cubeBeforeTrial must name an owned cube to go back to. From android it becomes android; from
// ghost, itself a trial, the stored android stays, since writing ghost would lose the way back. A
// failed video changes neither the cubes nor the count.
TEST_F(SelectCubeTest, AWatchedTrialPlaysTheGreyCubeAndRemembersTheOwnedOne) {
  struct Case {
    std::string active, before;  // the profile when the video ends
    bool success;
    std::string expectedBefore;
    int expectedTrials;
  };
  const Case cases[] = {
      {"android", "", true, "android", 2},
      {"ghost", "android", true, "android", 2},  // already on a trial cube
      {"android", "", false, "", 0},
  };
  for (const Case& c : cases) {
    profileData->activeCubeResId.set(c.active);
    profileData->cubeBeforeTrial.set(c.before);
    profileData->trialCount.set(0);
    changedTo.clear();
    // Cleared so that the check after the click proves this round asked for a video, not the round
    // before.
    videoDone = nullptr;
    videoReady = true;
    Open();
    Select("cat");
    ASSERT_TRUE(Click("buttons/playAdButton"));
    ASSERT_TRUE(videoDone);
    videoDone(c.success);
    EXPECT_EQ(profileData->cubeBeforeTrial.val(), c.expectedBefore) << c.active;
    EXPECT_EQ(profileData->trialCount.val(), c.expectedTrials) << c.active;
    EXPECT_EQ(profileData->activeCubeResId.val(), c.success ? "cat" : c.active);
    EXPECT_EQ(changedTo, c.success ? std::vector<std::string>{"cat"} : std::vector<std::string>{});
    // A trial makes the cube active without making it owned.
    EXPECT_FALSE(profileData->HasCube("cat"));
    manager->PopAllViews();
    Frames(30);
  }
}

TEST_F(SelectCubeTest, PlayBackButtonAndBackKeyLeaveTheShop) {
  Open();
  Select("android");
  ASSERT_TRUE(Click("buttons/playButton"));
  EXPECT_EQ(changedTo, std::vector<std::string>{"android"});
  EXPECT_EQ(profileData->activeCubeResId.val(), "android");
  EXPECT_TRUE(manager->stack->empty());
  Frames(30);
  Open();
  ASSERT_TRUE(Click("backButton"));
  EXPECT_TRUE(manager->stack->empty());
  Frames(30);
  Open();
  // The back key is held for three frames, while the shop must close once and leave the stack
  // empty.
  Frames(3, HoldBack);
  EXPECT_TRUE(manager->stack->empty());
  // Only the play button changed the cube; both ways back left it alone.
  EXPECT_EQ(changedTo.size(), 1u);
}

// 4.3 is nearer to 4 than to 5. The tight tolerance demands that the settling has finished within
// the second, not just begun.
TEST_F(SelectCubeTest, AReleasedCarouselSettlesOnTheNearestCube) {
  Open();
  ScrollTo(4.3f);
  Seconds(1.0);
  EXPECT_NEAR(shop->FractionalIndex(shop->scroll->normalizedPosition()), 4.0f, 1e-3f);
  EXPECT_EQ(Label("info/cubeTitle"), "Ghost");
}

TEST_F(SelectCubeTest, PaidDownloadsSellCubesForCoinsAndShowTheCoins) {
  paidDownload = true;
  // One coin short of the price of 400: the button still takes the click, but neither cube nor
  // coins may change.
  profileData->coinCount.set(399);
  Open();
  EXPECT_TRUE(Shown("coinText"));
  EXPECT_EQ(Label("coinText"), "399");
  Select("cat");
  EXPECT_EQ(Label("buttons/buyButton/Text"), "400 coins");
  ASSERT_TRUE(Click("buttons/buyButton"));
  EXPECT_FALSE(profileData->HasCube("cat")) << "too few coins";
  EXPECT_EQ(profileData->coinCount.val(), 399);
  profileData->coinCount.set(450);
  // The counter picks up a changed coin count in the next frame.
  Frames(1);
  EXPECT_EQ(Label("coinText"), "450");
  ASSERT_TRUE(Click("buttons/buyButton"));
  EXPECT_TRUE(profileData->HasCube("cat"));
  // 450 less the price of 400.
  EXPECT_EQ(profileData->coinCount.val(), 50);
  EXPECT_TRUE(orders.empty()) << "no money order";
  EXPECT_EQ(ShaderOf(CubeSpec::IndexOf("cat")), shaders::kDiffuse);
  const RectTransform* buy = shop->buyButton->GetComponent<RectTransform>();
  const RectTransform* play = shop->playButton->GetComponent<RectTransform>();
  EXPECT_EQ(buy->anchorMin, play->anchorMin) << "the buy button stands where play stands";
  EXPECT_EQ(buy->anchorMax, play->anchorMax);
}

TEST_F(SelectCubeTest, TheRecordOverlayHidesWhileTheShopIsOpen) {
  // Looked up before the shop opens, because Find would not return the overlay once it is hidden.
  GameObject* overlay = scene.Find("UIRoot/RecordOverlay");
  ASSERT_NE(overlay, nullptr);
  ASSERT_EQ(RecordingUI::Inst()->gameObject(), overlay);
  Open();
  EXPECT_FALSE(overlay->activeSelf());
  ASSERT_TRUE(Click("backButton"));
  // The stack is already empty here, yet the overlay waits for the exit routine, so an empty stack
  // does not mean the shop has finished closing.
  EXPECT_FALSE(overlay->activeSelf()) << "until the exit routine ends";
  Seconds(0.5);
  EXPECT_TRUE(overlay->activeSelf());
}

TEST_F(SelectCubeTest, KeysStepThroughTheCubesAndConfirmPlaysOrBuys) {
  profileData->activeCubeResId.set("android");
  Open();
  // One frame with the key down and one with it up make a complete press, so repeated presses
  // count separately.
  auto press = [this](Key key) {
    Frames(1, [key] { Input::ReportKey(key, true); });
    Frames(1, [key] { Input::ReportKey(key, false); });
  };
  press(Key::Left);
  EXPECT_EQ(shop->SelectionIndex(), 0) << "no cube before the first";
  press(Key::Right);
  EXPECT_EQ(Label("info/cubeTitle"), "Castle");
  // Buying leaves the shop open, which lets the test step back to android and play it.
  press(Key::Confirm);
  EXPECT_EQ(orders, std::vector<std::string>{"castle"}) << "a grey cube is bought";
  press(Key::Left);
  press(Key::Confirm);
  EXPECT_EQ(changedTo, std::vector<std::string>{"android"}) << "an owned one is played";
  EXPECT_TRUE(manager->stack->empty());
}

// Left and right step the cubes while up and down move the focus. As long as the focus is on an
// action button it jumps to the new cube's first action; on the back button it stays put.
TEST_F(SelectCubeTest, TheFocusFollowsTheCubesActionsUnlessMovedToBack) {
  profileData->activeCubeResId.set("android");
  videoReady = true;
  Open();
  auto press = [this](Key key) {
    Frames(1, [key] { Input::ReportKey(key, true); });
    Frames(1, [key] { Input::ReportKey(key, false); });
  };
  auto focused = [] {
    Selectable* s = FocusNavigator::Main().focused();
    return s ? s->gameObject()->name() : std::string("<none>");
  };
  EXPECT_EQ(focused(), "playButton");
  press(Key::Right);
  EXPECT_EQ(focused(), "buyButton") << "a grey cube offers buy first";
  press(Key::Down);
  EXPECT_EQ(focused(), "playAdButton") << "down steps along the action row";
  // The second press down wraps from the last action to the first.
  press(Key::Down);
  EXPECT_EQ(focused(), "buyButton");
  press(Key::Up);
  EXPECT_EQ(focused(), "backButton");
  press(Key::Left);
  EXPECT_EQ(Label("info/cubeTitle"), Localization::Main().Get(CubeSpec::table()[0].name));
  EXPECT_EQ(focused(), "backButton") << "stepping the cubes leaves the focus where the player put it";
  // Confirm presses the focused back button, so the owned cube now selected is not played.
  press(Key::Confirm);
  EXPECT_TRUE(manager->stack->empty());
  EXPECT_TRUE(changedTo.empty() && orders.empty());
}

TEST_F(SelectCubeTest, OtherChannelsNeverShowTheCoinCounter) {
  profileData->coinCount.set(1234);
  Open();
  // Checked frame by frame, since the counter is refreshed while the shop runs and could appear
  // later than the opening.
  for (int i = 0; i < 5; ++i) {
    Frames(1);
    EXPECT_FALSE(Shown("coinText"));
  }
  Select("cat");
  EXPECT_EQ(Label("buttons/buyButton/Text"), "Buy");
}

}  // namespace ui_test

namespace ui_test {

class DynamicPriceTest : public UiSceneTest {};

// The price is asked for each time the object is shown, not when the component is added. An empty
// answer must not blank the label.
TEST_F(DynamicPriceTest, ShowsTheStorePriceWhenShownAndKeepsItsTextWithoutOne) {
  std::string price = "HK$ 8.00";
  std::vector<std::string> asked;
  ViewServices::Main().productPrice = [&](const std::string& id) {
    asked.push_back(id);
    return price;
  };
  GameObject* o = GameObject::Create("price");
  // Inactive while it is put together, so that the product id is set before the first showing asks
  // for a price.
  o->SetActive(false);
  Text* label = o->AddComponent<Text>();
  label->text = "6 coins";
  o->AddComponent<DynamicPrice>()->productId = "cube_cat";
  o->SetActive(true);
  EXPECT_EQ(label->text, "HK$ 8.00");
  price.clear();
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(label->text, "HK$ 8.00") << "no price: the label keeps what it shows";
  // Two showings, two questions: the second was asked too, though it got no price.
  EXPECT_EQ(asked, (std::vector<std::string>{"cube_cat", "cube_cat"}));
}

}  // namespace ui_test
