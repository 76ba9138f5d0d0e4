// Rect layout: anchors, pivot, anchored position, size delta, canvas scaling,
// and the element's place in window pixels.
#include <gtest/gtest.h>

#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// Checks the arithmetic that turns anchors, pivot, anchored position and size delta into window
// pixels. One parameterised test body runs over a table: each row sets the screen, the canvas
// match and a box under root, then gives the window rectangle it must fill. The remaining tests
// cover parent transforms, moving an element by its window position, unit conversion and size
// setters. Canvas y grows upwards and window y downwards, so vertical offsets change sign between
// the inputs and the expected values.
struct LayoutCase {
  const char* name;
  Vec2 screen;
  float match;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  UiRect expectedWindow;  // x, y of the top-left corner in window pixels, width, height
};

class RectLayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayoutTest, PlacesElementInWindowPixels) {
  const LayoutCase& c = GetParam();
  ui().SetScreenSize(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
  canvas->matchWidthOrHeight = c.match;
  RectTransform* rt = Element("Box", root, c.anchoredPosition, c.sizeDelta);
  // Anchors and pivot are changed after the element exists and no layout call follows, so the
  // corners have to be worked out from the current fields.
  rt->anchorMin = c.anchorMin;
  rt->anchorMax = c.anchorMax;
  rt->pivot = c.pivot;

  Vec2 corners[4];
  rt->GetWorldCorners(corners);
  // Bottom-left, top-left, top-right, bottom-right as seen on screen.
  const UiRect& e = c.expectedWindow;
  constexpr float kTolerance = 0.01f;
  EXPECT_NEAR(corners[1].x, e.x, kTolerance);
  EXPECT_NEAR(corners[1].y, e.y, kTolerance);
  EXPECT_NEAR(corners[2].x, e.x + e.width, kTolerance);
  EXPECT_NEAR(corners[0].y, e.y + e.height, kTolerance);
  EXPECT_NEAR(corners[3].x, e.x + e.width, kTolerance);
  EXPECT_NEAR(corners[3].y, e.y + e.height, kTolerance);
  EXPECT_NEAR(rt->worldCenter().x, e.x + e.width / 2, kTolerance);
  EXPECT_NEAR(rt->worldCenter().y, e.y + e.height / 2, kTolerance);
  EXPECT_NEAR(rt->sizeInPixels().x, e.width, kTolerance);
  EXPECT_NEAR(rt->sizeInPixels().y, e.height, kTolerance);
}

// The scale is screen over the 1080 x 1920 reference, by width at match 0 and by height at match
// 1. LandscapeMatchHeight gives 1080 / 1920 = 0.5625, so 200 units become 112.5 pixels and the
// left edge is 960 - 56.25 = 903.75. With stretched anchors sizeDelta is added to the parent's
// size: StretchWithInsets gives 1080 - 100 = 980 wide, leaving 50 on each side.
const LayoutCase kLayoutCases[] = {
    {"PointCentreAtReference", {1080, 1920}, 0, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
     {440, 910, 200, 100}},
    {"PointCentreAtHalfScreen", {540, 960}, 0, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
     {220, 455, 100, 50}},
    {"StretchWithInsets", {1080, 1920}, 0, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -200}, {50, 100, 980, 1720}},
    {"StretchAtDoubleScreen", {2160, 3840}, 0, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-100, -200},
     {100, 200, 1960, 3440}},
    {"TopLeftPivotOffset", {1080, 1920}, 0, {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {20, 30, 100, 50}},
    {"BottomRightPivotOffset", {1080, 1920}, 0, {1, 0}, {1, 0}, {1, 0}, {-10, 10}, {100, 50}, {970, 1860, 100, 50}},
    {"PivotBottomLeftAtCentre", {1080, 1920}, 0, {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {200, 100},
     {540, 860, 200, 100}},
    {"HorizontalStretchBar", {2160, 3840}, 0, {0, .5f}, {1, .5f}, {.5f, .5f}, {0, 0}, {0, 100}, {0, 1820, 2160, 200}},
    {"LandscapeMatchHeight", {1920, 1080}, 1, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
     {903.75f, 511.875f, 112.5f, 56.25f}},
    {"LandscapeMatchWidth", {1920, 1080}, 0, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {180, 90},
     {800, 460, 320, 160}},
    // Twice as wide, as tall: half-way in log space is sqrt(2).
    {"MatchHalfWay", {2160, 1920}, 0.5f, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100},
     {1080 - 70.7107f, 960 - 70.7107f, 141.4214f, 141.4214f}},
};

// The row's name becomes part of the test name, so it must be unique in the table and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, RectLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& param) { return param.param.name; });

using RectTransformTest = UiTest;

TEST_F(RectTransformTest, ParentScaleAndRotationCarryToChildren) {
  RectTransform* parent = Element("Parent", root, {0, 0}, {400, 400});
  // Anchored to the parent's top-right corner, this element sits 200 units right of and above the
  // parent's centre; the doubled scale makes that 400.
  RectTransform* corner = Element("Corner", parent->gameObject(), {0, 0}, {10, 10}, {1, 1});
  RectTransform* side = Element("Side", parent->gameObject(), {0, 0}, {10, 10}, {1, 0.5f});

  parent->gameObject()->transform().SetLocalScale({2, 2, 1});
  EXPECT_NEAR(corner->worldCenter().x, 540 + 400, 1e-3);
  EXPECT_NEAR(corner->worldCenter().y, 960 - 400, 1e-3);  // window y grows downwards
  EXPECT_NEAR(corner->sizeInPixels().x, 20, 1e-3);

  // The scale is reset first so that the next checks see the rotation alone. A quarter turn
  // carries the right-hand side point, 200 units from the centre, to straight above it.
  parent->gameObject()->transform().SetLocalScale({1, 1, 1});
  parent->gameObject()->transform().SetLocalEulerAngles({0, 0, 90});  // counter-clockwise on screen
  EXPECT_NEAR(side->worldCenter().x, 540, 1e-3);
  EXPECT_NEAR(side->worldCenter().y, 960 - 200, 1e-3);
}

TEST_F(RectTransformTest, SetWorldCenterMovesThroughAnchoredPosition) {
  ui().SetScreenSize(540, 960);  // scale 0.5
  RectTransform* parent = Element("Parent", root, {100, 0}, {400, 400});
  RectTransform* child = Element("Child", parent->gameObject(), {0, 0}, {50, 50}, {0, 0});
  // In canvas units the target is (200, 1520), and the parent's bottom-left corner, where the
  // child is anchored, is at (440, 760). The child must end up with an anchoredPosition of (-240,
  // 760).
  child->SetWorldCenter({100, 200});
  EXPECT_NEAR(child->worldCenter().x, 100, 1e-3);
  EXPECT_NEAR(child->worldCenter().y, 200, 1e-3);
  EXPECT_NE(child->anchoredPosition, Vec2(0, 0));
}

TEST_F(RectTransformTest, CanvasUnitsMapBothWays) {
  ui().SetScreenSize(720, 1280);
  const Vec2 window{123, 456};
  const Vec2 units = canvas->WindowToCanvas(window);
  EXPECT_NEAR(canvas->CanvasToWindow(units).x, window.x, 1e-3);
  EXPECT_NEAR(canvas->CanvasToWindow(units).y, window.y, 1e-3);
  // The screen has the reference's proportions, so the canvas keeps its 1080 x 1920 units and only
  // the scale changes, to 2/3.
  EXPECT_NEAR(canvas->size().x, 1080, 1e-3);
  EXPECT_NEAR(canvas->size().y, 1920, 1e-3);
  EXPECT_NEAR(canvas->WindowToCanvas({0, 1280}).y, 0, 1e-3);  // bottom of the window is canvas y 0
}

TEST_F(RectTransformTest, SizeGettersAndSetSizeHonourAnchors) {
  RectTransform* bar = Element("Bar", root, {0, 0}, {-80, 40});
  bar->anchorMin = {0, 0.5f};
  bar->anchorMax = {1, 0.5f};
  // Width is the anchored span plus sizeDelta: 1080 - 80 = 1000. SetWidth solves this for
  // sizeDelta, 500 - 1080 = -580, and leaves the anchors alone.
  EXPECT_FLOAT_EQ(bar->width(), 1000);
  EXPECT_FLOAT_EQ(bar->height(), 40);
  bar->SetWidth(500);
  EXPECT_FLOAT_EQ(bar->width(), 500);
  EXPECT_FLOAT_EQ(bar->sizeDelta.x, -580);
}

TEST_F(RectTransformTest, ObjectWithoutRectTransformFillsItsParent) {
  RectTransform* parent = Element("Parent", root, {0, 0}, {300, 200});
  GameObject* plain = GameObject::Create(scene, "Plain", &parent->gameObject()->transform());
  // An object without a RectTransform takes over its parent's rectangle instead of collapsing to
  // an empty one.
  const UiPlacement p = RectTransform::PlacementOf(*plain);
  EXPECT_FLOAT_EQ(p.rect.width, 300);
  EXPECT_FLOAT_EQ(p.rect.height, 200);
}

}  // namespace
}  // namespace engine::testing
