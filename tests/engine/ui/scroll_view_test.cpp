// Horizontal scroll view: normalised position, clamping, drag, elastic ends,
// inertia, and presses on its items turning into drags.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/scroll_view.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// Drives a horizontal ScrollView with simulated drags and frames and checks where its content
// comes to rest. The state that matters is content's anchoredPosition.x: 0 at the left end and
// -2000 at the right, because 3000 units of content pass through a 1000-unit viewport. The
// normalised position is that offset as a fraction of 2000. Drag supplies the pointer input, and
// Frames then gives inertia and the elastic ends time to act.
class ScrollViewTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A 1000-unit viewport at the canvas centre with 3000 units of content pinned to its left edge.
    RectTransform* viewport = Element("Gallery", root, {0, 0}, {1000, 400});
    viewport->gameObject()->AddComponent<UiImage>();
    content = Element("Content", viewport->gameObject(), {0, 0}, {3000, 0}, {0, 0});
    content->anchorMax = {0, 1};
    // With the pivot on its left edge, x = 0 puts the content's left edge on the viewport's. The
    // anchors stretch it vertically, so its zero height delta means the full 400 units.
    content->pivot = {0, 0.5f};
    scroll = viewport->gameObject()->AddComponent<ScrollView>();
    scroll->content = content;
    scroll->onValueChanged.AddListener([this](Vec2 v) { changes.push_back(v.x); });
  }

  // Drags by `dx` window pixels over `steps` frames, starting at the centre.
  void Drag(float dx, int steps, bool release = true) {
    Press(kCenter);
    // Equal steps give the view a steady speed to measure: Drag(-500, 10) visits x = 490, 440 and
    // so on down to 40.
    for (int i = 1; i <= steps; ++i) Move({kCenter.x + dx * i / steps, kCenter.y});
    // With release false the pointer stays down, and the caller has to send the release itself.
    if (release) Release({kCenter.x + dx, kCenter.y});
  }

  RectTransform* content = nullptr;
  ScrollView* scroll = nullptr;
  std::vector<float> changes;
};

TEST_F(ScrollViewTest, NormalizedPositionMapsToContentOffset) {
  EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 0);
  EXPECT_FLOAT_EQ(scroll->contentWidth(), 3000);
  scroll->SetNormalizedPosition(1);
  EXPECT_NEAR(content->anchoredPosition.x, -2000, 1e-3);
  scroll->SetNormalizedPosition(0.5f);
  EXPECT_NEAR(content->anchoredPosition.x, -1000, 1e-3);
  EXPECT_NEAR(scroll->normalizedPosition(), 0.5f, 1e-5);
  // One notification for each of the two position changes.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_NEAR(changes.back(), 0.5f, 1e-5);
}

TEST_F(ScrollViewTest, SetNormalizedPositionClamps) {
  scroll->SetNormalizedPosition(2);
  EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-5);
  scroll->SetNormalizedPosition(-1);
  EXPECT_NEAR(scroll->normalizedPosition(), 0, 1e-5);
}

TEST_F(ScrollViewTest, DragMovesContentWithThePointer) {
  // Inertia would carry the content on after the release; without it the drag alone decides the
  // position, 500 / 2000 = 0.25.
  scroll->inertia = false;
  Drag(-500, 10);
  // The content stays under the pointer, threshold included.
  const float moved = 500;
  EXPECT_NEAR(scroll->normalizedPosition(), moved / 2000, 1e-3);
  Frames(30);
  EXPECT_NEAR(scroll->normalizedPosition(), moved / 2000, 1e-3) << "no inertia: it stays";
  EXPECT_FALSE(changes.empty());
}

TEST_F(ScrollViewTest, DragIsScaledToCanvasUnits) {
  ui().SetScreenSize(540, 960);  // half scale: one window pixel is two canvas units
  scroll->inertia = false;
  Press({270, 480});
  Move({270 - 20, 480});   // starts the drag
  Move({270 - 120, 480});
  Release({270 - 120, 480});
  // The full 120 pixels count, 240 units at half scale, including the 20 that started the drag.
  EXPECT_NEAR(content->anchoredPosition.x, -240, 1e-3);
}

TEST_F(ScrollViewTest, PullPastAnEndIsDampedAndSpringsBack) {
  Drag(400, 8, false);
  const float pulled = content->anchoredPosition.x;
  // Pulling right from the left end makes the offset positive and the normalised position
  // negative, so callers can see values outside 0 to 1 during a pull.
  EXPECT_GT(pulled, 0);
  EXPECT_LT(pulled, 400 / 2) << "the rubber band gives less than the pointer moved";
  EXPECT_LT(scroll->normalizedPosition(), 0);
  Release({kCenter.x + 400, kCenter.y});
  Frames(120);
  EXPECT_NEAR(scroll->normalizedPosition(), 0, 1e-5);
  EXPECT_FLOAT_EQ(scroll->velocity(), 0);
}

TEST_F(ScrollViewTest, ClampedViewStopsHardAtTheEnds) {
  scroll->elastic = false;
  scroll->SetNormalizedPosition(1);
  // The view already stands at the right end, so this drag pushes wholly past it. Inertia is left
  // on, which is why the position is checked again after some frames.
  Drag(-600, 6);
  EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-5);
  Frames(30);
  EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-5);
}

TEST_F(ScrollViewTest, InertiaCarriesOnAfterReleaseAndDecays) {
  scroll->SetNormalizedPosition(0.5f);
  Drag(-300, 5);
  const float atRelease = content->anchoredPosition.x;
  EXPECT_LT(scroll->velocity(), 0);
  Frames(1);
  EXPECT_LT(content->anchoredPosition.x, atRelease) << "keeps moving left";
  Frames(600);
  // The velocity must reach exactly zero, not merely fade towards it.
  EXPECT_FLOAT_EQ(scroll->velocity(), 0);
  EXPECT_GE(scroll->normalizedPosition(), 0.5f);
  EXPECT_LE(scroll->normalizedPosition(), 1.0f);
}

TEST_F(ScrollViewTest, FlingIntoTheEndSettlesOnIt) {
  scroll->SetNormalizedPosition(0.9f);
  // From -1800 the pointer asks for -2200, which is beyond the end at -2000, so the view has to
  // come back and rest on the end.
  Drag(-400, 4);
  Frames(600);
  EXPECT_NEAR(scroll->normalizedPosition(), 1, 1e-5);
}

TEST_F(ScrollViewTest, DisabledScrollingIgnoresDrags) {
  scroll->scrollingEnabled = false;
  Drag(-500, 10);
  Frames(10);
  EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
}

TEST_F(ScrollViewTest, DraggingFromAnItemCancelsItsClick) {
  // The item is anchored to the content's middle at 1500, so -1200 places it at 300, which is x =
  // 340 in the window.
  Button* item = MakeButton("Item", content->gameObject(), {-1200, 0}, {200, 200});  // 300 units into the content
  int clicks = 0, releases = 0;
  item->onClick.AddListener([&] { ++clicks; });
  item->onRelease.AddListener([&] { ++releases; });
  const Vec2 itemCenter = item->GetComponent<RectTransform>()->worldCenter();

  Press(itemCenter);
  Move(itemCenter + Vec2(-5, 0));  // within the threshold: still a press
  EXPECT_TRUE(item->isPressed());
  Move(itemCenter + Vec2(-200, 0));
  // The press ends when the drag takes over, with its release event sent at once; the later
  // pointer release must not send a second one.
  EXPECT_FALSE(item->isPressed());
  EXPECT_EQ(releases, 1);
  // The content has followed the pointer, so the item is still under it here. The click is missing
  // because the drag cancelled it, not because the pointer left.
  Release(itemCenter + Vec2(-200, 0));
  EXPECT_EQ(clicks, 0);
  EXPECT_LT(content->anchoredPosition.x, 0);

  // A plain tap on an item still clicks.
  scroll->StopMovement();
  EXPECT_TRUE(ui().ClickButton("UI/Gallery/Content/Item"));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ScrollViewTest, ContentNarrowerThanTheViewportStaysAtTheLeft) {
  // At 600 units the content is narrower than the viewport and there is nothing to scroll. The
  // position must read 0 instead of dividing by a negative range, and the offset of 200 must
  // return to 0.
  content->sizeDelta.x = 600;
  content->anchoredPosition.x = 200;
  Frames(120);
  EXPECT_NEAR(content->anchoredPosition.x, 0, 1e-3);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition(), 0);
}

TEST_F(ScrollViewTest, ViewportClipsItsContentInTheDrawList) {
  Panel("Item", content->gameObject(), {0, 0}, {100, 100});
  Panel("Outside", root, {0, 600}, {100, 100});
  UiDrawList list;
  ui().BuildDrawList(list);
  // The viewport's image and the item share the viewport's clip; the outside panel has none.
  ASSERT_EQ(list.batches.size(), 2u);
  // The clip is the viewport in window pixels: 540 - 500 = 40 and 960 - 200 = 760.
  EXPECT_EQ(list.batches[0].clip, Vec4(40, 760, 1000, 400));
  // Two quads of six indices. The item's centre falls at x = 1540, past the viewport's right edge
  // at 1040, yet its quad is still in the list: the clip hides it, not the builder.
  EXPECT_EQ(list.batches[0].indexCount, 12u);
  EXPECT_EQ(list.batches[1].clip, Vec4(0, 0, 0, 0));
  EXPECT_EQ(list.batches[1].indexCount, 6u);
}

}  // namespace
}  // namespace engine::testing
