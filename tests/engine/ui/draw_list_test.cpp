// Image geometry and the draw list: fills (horizontal, vertical, radial),
// preserve aspect, colours and group alpha, draw order and batching.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/image.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

// Checks how an image is turned into triangles and how a tree of UI objects becomes vertices,
// indices and batches. The first part is table driven: each row configures a UiImage, BuildShape
// writes a normalised shape, and two helpers measure its area and extent whatever the order of its
// points. The second part places panels under the fixture's root, calls BuildDrawList and reads
// back positions, colours and batches. Some tests build into the same UiDrawList again and expect
// just the latest result, so a build has to replace what the list held.
struct FillCase {
  const char* name;
  UiImage::FillMethod method;
  UiImage::FillOrigin origin;
  bool clockwise;
  float amount;
  // Zero means an empty shape; the bounds of such a row are never compared.
  size_t points;
  UiRect bounds;  // normalised extent of the shape
};

// Adds half the absolute cross product of each triangle. Taking the absolute value makes winding
// irrelevant, so clockwise and counter-clockwise fills measure alike, while overlapping triangles
// count twice and show up as too large an area.
float ShapeArea(const UiImage::Shape& s) {
  float area = 0;
  for (size_t i = 0; i + 2 < s.triangles.size(); i += 3) {
    const Vec2 a = s.points[s.triangles[i]], b = s.points[s.triangles[i + 1]], c = s.points[s.triangles[i + 2]];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

UiRect ShapeBounds(const UiImage::Shape& s) {
  // Starts inverted so that the first point replaces both corners. With no points the extent would
  // come out negative, which is why the caller returns early for empty shapes.
  Vec2 lo(1e9f), hi(-1e9f);
  for (const Vec2& p : s.points) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

using M = UiImage::FillMethod;
using O = UiImage::FillOrigin;

class FillShapeTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillShapeTest, ShapeHasExpectedPointsExtentAndArea) {
  const FillCase& c = GetParam();
  UiImage image;
  image.fillMethod = c.method;
  image.fillOrigin = c.origin;
  image.fillClockwise = c.clockwise;
  image.fillAmount = c.amount;
  UiImage::Shape shape;
  image.BuildShape(shape);
  EXPECT_EQ(shape.points.size(), c.points);
  if (c.points == 0) {
    EXPECT_TRUE(shape.triangles.empty());
    return;
  }
  const UiRect b = ShapeBounds(shape);
  EXPECT_NEAR(b.x, c.bounds.x, 1e-5);
  EXPECT_NEAR(b.y, c.bounds.y, 1e-5);
  EXPECT_NEAR(b.width, c.bounds.width, 1e-5);
  EXPECT_NEAR(b.height, c.bounds.height, 1e-5);
  // Linear fills cover `amount` of the rectangle; radial ones too when they end on an
  // edge middle or a corner (in between, area and angle are not proportional on a square).
  const float amount = std::clamp(c.amount, 0.0f, 1.0f);
  // An eighth of a turn from an edge middle to a corner is a triangle of area 0.5 * 0.5 / 2 =
  // 0.125, so whole eighths match the amount exactly. 0.75 * 8 = 6 is checked; 0.99 * 8 = 7.92 is
  // not.
  const bool proportional = c.method != M::Radial360 || std::fabs(amount * 8 - std::round(amount * 8)) < 1e-6f;
  // Without a fill method the amount is ignored: the "Plain" row has 0.3 and still covers the
  // whole rectangle.
  if (c.method == M::None) {
    EXPECT_NEAR(ShapeArea(shape), 1, 1e-4);
  } else if (proportional) {
    EXPECT_NEAR(ShapeArea(shape), amount, 1e-4);
  }
}

// Bounds have y pointing up, so a quarter from the top starts at y 0.75. A partial radial shape
// has the centre, the start, each corner passed and the end: three quarters from the left gives 1
// + 1 + 3 + 1 = 6 points. Ending on a corner adds no duplicate, hence 3 for an eighth, and a full
// turn falls back to the plain four-point rectangle.
const FillCase kFillCases[] = {
    {"Plain", M::None, O::Left, true, 0.3f, 4, {0, 0, 1, 1}},
    {"HorizontalHalfFromLeft", M::Horizontal, O::Left, true, 0.5f, 4, {0, 0, 0.5f, 1}},
    {"HorizontalHalfFromRight", M::Horizontal, O::Right, true, 0.5f, 4, {0.5f, 0, 0.5f, 1}},
    {"HorizontalEmpty", M::Horizontal, O::Left, true, 0, 0, {}},
    {"HorizontalOverfullClamps", M::Horizontal, O::Left, true, 1.5f, 4, {0, 0, 1, 1}},
    {"VerticalQuarterFromTop", M::Vertical, O::Top, true, 0.25f, 4, {0, 0.75f, 1, 0.25f}},
    {"VerticalQuarterFromBottom", M::Vertical, O::Bottom, true, 0.25f, 4, {0, 0, 1, 0.25f}},
    // Centre, bottom middle, two left corners, top middle.
    {"RadialHalfFromBottomClockwise", M::Radial360, O::Bottom, true, 0.5f, 5, {0, 0, 0.5f, 1}},
    {"RadialHalfFromBottomCounterClockwise", M::Radial360, O::Bottom, false, 0.5f, 5, {0.5f, 0, 0.5f, 1}},
    {"RadialQuarterFromTopClockwise", M::Radial360, O::Top, true, 0.25f, 4, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"RadialEighthEndsOnACorner", M::Radial360, O::Right, false, 0.125f, 3, {0.5f, 0.5f, 0.5f, 0.5f}},
    {"RadialThreeQuartersFromLeft", M::Radial360, O::Left, true, 0.75f, 6, {0, 0, 1, 1}},
    {"RadialAlmostFull", M::Radial360, O::Bottom, true, 0.99f, 7, {0, 0, 1, 1}},
    {"RadialFull", M::Radial360, O::Bottom, true, 1, 4, {0, 0, 1, 1}},
    {"RadialEmpty", M::Radial360, O::Bottom, true, 0, 0, {}},
};

// The row name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, FillShapeTest, ::testing::ValuesIn(kFillCases),
                         [](const ::testing::TestParamInfo<FillCase>& param) { return param.param.name; });

using DrawListTest = UiTest;

TEST_F(DrawListTest, RadialHalfFillInWindowPixels) {
  UiImage* image = Panel("Timer", root, {0, 0}, {100, 100});
  image->fillMethod = UiImage::FillMethod::Radial360;
  image->fillOrigin = UiImage::FillOrigin::Bottom;
  image->fillAmount = 0.5f;
  UiDrawList list;
  ui().BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 5u);
  // Five points fan out from the centre into three triangles.
  EXPECT_EQ(list.indices.size(), 9u);
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const UiVertex& v : list.vertices) {
    minX = std::min(minX, v.position.x);
    maxX = std::max(maxX, v.position.x);
    minY = std::min(minY, v.position.y);
    maxY = std::max(maxY, v.position.y);
  }
  // Clockwise from the bottom sweeps the left half.
  EXPECT_NEAR(minX, 490, 1e-3);
  // The panel is centred on x 540 and would reach 590 when full; the half fill stops at the centre
  // line.
  EXPECT_NEAR(maxX, 540, 1e-3);
  EXPECT_NEAR(minY, 910, 1e-3);
  EXPECT_NEAR(maxY, 1010, 1e-3);
}

TEST_F(DrawListTest, HorizontalFillCutsUvsWithTheRectangle) {
  Image texture(64, 32);
  UiImage* image = Panel("Bar", root, {0, 0}, {200, 50});
  // The sprite is the right half of the texture, so a wrong cut in UV space can't pass by
  // coinciding with the fill amount.
  image->SetSprite(&texture, {0.5f, 0, 0.5f, 1});
  image->fillMethod = UiImage::FillMethod::Horizontal;
  image->fillAmount = 0.5f;
  UiDrawList list;
  ui().BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 4u);
  ASSERT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.batches[0].texture, &texture);
  float maxU = 0, maxX = 0;
  for (const UiVertex& v : list.vertices) {
    maxU = std::max(maxU, v.uv.x);
    maxX = std::max(maxX, v.position.x);
  }
  // Half of the sprite's u range: 0.5 + 0.5 * 0.5 = 0.75. The origin is left unset, so this also
  // relies on the default filling from the left.
  EXPECT_NEAR(maxU, 0.75f, 1e-5);
  EXPECT_NEAR(maxX, 540, 1e-3);
}

TEST_F(DrawListTest, PreserveAspectFitsTheSpriteInside) {
  Image wide(200, 100);
  UiImage* image = Panel("Icon", root, {0, 0}, {100, 100});
  image->SetSprite(&wide);
  image->preserveAspect = true;
  const UiRect drawn = image->DrawnRect(image->GetComponent<RectTransform>()->rect());
  EXPECT_FLOAT_EQ(drawn.width, 100);
  // The 2:1 sprite is limited by the width: 100 wide leaves 50 high. The rectangle is local with
  // the panel's centre at zero, so it starts at y -25.
  EXPECT_FLOAT_EQ(drawn.height, 50);
  EXPECT_FLOAT_EQ(drawn.y, -25);
}

TEST_F(DrawListTest, DrawOrderFollowsHierarchyAndSiblingIndex) {
  UiImage* first = Panel("First", root, {0, 0}, {10, 10});
  UiImage* second = Panel("Second", root, {0, 0}, {10, 10});
  UiImage* child = Panel("Child", first->gameObject(), {0, 0}, {10, 10});
  first->color = {1, 0, 0, 1};
  child->color = {0, 1, 0, 1};
  second->color = {0, 0, 1, 1};
  UiDrawList list;
  ui().BuildDrawList(list);
  // Each plain panel adds four vertices, so indices 0, 4 and 8 are the first vertices of the three
  // panels in draw order.
  ASSERT_EQ(list.vertices.size(), 12u);
  EXPECT_EQ(list.vertices[0].color, first->color);
  EXPECT_EQ(list.vertices[4].color, child->color);
  EXPECT_EQ(list.vertices[8].color, second->color);

  // Moving the parent takes its child along: the order becomes second, first, child.
  first->transform().SetAsLastSibling();
  ui().BuildDrawList(list);
  EXPECT_EQ(list.vertices[0].color, second->color);
  EXPECT_EQ(list.vertices[8].color, child->color);
}

TEST_F(DrawListTest, GroupAlphaFadesTheSubtreeAndZeroSkipsIt) {
  GameObject* view = Element("View", root, {0, 0}, {500, 500})->gameObject();
  UiImage* image = Panel("Image", view, {0, 0}, {10, 10});
  image->color = {1, 1, 1, 0.5f};
  auto* group = view->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  UiDrawList list;
  ui().BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 4u);
  // The group's alpha multiplies the image's own: 0.5 * 0.5 = 0.25.
  EXPECT_FLOAT_EQ(list.vertices[0].color.a, 0.25f);
  group->alpha = 0;
  ui().BuildDrawList(list);
  // At zero the subtree adds no vertices at all, rather than fully transparent ones.
  EXPECT_TRUE(list.vertices.empty());
}

TEST_F(DrawListTest, BatchesSplitOnTextureAndMaterialChanges) {
  Image a(4, 4), b(4, 4);
  Panel("A1", root, {0, 0}, {10, 10})->SetSprite(&a);
  Panel("A2", root, {0, 0}, {10, 10})->SetSprite(&a);
  Panel("B", root, {0, 0}, {10, 10})->SetSprite(&b);
  UiImage* view = Panel("Model", root, {0, 0}, {10, 10});
  // The pointer is only compared here, never dereferenced. It shares its address with the previous
  // panel's texture, yet must still open a new batch.
  const auto* target = reinterpret_cast<const RenderTexture*>(&b);  // opaque to the UI: only forwarded
  view->renderTexture = target;
  UiDrawList list;
  ui().BuildDrawList(list);
  ASSERT_EQ(list.batches.size(), 3u);
  EXPECT_EQ(list.batches[0].texture, &a);
  // Two quads of six indices merge because they are adjacent and share a texture.
  EXPECT_EQ(list.batches[0].indexCount, 12u);
  EXPECT_EQ(list.batches[1].texture, &b);
  EXPECT_EQ(list.batches[2].renderTexture, target);
  EXPECT_EQ(list.batches[2].texture, nullptr);
  // Follows the 12 indices of the first batch and the 6 of the second.
  EXPECT_EQ(list.batches[2].firstIndex, 18u);
}

TEST_F(DrawListTest, DisabledCanvasAndInactiveObjectsDrawNothing) {
  Panel("Image", root, {0, 0}, {10, 10});
  UiDrawList list;
  canvas->SetEnabled(false);
  ui().BuildDrawList(list);
  EXPECT_TRUE(list.batches.empty());
  // Switched back on before the root is deactivated, so that each switch is tested alone.
  canvas->SetEnabled(true);
  root->SetActive(false);
  ui().BuildDrawList(list);
  EXPECT_TRUE(list.batches.empty());
  root->SetActive(true);
  ui().BuildDrawList(list);
  // Shows that the panel does draw, so the empty lists above came from the switches.
  EXPECT_EQ(list.batches.size(), 1u);
}

}  // namespace
}  // namespace engine::testing
