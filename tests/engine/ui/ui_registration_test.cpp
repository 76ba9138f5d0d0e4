// UI components built from a template: every registered field lands, and
// references between components resolve once the tree exists.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/resources/template.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_registration.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// The tests below rely on these numbers and names. Paths such as "Strip/Content" and "Sound/Check"
// start below the view, so they leave out its own name, Gallery. Strip is 1000 wide and Content
// 3000, anchored to the left edge with its pivot there, which gives a scroll range of 2000.
constexpr const char* kView = R"({
  "name": "Gallery",
  "components": [
    {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
    {"type": "CanvasGroup", "alpha": 0.5, "interactable": true, "blocksRaycasts": true}
  ],
  "children": [
    {"name": "Title", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 800], "sizeDelta": [800, 100]},
      {"type": "Text", "text": "Cubes", "fontSize": 48, "alignment": "MiddleCenter", "bestFit": true,
       "color": [1, 0.5, 0, 1], "raycastTarget": false}]},
    {"name": "Strip", "components": [
      {"type": "RectTransform", "sizeDelta": [1000, 400]},
      {"type": "UiImage", "color": [0, 0, 0, 0.2]},
      {"type": "ScrollView", "content": "Strip/Content", "inertia": false}],
     "children": [{"name": "Content", "components": [
       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 1], "pivot": [0, 0.5], "sizeDelta": [3000, 0]}]}]},
    {"name": "Sound", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -600], "sizeDelta": [120, 120]},
      {"type": "UiImage"},
      {"type": "Toggle", "isOn": true, "graphic": "Sound/Check"}],
     "children": [{"name": "Check", "components": [{"type": "RectTransform"}, {"type": "UiImage", "raycastTarget": false}]}]},
    {"name": "Timer", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -800], "sizeDelta": [100, 100]},
      {"type": "UiImage", "fillMethod": "Radial360", "fillOrigin": "Top", "fillAmount": 0.25, "fillClockwise": false}]},
    {"name": "Button", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [300, 120]},
      {"type": "UiImage"},
      {"type": "Button", "interactable": true, "pressedColor": [0.5, 0.5, 0.5, 1]}]}
  ]
})";

// The view is built under the fixture's root object, named UI, which is why the click paths below
// start with "UI/Gallery" while paths inside the template do not.
class UiRegistrationTest : public UiTest {
 protected:
  // Parses the template, builds the tree, then runs the callbacks that the build put off. They
  // have to wait for the whole tree, since a component can name an object below its own, as
  // Strip's ScrollView does with Content. All of it happens between BeginConstruction and
  // EndConstruction, so the references are set before construction ends. Returns null when parsing
  // fails, because EXPECT_TRUE does not stop the function; callers assert on the result.
  GameObject* Build(const std::string& json) {
    RegisterUiComponents();
    std::string error;
    auto parsed = Template::Parse("UI/Gallery", json, nullptr, error);
    EXPECT_TRUE(parsed) << error;
    if (!parsed) return nullptr;
    keep = parsed;
    std::vector<std::function<void()>> deferred;
    scene.BeginConstruction();
    GameObject* view = parsed->Build(scene, &root->transform(), deferred);
    for (auto& fn : deferred) fn();
    scene.EndConstruction();
    return view;
  }
  // Holds the template beyond Build. As a fixture member it is released only after TearDown has
  // cleared the scene built from it.
  std::shared_ptr<const Template> keep;
};

TEST_F(UiRegistrationTest, TemplateFieldsAndReferencesLand) {
  // Created before Build so that it also catches what registration, parsing and building log.
  LogCapture log;
  GameObject* view = Build(kView);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

  auto* title = view->Find("Title")->GetComponent<Text>();
  EXPECT_EQ(title->text, "Cubes");
  EXPECT_EQ(title->alignment, TextAlignment::MiddleCenter);
  EXPECT_TRUE(title->bestFit);
  EXPECT_FALSE(title->raycastTarget);
  EXPECT_EQ(title->color, Color(1, 0.5f, 0, 1));
  EXPECT_FLOAT_EQ(view->GetComponent<CanvasGroup>()->alpha, 0.5f);

  auto* scroll = view->Find("Strip")->GetComponent<ScrollView>();
  ASSERT_NE(scroll->content.Get(), nullptr);
  EXPECT_EQ(scroll->content->gameObject()->name(), "Content");
  EXPECT_FALSE(scroll->inertia);
  // The template gives Strip no RectMask, so this one has to come with the ScrollView.
  EXPECT_NE(view->Find("Strip")->GetComponent<RectMask>(), nullptr) << "the viewport clips";
  scroll->SetNormalizedPosition(1);
  // Fully scrolled, the content has moved left by its width less the viewport's: 3000 - 1000 =
  // 2000.
  EXPECT_NEAR(scroll->content->anchoredPosition.x, -2000, 1e-3);

  auto* toggle = view->Find("Sound")->GetComponent<Toggle>();
  EXPECT_TRUE(toggle->isOn());
  ASSERT_NE(toggle->graphic(), nullptr);
  // ClickButton reaches a Toggle as well as a Button. The template starts it on, so one click
  // turns it off, and the check graphic is disabled along with it.
  EXPECT_TRUE(ui().ClickButton("UI/Gallery/Sound"));
  EXPECT_FALSE(toggle->isOn());
  EXPECT_FALSE(toggle->graphic()->enabled());

  auto* timer = view->Find("Timer")->GetComponent<UiImage>();
  EXPECT_EQ(timer->fillMethod, UiImage::FillMethod::Radial360);
  EXPECT_EQ(timer->fillOrigin, UiImage::FillOrigin::Top);
  EXPECT_FALSE(timer->fillClockwise);

  auto* button = view->Find("Button")->GetComponent<Button>();
  EXPECT_EQ(button->pressedColor, Color(0.5f, 0.5f, 0.5f, 1));
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  EXPECT_TRUE(ui().ClickButton("UI/Gallery/Button"));
  EXPECT_EQ(clicks, 1);
}

// Neither mistake stops the build. The unknown alignment name leaves the text at UpperLeft and the
// unmatched path leaves the reference null, while the log names the field in the first case and
// the path in the second.
TEST_F(UiRegistrationTest, BadEnumNameAndMissingReferenceAreReported) {
  LogCapture log;
  GameObject* view = Build(R"({"name": "V", "components": [{"type": "RectTransform"}],
    "children": [{"name": "T", "components": [{"type": "RectTransform"}, {"type": "Text", "alignment": "Sideways"}]},
                 {"name": "S", "components": [{"type": "RectTransform"}, {"type": "ScrollView", "content": "Nope"}]}]})");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Find("T")->GetComponent<Text>()->alignment, TextAlignment::UpperLeft);
  EXPECT_EQ(view->Find("S")->GetComponent<ScrollView>()->content.Get(), nullptr);
  EXPECT_TRUE(log.Contains("alignment"));
  EXPECT_TRUE(log.Contains("Nope"));
}

}  // namespace
}  // namespace engine::testing
