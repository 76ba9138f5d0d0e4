// Menus without a pointer: the focus starts on the preferred or first usable
// control, arrows move it to the nearest control that way, confirm clicks
// it, and a frame is drawn around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/focus_navigator.h"
#include "engine/ui/scroll_view.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// Three buttons in a row and one below the middle:
//   [West] [Middle] [East]
//          [Below]
class FocusNavigatorTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    view = Element("View", root, {0, 0}, {1080, 1920})->gameObject();
    west = Named("West", {-300, 0});
    middle = Named("Middle", {0, 0});
    east = Named("East", {300, 0});
    below = Named("Below", {0, -300});
  }
  void TearDown() override {
    nav().Reset();
    UiTest::TearDown();
  }
  Button* Named(const std::string& name, Vec2 position) {
    Button* b = MakeButton(name, view, position);
    b->onClick.AddListener([this, name] { clicks.push_back(name); });
    return b;
  }
  static FocusNavigator& nav() { return FocusNavigator::Main(); }

  GameObject* view = nullptr;
  Button *west = nullptr, *middle = nullptr, *east = nullptr, *below = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(FocusNavigatorTest, FocusStartsOnThePreferredControlElseTheFirstUsableOne) {
  nav().SetScope(view, middle->gameObject());
  EXPECT_EQ(nav().focused(), middle);
  nav().SetScope(nullptr, nullptr);
  west->SetInteractable(false);
  nav().SetScope(view, nullptr);
  EXPECT_EQ(nav().focused(), middle) << "the disabled first button is passed over";
  middle->gameObject()->SetActive(false);
  EXPECT_EQ(nav().focused(), east) << "a hidden focused control hands the focus on";
}

TEST_F(FocusNavigatorTest, ArrowsMoveToTheNearestControlThatWay) {
  struct Case {
    Button* from;
    Vec2 direction;  // window pixels, y down
    Button* to;
  };
  const Case cases[] = {
      {middle, {1, 0}, east},  {middle, {-1, 0}, west}, {middle, {0, 1}, below},
      {west, {1, 0}, middle},  {below, {0, -1}, middle}, {east, {1, 0}, east},  // nothing further: it stays
      {below, {1, 0}, east},  // off the line but the only one that way: still reachable
  };
  nav().SetScope(view, nullptr);
  for (const Case& c : cases) {
    nav().Focus(c.from);
    nav().Move(c.direction);
    EXPECT_EQ(nav().focused(), c.to) << c.from->gameObject()->name() << " towards (" << c.direction.x << ", "
                                     << c.direction.y << ")";
  }
}

TEST_F(FocusNavigatorTest, PressClicksTheFocusedControlOnce) {
  nav().SetScope(view, east->gameObject());
  EXPECT_TRUE(nav().Press());
  EXPECT_EQ(clicks, std::vector<std::string>{"East"});
  nav().ClearScope();
  EXPECT_FALSE(nav().Press()) << "no scope, no focus";
  EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(FocusNavigatorTest, ControlsOutsideTheScopeNeverTakeTheFocus) {
  GameObject* other = Element("Other", root, {0, 0}, {1080, 1920})->gameObject();
  Button* outside = MakeButton("Outside", other, {0, 300});
  nav().SetScope(view, outside->gameObject());
  EXPECT_EQ(nav().focused(), west);
  nav().Focus(outside);
  EXPECT_EQ(nav().focused(), west);
}

TEST_F(FocusNavigatorTest, AControlInAScrollViewIsScrolledIntoSightWhenFocused) {
  // A 1000-unit viewport over a strip of ten 200-unit items, 300 apart.
  GameObject* strip = Element("Strip", root, {0, 600}, {1000, 300})->gameObject();
  strip->AddComponent<UiImage>();
  RectTransform* content = Element("Content", strip, {0, 0}, {3000, 0}, {0, 0});
  content->anchorMax = {0, 1};
  content->pivot = {0, 0.5f};
  auto* scroll = strip->AddComponent<ScrollView>();
  scroll->content = content;
  std::vector<Button*> items;
  for (int i = 0; i < 10; ++i) items.push_back(MakeButton("Item" + std::to_string(i), content->gameObject(),
                                                          {150.0f + 300.0f * i, 0}, {200, 200}));
  for (Button* b : items) {
    RectTransform* rt = b->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0.5f};  // placed from the strip's left end
  }
  auto visible = [&](Button* b) {
    const UiPlacement item = RectTransform::PlacementOf(*b->gameObject());
    const UiPlacement port = RectTransform::PlacementOf(*strip);
    const float left = item.toWindow.Apply(item.rect.PointAt({0, 0.5f})).x;
    const float right = item.toWindow.Apply(item.rect.PointAt({1, 0.5f})).x;
    return left >= port.toWindow.Apply(port.rect.PointAt({0, 0.5f})).x - 0.5f &&
           right <= port.toWindow.Apply(port.rect.PointAt({1, 0.5f})).x + 0.5f;
  };
  nav().SetScope(strip, nullptr);
  ASSERT_EQ(nav().focused(), items[0]);
  for (int i = 1; i < 10; ++i) {
    ASSERT_TRUE(nav().Move({1, 0}));
    ASSERT_EQ(nav().focused(), items[i]);
    EXPECT_TRUE(visible(items[i])) << "item " << i << " at content x " << content->anchoredPosition.x;
  }
  // The least move: the last item's right edge (2950) at the viewport's right edge.
  EXPECT_NEAR(scroll->normalizedPosition(), (2950.0f - 1000.0f) / 2000.0f, 1e-3);
  for (int i = 8; i >= 0; --i) nav().Move({-1, 0});
  EXPECT_TRUE(visible(items[0]));
  EXPECT_NEAR(scroll->normalizedPosition(), 50.0f / 2000.0f, 1e-3) << "its left edge (50) at the viewport's left";
}

TEST_F(FocusNavigatorTest, TheHighlightFramesTheFocusedControl) {
  UiDrawList list;
  ui().BuildDrawList(list);
  const size_t without = list.vertices.size();
  nav().SetScope(view, middle->gameObject());
  ui().BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), without + 32) << "four edges of the frame and of its rim";
  // The middle button spans x 440..640 (200 wide at the centre); the frame lies just outside it.
  float minX = 1e9f, maxX = -1e9f;
  for (size_t i = without; i < list.vertices.size(); ++i) {
    minX = std::min(minX, list.vertices[i].position.x);
    maxX = std::max(maxX, list.vertices[i].position.x);
  }
  EXPECT_LT(minX, 440);
  EXPECT_GT(minX, 440 - 20);
  EXPECT_GT(maxX, 640);
  EXPECT_LT(maxX, 640 + 20);
}

}  // namespace
}  // namespace engine::testing
