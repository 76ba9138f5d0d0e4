// Menu keys on the view stack: the top view's default button has the focus,
// arrows move it, confirm presses it, back presses the view's back button
// or calls its back handler; a view may turn menu keys off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/resources/component_registry.h"
#include "engine/ui/focus_navigator.h"
#include "engine/ui/selectable.h"
#include "game/ui/stackable_view.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_stack.h"
#include "ui_test_scene.h"

namespace ui_test {
namespace {

// Shared by both menu views, which append to it in the order the presses arrive. SetUp empties it
// for each test.
std::vector<std::string> pressed;  // "Menu1.top", "Menu1.back-handler", ...

// Stands in for a real menu by writing down what reached it, a button's handler or the back
// handler, with its tag in front so a test can tell which view took the key.
class MenuView : public StackableView {
 public:
  std::string tag = "?";
  bool popOnClick = false;
  bool HandleClick(std::string_view handler, int) override {
    pressed.push_back(tag + "." + std::string(handler));
    // The view removes itself in the middle of its own click, as a real close button does. The
    // press is recorded first.
    if (popOnClick) UIManager::Inst()->PopView();
    return true;
  }
  void OnAndroidBackButton() override { pressed.push_back(tag + ".back-handler"); }
};
// Two types, because PushView picks the view to show by its type.
class Menu1 : public MenuView {};
class Menu2 : public MenuView {};

// The name also serves as the handler, so a press on "top" in Menu1 is recorded as "Menu1.top".
std::string Button(const std::string& name, int y) {
  return R"({"name": ")" + name + R"(", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 120], "anchoredPosition": [0, )" + std::to_string(y) + R"(]},
      {"type": "UiImage"}, {"type": "Button"}, {"type": "ViewButton", "handler": ")" + name + R"("}]})";
}

// Three buttons top to bottom; `focusScope` is the FocusScope entry or empty.
std::string MenuTemplate(const std::string& type, const std::string& focusScope) {
  // The view starts inactive and waits to be pushed. A FocusScope entry goes in with its own
  // comma; when it is empty both are left out, so the list stays valid JSON.
  return R"({"name": ")" + type + R"(", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "CanvasGroup"}, )" +
         (focusScope.empty() ? "" : focusScope + ", ") + R"({"type": ")" + type + R"(", "tag": ")" + type +
         R"("}], "children": [)" + Button("top", 300) + ", " + Button("middle", 0) + ", " + Button("bottom", -300) +
         "]}";
}

template <class T>
void RegisterMenu(const std::string& name) {
  // `template` is needed before Field because the registration's type depends on T; without it the
  // compiler would read the angle bracket as a comparison.
  ComponentRegistry::Main()
      .Register<T>(name)
      .template Field<std::string>("tag", &T::tag)
      .template Field<bool>("popOnClick", &T::popOnClick);
}

class MenuKeysTest : public UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    pressed.clear();
    RegisterMenu<Menu1>("Menu1");
    RegisterMenu<Menu2>("Menu2");
  }
  void TearDown() override {
    // The navigator is one shared object. It is reset before the scene goes, so it does not carry
    // a focus from this test's buttons into the next test.
    FocusNavigator::Main().Reset();
    UiSceneTest::TearDown();
  }
  // Builds the root with Menu1 and Menu2 from the given FocusScope entries.
  void Build(const std::string& scope1, const std::string& scope2 = "") {
    // The templates have to be on disk and the resource root has to point at them before
    // BuildRoot, since the root names both as children.
    assets.Write("views/Menu1.json", MenuTemplate("Menu1", scope1));
    assets.Write("views/Menu2.json", MenuTemplate("Menu2", scope2));
    assets.Write("views/Root.json", R"({"name": "UIRoot", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920]}, {"type": "RectTransform"},
        {"type": "UIManager"}],
      "children": [{"template": "views/Menu1"}, {"template": "views/Menu2"}]})");
    Resources::SetRoot(assets.Path().string());
    manager = BuildRoot("views/Root");
    ASSERT_NE(manager, nullptr);
  }
  // One press and release of `key`, then a frame for whatever it started.
  void Tap(Key key) {
    // Down in one frame and up in the next, so that two taps in a row count as two presses.
    Frames(1, [key] { Input::ReportKey(key, true); });
    Frames(1, [key] { Input::ReportKey(key, false); });
  }

  TempFolder assets;
  UIManager* manager = nullptr;
};

TEST_F(MenuKeysTest, ConfirmPressesTheDefaultButtonElseTheFirst) {
  Build(R"({"type": "FocusScope", "defaultButton": "middle"})");
  manager->PushView<Menu1>(UIPushFlags::NONE);
  manager->PushView<Menu2>(UIPushFlags::NONE);
  // The pushed view needs a frame before it has the focus; a key sent earlier could miss it.
  Frames(1);
  Tap(Key::Confirm);
  EXPECT_EQ(pressed, std::vector<std::string>{"Menu2.top"}) << "no FocusScope: the first button";
  manager->PopView();
  // Lets the popped view leave and the one below take over before the next key.
  Frames(3);
  Tap(Key::Confirm);
  EXPECT_EQ(pressed.back(), "Menu1.middle") << "the view below takes the focus back on its default";
}

TEST_F(MenuKeysTest, ArrowsMoveTheFocusAndStopAtTheLastButton) {
  Build("");
  manager->PushView<Menu1>(UIPushFlags::NONE);
  Frames(1);
  // The rows run in one go and the focus carries over from each to the next. It starts on "top",
  // goes down to "middle" and "bottom", and stays at "bottom" on the third Down. Three Ups from
  // there reach "top" with one to spare, and Left and Right find no button beside it. The confirm
  // between rows presses a button but does not move the focus.
  const struct {
    std::vector<Key> moves;
    std::string expected;
  } cases[] = {
      {{Key::Down}, "Menu1.middle"},
      {{Key::Down}, "Menu1.bottom"},
      {{Key::Down}, "Menu1.bottom"},
      {{Key::Up, Key::Up, Key::Up}, "Menu1.top"},
      {{Key::Left, Key::Right}, "Menu1.top"},
  };
  for (const auto& c : cases) {
    for (Key k : c.moves) Tap(k);
    Tap(Key::Confirm);
    EXPECT_EQ(pressed.back(), c.expected);
  }
}

TEST_F(MenuKeysTest, BackPressesTheBackButtonElseCallsTheBackHandler) {
  // Menu2 gets no FocusScope, so it has no back button and the key falls through to its handler.
  Build(R"({"type": "FocusScope", "backButton": "bottom"})");
  manager->PushView<Menu1>(UIPushFlags::NONE);
  Frames(1);
  Tap(Key::Back);
  // The press on Menu1's back button was recorded but closed nothing, so Menu2 now lies on top of
  // it.
  manager->PushView<Menu2>(UIPushFlags::NONE);
  Frames(1);
  Tap(Key::Back);
  EXPECT_EQ(pressed, (std::vector<std::string>{"Menu1.bottom", "Menu2.back-handler"}));
}

TEST_F(MenuKeysTest, AViewWithoutMenuKeysIgnoresArrowsAndConfirmButKeepsBack) {
  Build(R"({"type": "FocusScope", "navigable": false})");
  manager->PushView<Menu1>(UIPushFlags::NONE);
  Frames(1);
  // Were the arrow or the confirm taken, a button press would stand in `pressed` before the back
  // handler.
  Tap(Key::Down);
  Tap(Key::Confirm);
  Tap(Key::Back);
  EXPECT_EQ(pressed, std::vector<std::string>{"Menu1.back-handler"});
  EXPECT_EQ(FocusNavigator::Main().focused(), nullptr) << "and shows no focus";
}

TEST_F(MenuKeysTest, ConfirmHeldDownPressesOnceAndAPoppedViewTakesNoMore) {
  Build("", "");
  manager->PushView<Menu1>(UIPushFlags::NONE);
  Menu2* top = manager->PushView<Menu2>(UIPushFlags::NONE);
  // The first press then uncovers Menu1 while the key is still held down.
  top->popOnClick = true;
  Frames(1);
  // Four frames with the key down make one press. If the held key counted in each frame, Menu1
  // would be pressed as soon as Menu2 is popped.
  Frames(4, [] { Input::ReportKey(Key::Confirm, true); });
  EXPECT_EQ(pressed, std::vector<std::string>{"Menu2.top"});
  Frames(1, [] { Input::ReportKey(Key::Confirm, false); });
  // After a release the key counts again, and this time Menu1 is the top view.
  Frames(1, [] { Input::ReportKey(Key::Confirm, true); });
  EXPECT_EQ(pressed, (std::vector<std::string>{"Menu2.top", "Menu1.top"})) << "the next press goes to the view below";
}

}  // namespace
}  // namespace ui_test
