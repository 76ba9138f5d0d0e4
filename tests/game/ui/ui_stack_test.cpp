// The view stack: registration, push and pop order, visibility through exit
// routines, the back key, and that a popped view takes no more clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/resources/component_registry.h"
#include "game/ui/stackable_view.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_stack.h"
#include "ui_test_scene.h"

namespace ui_test {

// What the test views did, in order ("A.push", "B.exitEnd", ...).
std::vector<std::string> journal;

// A view that writes its stack callbacks to the journal and can pop itself at chosen moments. The
// flags can come from the template's JSON or be set on a pushed copy; popSelfOnPush has to come
// from the template, because OnStackPush runs before PushView returns.
class TestView : public StackableView {
 public:
  std::string tag = "?";
  // Number of frames the exit routine waits. It decides how long a popped view outlives its pop.
  int exitFrames = 1;
  bool popSelfOnPush = false;
  bool popSelfOnBack = false;
  bool popSelfOnClick = false;
  int backPresses = 0;
  int clicks = 0;

  void OnStackPush() override {
    journal.push_back(tag + ".push");
    // The entry is written before the pop, so the journal shows "A.push" ahead of the nested
    // "A.pop".
    if (popSelfOnPush) UIManager::Inst()->PopView();
  }
  void OnStackPop() override { journal.push_back(tag + ".pop"); }
  Routine OnStackPushAnimated() override {
    journal.push_back(tag + ".enter");
    co_await NextFrame();
  }
  Routine OnStackPopAnimated() override {
    // With three exit frames, "exitEnd" is written in the third frame after the pop and not
    // earlier.
    for (int i = 0; i < exitFrames; ++i) co_await NextFrame();
    journal.push_back(tag + ".exitEnd");
  }
  void OnAndroidBackButton() override {
    // Counted before the pop, so a press that removes the view is still recorded on it.
    ++backPresses;
    if (popSelfOnBack) UIManager::Inst()->PopView();
  }
  bool HandleClick(std::string_view handler, int) override {
    // Any handler name other than the template's is reported as not handled and leaves the count
    // alone.
    if (handler != "OnClickHit") return false;
    ++clicks;
    if (popSelfOnClick) UIManager::Inst()->PopView();
    return true;
  }
  void OnDestroy() override {
    // An inactive object that was never popped, such as a template, leaves no entry when it is
    // destroyed, so the journal holds pushed views only.
    if (gameObject()->activeSelf() || popped()) journal.push_back(tag + ".destroy");
  }
};
// Views are registered and created by type, so each role in the tests needs a class of its own
// even though the behaviour is the same.
class ViewA : public TestView {};
class ViewB : public TestView {};
class ViewC : public TestView {};
class NeverRegistered : public TestView {};

// The field names must match the keys used in the JSON templates, since that is how a template
// sets tag, exitFrames and the pop flags.
template <class T>
void RegisterTestView(const std::string& name) {
  ComponentRegistry::Main()
      .Register<T>(name)
      .template Field<std::string>("tag", &T::tag)
      .template Field<int>("exitFrames", &T::exitFrames)
      .template Field<bool>("popSelfOnPush", &T::popSelfOnPush)
      .template Field<bool>("popSelfOnBack", &T::popSelfOnBack)
      .template Field<bool>("popSelfOnClick", &T::popSelfOnClick);
}

// A full-screen view with one button "hit" in its middle.
std::string ViewTemplate(const std::string& type, const std::string& tag, int exitFrames) {
  // The root is inactive, so the template itself is not shown. The object is named after its type,
  // which gives paths such as "UIRoot/ViewB/hit". The arguments go into the JSON unescaped and
  // must be plain words.
  return R"({"name": ")" + type + R"(", "active": false, "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      {"type": "CanvasGroup"},
      {"type": ")" + type + R"(", "tag": ")" + tag + R"(", "exitFrames": )" + std::to_string(exitFrames) + R"(}],
    "children": [{"name": "hit", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 200]}, {"type": "UiImage"}, {"type": "Button"},
      {"type": "ViewButton", "handler": "OnClickHit"}]}]})";
}

// Builds a small UI root from templates written to a temporary folder, with ViewA, ViewB and ViewC
// as child views and a backdrop. Component types are registered and files written before the root
// is built, because building it reads both.
class UIStackTest : public UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    // The journal is global and outlives each fixture, so entries from an earlier test must be
    // dropped.
    journal.clear();
    RegisterTestView<ViewA>("ViewA");
    RegisterTestView<ViewB>("ViewB");
    RegisterTestView<ViewC>("ViewC");
    // Known as a component but given no template under the root, so the only thing it lacks is its
    // registration as a view.
    RegisterTestView<NeverRegistered>("NeverRegistered");
    // A, B and C get exit routines of one, three and two frames; the frame counts in the tests
    // below depend on these numbers.
    assets.Write("views/ViewA.json", ViewTemplate("ViewA", "A", 1));
    assets.Write("views/ViewB.json", ViewTemplate("ViewB", "B", 3));
    assets.Write("views/ViewC.json", ViewTemplate("ViewC", "C", 2));
    assets.Write("views/Root.json", R"({"name": "UIRoot", "components": [
        {"type": "Canvas", "referenceResolution": [1080, 1920]}, {"type": "RectTransform"},
        {"type": "UIManager", "background": "background"}],
      "children": [
        {"name": "background", "components": [{"type": "RectTransform"}, {"type": "UiImage"}]},
        {"template": "views/ViewA"}, {"template": "views/ViewB"}, {"template": "views/ViewC"}]})");
    // Must come before BuildRoot so that the paths resolve in the temporary folder. The base
    // TearDown sets the root back.
    Resources::SetRoot(assets.Path().string());
    manager = BuildRoot("views/Root");
    ASSERT_NE(manager, nullptr);
    stack = manager->stack.Get();
    ASSERT_NE(stack, nullptr);
  }

  // Position of the first matching entry, or SIZE_MAX if the journal has none.
  static size_t IndexOf(const std::string& entry) {
    auto it = std::find(journal.begin(), journal.end(), entry);
    return it == journal.end() ? SIZE_MAX : static_cast<size_t>(it - journal.begin());
  }

  TempFolder assets;
  UIManager* manager = nullptr;
  UIStack* stack = nullptr;
};

TEST_F(UIStackTest, StartUpRegistersEveryChildViewAndHidesTemplatesAndBackdrop) {
  EXPECT_TRUE(UIManager::IsRegistered(typeid(ViewA)));
  EXPECT_TRUE(UIManager::IsRegistered(typeid(ViewB)));
  EXPECT_TRUE(UIManager::IsRegistered(typeid(ViewC)));
  EXPECT_FALSE(UIManager::IsRegistered(typeid(NeverRegistered)));
  EXPECT_FALSE(manager->background->activeSelf());
  EXPECT_EQ(scene.Find("UIRoot/ViewA"), nullptr) << "templates stay inactive";
  EXPECT_TRUE(stack->empty());
  EXPECT_EQ(stack->root(), nullptr);
}

TEST_F(UIStackTest, CreateOfAnUnregisteredTypeIsNullAndPushingItChangesNothing) {
  EXPECT_EQ(manager->Create<NeverRegistered>(), nullptr);
  // Starts after the Create call, so the message found below must come from the push.
  LogCapture log;
  EXPECT_EQ(manager->PushView<NeverRegistered>(UIPushFlags::NONE), nullptr);
  EXPECT_TRUE(stack->empty());
  EXPECT_TRUE(log.Contains("cannot push NeverRegistered"));
}

TEST_F(UIStackTest, EveryPushMakesAFreshCopyOfTheTemplate) {
  ViewA* first = manager->PushView<ViewA>(UIPushFlags::NONE);
  ASSERT_NE(first, nullptr);
  first->clicks = 7;
  manager->PopView();
  ViewA* second = manager->PushView<ViewA>(UIPushFlags::NONE);
  ASSERT_NE(second, nullptr);
  // The pointers can be compared because no frame has run since the pop: the first view is still
  // in its exit routine, so its memory cannot have been reused.
  EXPECT_NE(first, second);
  EXPECT_EQ(second->clicks, 0);
  EXPECT_EQ(second->tag, "A");
  EXPECT_EQ(second->gameObject()->parent(), manager->gameObject());
}

TEST_F(UIStackTest, RegisteringATypeTwiceWarnsAndTheNewerTemplateWins) {
  assets.Write("views/OtherA.json", ViewTemplate("ViewA", "A2", 1));
  LogCapture log;
  // ViewA is already registered from the root's children, which makes this the second
  // registration.
  UIManager::RegisterUI<ViewA>("views/OtherA");
  EXPECT_TRUE(log.Contains("overwriting registered UI for key: ViewA"));
  ViewA* view = manager->PushView<ViewA>(UIPushFlags::NONE);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->tag, "A2");
}

TEST_F(UIStackTest, PoppingTheOnlyViewLeavesAnEmptyStackAndDestroysItAfterItsExit) {
  // Held through a Ref because it reads as null once the view is destroyed, where a plain pointer
  // would dangle.
  Ref<ViewA> view = manager->PushView<ViewA>(UIPushFlags::NONE);
  manager->PopView();
  EXPECT_TRUE(stack->empty());
  EXPECT_EQ(stack->root(), nullptr);
  EXPECT_TRUE(view.Get()) << "still there while its exit routine plays";
  Frames(1);
  EXPECT_FALSE(view.Get());
  EXPECT_EQ(journal, (std::vector<std::string>{"A.push", "A.enter", "A.pop", "A.exitEnd", "A.destroy"}));
  manager->PopView();  // an empty stack ignores a pop
  EXPECT_TRUE(stack->empty());
}

TEST_F(UIStackTest, AViewThatPopsItselfInOnStackPushIsOffTheListBeforePushReturns) {
  // Leaves out exitFrames, so the default of one frame applies and the view is gone after the
  // single frame run below.
  assets.Write("views/SelfPop.json", R"({"name": "ViewA", "active": false, "components": [
      {"type": "RectTransform"}, {"type": "ViewA", "tag": "A", "popSelfOnPush": true}]})");
  UIManager::RegisterUI<ViewA>("views/SelfPop");
  Ref<ViewA> view = manager->PushView<ViewA>(UIPushFlags::NONE);
  ASSERT_TRUE(view.Get());
  EXPECT_TRUE(stack->empty());
  EXPECT_EQ(journal, (std::vector<std::string>{"A.push", "A.pop", "A.enter"})) << "the entrance routine still starts";
  Frames(1);
  EXPECT_FALSE(view.Get()) << "its exit routine destroys it one frame later";
}

// KEEP_TOP leaves the view below visible all along; NONE hides it until the
// popped view's exit routine (three frames for B) has ended.
struct VisibilityCase {
  UIPushFlags flags;
  bool belowVisibleWhileCovered;
};
// GoogleTest finds this overload by argument lookup and prints the flag's name in place of the
// struct's raw bytes.
void PrintTo(const VisibilityCase& c, std::ostream* os) { *os << (c.flags == UIPushFlags::NONE ? "NONE" : "KEEP_TOP"); }
class UIStackVisibilityTest : public UIStackTest, public ::testing::WithParamInterface<VisibilityCase> {};

TEST_P(UIStackVisibilityTest, ViewBelowThroughPushPopAndExitRoutine) {
  const VisibilityCase c = GetParam();
  ViewA* below = manager->PushView<ViewA>(UIPushFlags::NONE);
  manager->PushView<ViewB>(c.flags);
  EXPECT_EQ(below->gameObject()->activeSelf(), c.belowVisibleWhileCovered);
  // Gives B's one-frame entrance time to finish, so only the exit routine is running after the
  // pop.
  Frames(2);
  manager->PopView();
  // The stack changes at once; only the visibility of the view below waits for the exit.
  EXPECT_EQ(stack->top(), below->gameObject());
  // B's exit takes three frames. With NONE, A stays hidden in frames 1 and 2 and is shown after
  // the third; with KEEP_TOP it is visible throughout.
  for (int frame = 1; frame <= 2; ++frame) {
    Frames(1);
    EXPECT_EQ(below->gameObject()->activeSelf(), c.belowVisibleWhileCovered) << "exit frame " << frame;
  }
  Frames(1);
  EXPECT_NE(IndexOf("B.exitEnd"), SIZE_MAX);
  EXPECT_TRUE(below->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Flags, UIStackVisibilityTest,
                         ::testing::Values(VisibilityCase{UIPushFlags::NONE, false},
                                           VisibilityCase{UIPushFlags::KEEP_TOP, true}),
                         [](const auto& p) { return p.param.flags == UIPushFlags::NONE ? "None" : "KeepTop"; });

TEST_F(UIStackTest, PopAllCallsEveryOnStackPopTopFirstBeforeAnyViewIsDestroyed) {
  manager->PushView<ViewA>(UIPushFlags::NONE);
  manager->PushView<ViewB>(UIPushFlags::NONE);
  manager->PushView<ViewC>(UIPushFlags::NONE);
  Frames(1);
  // Drops the push and entrance entries so that the comparison below sees only what PopAllViews
  // does.
  journal.clear();
  manager->PopAllViews();
  EXPECT_TRUE(stack->empty());
  EXPECT_EQ(journal, (std::vector<std::string>{"C.pop", "B.pop", "A.pop"}));
  // A new view pushed while the exits run is shown at once and stays shown.
  ViewC* next = manager->PushView<ViewC>(UIPushFlags::NONE);
  // Four frames outlast the longest exit, B's three, so all three old views are destroyed. The
  // later checks show that the end of those exits does not hide or remove the new view.
  Frames(4);
  for (const char* gone : {"A.destroy", "B.destroy", "C.destroy"}) EXPECT_NE(IndexOf(gone), SIZE_MAX) << gone;
  EXPECT_TRUE(next->gameObject()->activeSelf());
  EXPECT_EQ(stack->top(), next->gameObject());
  EXPECT_EQ(stack->count(), 1u);
}

TEST_F(UIStackTest, BackKeyHeldOverSeveralFramesIsOnePress) {
  ViewA* view = manager->PushView<ViewA>(UIPushFlags::NONE);
  Frames(5, HoldBack);
  EXPECT_EQ(view->backPresses, 1);
  // A release has to be reported in between; without it the next three held frames would still
  // belong to the first press.
  Frames(1, ReleaseBack);
  Frames(3, HoldBack);
  EXPECT_EQ(view->backPresses, 2);
}

TEST_F(UIStackTest, BackHandlerPoppingItsViewLeavesTheNextPressToTheViewBelow) {
  ViewA* below = manager->PushView<ViewA>(UIPushFlags::NONE);
  ViewB* top = manager->PushView<ViewB>(UIPushFlags::NONE);
  top->popSelfOnBack = true;
  // B pops itself on this press, and A becomes the top while the key is still down.
  Frames(1, HoldBack);
  EXPECT_EQ(top->backPresses, 1);
  EXPECT_EQ(stack->top(), below->gameObject());
  // Held on past B's exit routine: B is gone, A is shown, and A has heard nothing.
  Frames(5, HoldBack);
  EXPECT_NE(IndexOf("B.destroy"), SIZE_MAX);
  // A was the top view for these five held frames, so a count of zero shows that a held key is not
  // passed on as a new press.
  EXPECT_EQ(below->backPresses, 0);
  EXPECT_TRUE(below->gameObject()->activeSelf());
  Frames(1, ReleaseBack);
  Frames(1, HoldBack);
  EXPECT_EQ(below->backPresses, 1);
}

TEST_F(UIStackTest, BackKeyWithAnEmptyStackDoesNothing) {
  Frames(2, HoldBack);
  EXPECT_TRUE(stack->empty());
}

// A double tap on a button whose handler pops its own view must act once,
// and must not pop the view below on the second tap.
TEST_F(UIStackTest, APoppedViewTakesNoMoreClicksDuringItsExitRoutine) {
  ViewA* below = manager->PushView<ViewA>(UIPushFlags::NONE);
  // KEEP_TOP leaves A visible under B, so A's click count can show whether a second tap fell
  // through.
  ViewB* top = manager->PushView<ViewB>(UIPushFlags::KEEP_TOP);
  top->popSelfOnClick = true;
  Frames(1);
  EXPECT_TRUE(UiSystem::Main().ClickButton("UIRoot/ViewB/hit"));
  {
    LogCapture quiet;
    EXPECT_FALSE(UiSystem::Main().ClickButton("UIRoot/ViewB/hit")) << "same frame";
    Frames(1);
    // One of B's three exit frames has run, so the button still exists and the refusal comes from
    // the pop, not from a missing object. For the same reason the pointer to B is still valid in
    // the checks below.
    EXPECT_FALSE(UiSystem::Main().ClickButton("UIRoot/ViewB/hit")) << "next frame, exit still running";
  }
  EXPECT_EQ(top->clicks, 1);
  EXPECT_EQ(below->clicks, 0);
  EXPECT_EQ(stack->count(), 1u);
  EXPECT_EQ(stack->top(), below->gameObject());
  EXPECT_FALSE(top->interactive());
}

TEST_F(UIStackTest, BackdropShowsInFrontPositionAndHides) {
  manager->ShowBackground();
  GameObject* backdrop = manager->background.Get();
  EXPECT_TRUE(backdrop->activeSelf());
  // The template gives the backdrop no position, so this depth has to come from the manager.
  EXPECT_FLOAT_EQ(backdrop->transform().localPosition().z, 300.0f);
  manager->HideBackground();
  EXPECT_FALSE(backdrop->activeSelf());
}

}  // namespace ui_test
