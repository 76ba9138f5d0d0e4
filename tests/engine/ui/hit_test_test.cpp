// Pointer hits and controls: the top-most element wins, raycast-transparent
// graphics and groups let hits through, non-interactable groups and hidden
// views take no clicks; button and toggle events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// Checks which element a pointer event reaches and which button and toggle events follow from it.
// HitTest stacks two buttons on the same spot, and their listeners append names to clicks, so the
// vector shows who was clicked and in what order; the button and toggle fixtures record events and
// values the same way. Input arrives by two routes: Click, Press, Move and Release act at window
// positions, while ClickButton takes a path of object names and returns whether the click went
// through. Each SetUp calls UiTest::SetUp before it adds elements under root.
class HitTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    below = MakeButton("Below", root);
    above = MakeButton("Above", root);
    below->onClick.AddListener([this] { clicks.push_back("Below"); });
    above->onClick.AddListener([this] { clicks.push_back("Above"); });
  }
  Button* below = nullptr;
  Button* above = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(HitTest, TopMostElementTakesTheClick) {
  Click(kCenter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Above"});
  EXPECT_EQ(ui().HitTest(kCenter).object, above->gameObject());
}

TEST_F(HitTest, SiblingBroughtToFrontWins) {
  // Among siblings the last one is drawn and hit on top, so moving Below to the end puts it over
  // Above without touching any position.
  below->transform().SetAsLastSibling();
  Click(kCenter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Below"});
}

TEST_F(HitTest, ChildrenDrawAndHitAfterTheirParents) {
  // A child of the lower button still sits under the later sibling.
  Button* child = MakeButton("Child", below->gameObject());
  // The order from back to front is Below, Child, Above: a child comes after its parent but before
  // the parent's next sibling. Child therefore gets the click only once Above is inactive.
  child->onClick.AddListener([this] { clicks.push_back("Child"); });
  Click(kCenter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Above"});
  above->gameObject()->SetActive(false);
  Click(kCenter);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Above", "Child"}));
}

TEST_F(HitTest, RaycastTransparentGraphicPassesHitsThrough) {
  // Added after both buttons, the overlay is on top and covers the centre. It has no button, and
  // the click it takes is dropped instead of being offered to what lies below.
  UiImage* overlay = Panel("Overlay", root, {0, 0}, {1000, 1000});
  Click(kCenter);
  EXPECT_TRUE(clicks.empty()) << "an opaque overlay swallows the click";
  overlay->raycastTarget = false;
  Click(kCenter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Above"});
}

TEST_F(HitTest, LabelOnAButtonPassesThePressToTheButton) {
  RectTransform* label = Element("Label", above->gameObject(), {0, 0}, {150, 60});
  label->gameObject()->AddComponent<Text>()->text = "OK";
  // The hit test reports the label, which is the top-most graphic, yet the click is credited to
  // Above. The object hit and the control that handles the press can differ, the control being an
  // ancestor of the graphic.
  EXPECT_EQ(ui().HitTest(kCenter).object, label->gameObject());
  Click(kCenter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Above"});
}

TEST_F(HitTest, NonInteractableGroupBlocksItsControlsAndWhatLiesBelow) {
  GameObject* view = Element("View", root, {0, 0}, {1080, 1920})->gameObject();
  Button* inView = MakeButton("Button", view);
  inView->onClick.AddListener([this] { clicks.push_back("InView"); });
  auto* group = view->AddComponent<CanvasGroup>();
  // Only interactable is turned off; blocksRaycasts keeps its default. The button in the view
  // still takes the hit, so Above, which lies underneath, gets no click either.
  group->interactable = false;

  Click(kCenter);
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(ui().ClickButton("UI/View/Button"));
  EXPECT_FALSE(inView->IsInteractable());

  // The same group is switched back on with no other call, so the state has to be read from the
  // group when the click comes, not stored in the button.
  group->interactable = true;
  EXPECT_TRUE(ui().ClickButton("UI/View/Button"));
  EXPECT_EQ(clicks, std::vector<std::string>{"InView"});
}

TEST_F(HitTest, GroupThatDoesNotBlockRaycastsLetsHitsThrough) {
  GameObject* view = Element("View", root, {0, 0}, {1080, 1920})->gameObject();
  MakeButton("Button", view)->onClick.AddListener([this] { clicks.push_back("InView"); });
  auto* group = view->AddComponent<CanvasGroup>();
  // This takes the whole group out of the hit test: the view's button is last in sibling order,
  // yet the hit falls to Above.
  group->blocksRaycasts = false;
  Click(kCenter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Above"});
}

TEST_F(HitTest, InactiveViewReceivesNoClick) {
  GameObject* view = Element("View", root, {0, 0}, {1080, 1920})->gameObject();
  MakeButton("Button", view)->onClick.AddListener([this] { clicks.push_back("InView"); });
  view->SetActive(false);
  LogCapture log;
  EXPECT_FALSE(ui().ClickButton("UI/View/Button"));
  // A refused ClickButton logs the path it was given, so a failing script can be traced to its
  // control.
  EXPECT_TRUE(log.Contains("UI/View/Button"));
  Click(kCenter);
  EXPECT_EQ(clicks, std::vector<std::string>{"Above"});
}

TEST_F(HitTest, HigherSortOrderCanvasIsOnTop) {
  GameObject* popupRoot = GameObject::Create(scene, "Popup");
  popupRoot->AddComponent<RectTransform>();
  auto* popupCanvas = popupRoot->AddComponent<Canvas>();
  MakeButton("Button", popupRoot)->onClick.AddListener([this] { clicks.push_back("Popup"); });
  Click(kCenter);
  // The popup canvas wins while its sortOrder is untouched; at -1 it drops beneath the canvas that
  // holds Above. The second click shows that the new order counts without rebuilding anything.
  popupCanvas->sortOrder = -1;
  Click(kCenter);
  EXPECT_EQ(clicks, (std::vector<std::string>{"Popup", "Above"}));
}

TEST_F(HitTest, ClickButtonRefusesCoveredOrMissingControls) {
  LogCapture log;
  EXPECT_FALSE(ui().ClickButton("UI/Below"));  // "Above" covers it
  // The log names the element in the way, not just the requested path, so ClickButton must look at
  // what is really hit at the button's place.
  EXPECT_TRUE(log.Contains("UI/Above"));
  EXPECT_FALSE(ui().ClickButton("UI/Nowhere"));
  EXPECT_TRUE(ui().ClickButton("UI/Above"));
  EXPECT_EQ(clicks, std::vector<std::string>{"Above"});
}

TEST_F(HitTest, ElementsClippedByAMaskAreNotHitOutsideIt) {
  RectTransform* window = Element("Window", root, {0, 0}, {100, 100});
  window->gameObject()->AddComponent<RectMask>();
  // Wider than its parent: the part outside the mask cannot be pressed.
  Button* wide = MakeButton("Wide", window->gameObject(), {0, 0}, {800, 100});
  wide->transform().SetAsLastSibling();
  // With both full buttons off, an empty clicks vector means that Wide was not hit, not that
  // another button took the press.
  above->gameObject()->SetActive(false);
  below->gameObject()->SetActive(false);
  wide->onClick.AddListener([this] { clicks.push_back("Wide"); });
  // The mask covers x from 490 to 590 and the button x from 140 to 940. The point at 840 is on the
  // button but outside the mask, while 570 below is inside both.
  Click({540 + 300, 960});
  EXPECT_TRUE(clicks.empty());
  Click({540 + 30, 960});
  EXPECT_EQ(clicks, std::vector<std::string>{"Wide"});
}

// ---- buttons ------------------------------------------------------------------

class ButtonTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    button = MakeButton("Button", root);
    button->onPress.AddListener([this] { events.push_back("press"); });
    button->onRelease.AddListener([this] { events.push_back("release"); });
    button->onClick.AddListener([this] { events.push_back("click"); });
  }
  Button* button = nullptr;
  std::vector<std::string> events;
};

TEST_F(ButtonTest, PressReleaseAndClickInOrder) {
  Press(kCenter);
  EXPECT_EQ(events, std::vector<std::string>{"press"});
  EXPECT_TRUE(button->isPressed());
  Release(kCenter);
  // Release and click both come from letting go, and release is reported first.
  EXPECT_EQ(events, (std::vector<std::string>{"press", "release", "click"}));
  EXPECT_FALSE(button->isPressed());
}

TEST_F(ButtonTest, ReleasedElsewhereIsNoClick) {
  Press(kCenter);
  Move({10, 10});
  // The release goes to the button that took the press, wherever the pointer is by then, so each
  // press here gets its release. Only the click needs the pointer to be back over the button.
  Release({10, 10});
  EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
}

TEST_F(ButtonTest, PressOutsideThenReleaseOverItIsNoClick) {
  // The press picks the target. As it lands on empty space, the later release over the button has
  // nothing to complete, not even a release event.
  Press({10, 10});
  Release(kCenter);
  EXPECT_TRUE(events.empty());
}

TEST_F(ButtonTest, NonInteractableButtonGetsNoEventsAndIsTinted) {
  button->SetInteractable(false);
  Click(kCenter);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(ui().ClickButton("UI/Button"));

  UiDrawList list;
  ui().BuildDrawList(list);
  ASSERT_FALSE(list.vertices.empty());
  // The button is the only element this fixture adds, so the first vertex carries its tint.
  EXPECT_EQ(list.vertices[0].color, button->disabledColor);
}

TEST_F(ButtonTest, PressTintShowsWhileHeld) {
  UiDrawList list;
  Press(kCenter);
  ui().BuildDrawList(list);
  ASSERT_FALSE(list.vertices.empty());
  EXPECT_EQ(list.vertices[0].color, button->pressedColor);
  Release(kCenter);
  // The same list is passed again. Reading index 0 afterwards gives the new colour because a build
  // replaces the old contents instead of appending to them.
  ui().BuildDrawList(list);
  EXPECT_EQ(list.vertices[0].color, button->normalColor);
}

TEST_F(ButtonTest, TurningNonInteractableWhilePressedCancelsTheClick) {
  Press(kCenter);
  // Losing interactability drops the click but not the release, so a listener that started
  // something on press can still end it.
  button->SetInteractable(false);
  Release(kCenter);
  EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
}

TEST_F(ButtonTest, ListenerMayDestroyTheButton) {
  // EndFrame runs inside the listener, so the destruction is carried out in the middle of the
  // event sequence. Whatever dispatches the release must check that the button still exists before
  // it goes on to the click.
  button->onRelease.AddListener([this] { scene.Destroy(button->gameObject()); scene.EndFrame(); });
  Click(kCenter);
  EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
}

TEST_F(ButtonTest, RemoveAllListenersSilencesIt) {
  button->onClick.RemoveAllListeners();
  // The result says that the click was delivered, not that anyone listened. Press and release keep
  // their own listeners, which is why they are still recorded.
  EXPECT_TRUE(ui().ClickButton("UI/Button"));
  EXPECT_EQ(events, (std::vector<std::string>{"press", "release"}));
}

TEST_F(ButtonTest, ClickButtonWorksAtAnyScreenSize) {
  ui().SetScreenSize(720, 1280);
  // Both screen ratios give a scale of 2/3, so this offset lands at about (560, 1107) in the
  // window: 360 + 200 and 640 + 467. ClickButton has to convert the place itself for the press to
  // land there.
  button->GetComponent<RectTransform>()->anchoredPosition = {300, -700};
  EXPECT_TRUE(ui().ClickButton("UI/Button"));
  EXPECT_EQ(events.back(), "click");
}

// ---- toggles ------------------------------------------------------------------

class ToggleTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    GameObject* o = Panel("Toggle", root, {0, 0}, {100, 100})->gameObject();
    toggle = o->AddComponent<Toggle>();
    check = Panel("Check", o, {0, 0}, {60, 60});
    // The check lies on top of the toggle's own panel, so it is left out of the hit test and the
    // panel receives the press.
    check->raycastTarget = false;
    toggle->SetGraphic(check);
    toggle->onValueChanged.AddListener([this](bool on) { values.push_back(on); });
  }
  Toggle* toggle = nullptr;
  UiImage* check = nullptr;
  std::vector<bool> values;
};

TEST_F(ToggleTest, ClickFlipsAndNotifies) {
  // The toggle starts off, and its graphic already matches that before the first click.
  EXPECT_FALSE(check->enabled());
  Click(kCenter);
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->enabled());
  // ClickButton accepts toggles as well as buttons.
  EXPECT_TRUE(ui().ClickButton("UI/Toggle"));
  EXPECT_FALSE(toggle->isOn());
  EXPECT_EQ(values, (std::vector<bool>{true, false}));
}

TEST_F(ToggleTest, SetterNotifiesOnlyOnChange) {
  toggle->SetIsOn(false);
  toggle->SetIsOn(true);
  toggle->SetIsOn(true);
  // The first call repeats the starting value and the third repeats the second, so neither
  // notifies. This one does change the value and the check graphic, but leaves the listeners out,
  // so values holds a single true.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_EQ(values, std::vector<bool>{true});
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(check->enabled());
}

TEST_F(ToggleTest, NonInteractableToggleIgnoresClicks) {
  toggle->interactable = false;
  Click(kCenter);
  EXPECT_FALSE(toggle->isOn());
  EXPECT_TRUE(values.empty());
}

}  // namespace
}  // namespace engine::testing
