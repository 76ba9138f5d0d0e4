// Text layout over the CJK font: glyph counts, widths, wrapping, alignment,
// best fit, the glyph cache, and the no-font fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/alloc_counter.h"
#include "engine/core/log.h"
#include "engine/ui/font_library.h"
#include "engine/ui/text.h"
#include "ui_test_fixture.h"

namespace engine::testing {
namespace {

class TextTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    if (!std::filesystem::exists(FontLibrary::kDefaultFontPath) || !FontLibrary::Main().available() ||
        FontLibrary::Main().fontPath() != FontLibrary::kDefaultFontPath) {
      GTEST_SKIP() << "Noto Sans CJK not installed at " << FontLibrary::kDefaultFontPath;
    }
  }
  Text* Label(const std::string& value, Vec2 size = {600, 200}, float fontSize = 40) {
    Text* t = Element("Label", root, {0, 0}, size)->gameObject()->AddComponent<Text>();
    t->text = value;
    t->fontSize = fontSize;
    return t;
  }
  static int WithBitmaps(const TextLayoutResult& r) {
    return static_cast<int>(std::count_if(r.glyphs.begin(), r.glyphs.end(), [](const auto& g) { return g.hasBitmap; }));
  }
};

TEST_F(TextTest, EveryScriptHasGlyphs) {
  struct Case {
    const char* text;
    int glyphs;
    int inked;  // spaces have no bitmap
  };
  const Case cases[] = {
      {"Hello", 5, 5}, {"你好世界", 4, 4}, {"こんにちは", 5, 5}, {"안녕하세요", 5, 5}, {"Привет мир", 10, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Text* t = Label(c.text);
    const TextLayoutResult& r = t->layout();
    EXPECT_EQ(static_cast<int>(r.glyphs.size()), c.glyphs);
    EXPECT_EQ(WithBitmaps(r), c.inked);
    EXPECT_EQ(r.lineCount, 1);
    scene.Destroy(t->gameObject());
    scene.EndFrame();
  }
}

TEST_F(TextTest, WidthGrowsWithTheText) {
  Text* t = Label("");
  t->wrap = false;
  float previous = 0;
  for (const char* value : {"A", "AB", "ABC", "ABC中", "ABC中文"}) {
    t->text = value;
    const float width = t->textSize().x;
    EXPECT_GT(width, previous) << value;
    previous = width;
  }
  t->text = "中";
  EXPECT_NEAR(t->textSize().x, 40, 1) << "a CJK character is one em wide";
}

TEST_F(TextTest, CachedGlyphsAreNotRasterisedAgain) {
  Text* t = Label("Dapple 跑酷");
  UiDrawList list;
  ui().BuildDrawList(list);
  const auto& stats = FontLibrary::Main().stats();
  const uint64_t rasterized = stats.glyphsRasterized;
  const uint64_t metrics = stats.glyphMetricsLoaded;
  for (int frame = 0; frame < 5; ++frame) ui().BuildDrawList(list);
  t->text = "apple 酷跑 Dap";  // the same characters in a new order
  ui().BuildDrawList(list);
  EXPECT_EQ(stats.glyphsRasterized, rasterized);
  EXPECT_EQ(stats.glyphMetricsLoaded, metrics);
  // Measuring new characters loads metrics but draws nothing.
  t->text = "QZ";
  t->preferredSize();
  EXPECT_EQ(stats.glyphsRasterized, rasterized);
  EXPECT_GT(stats.glyphMetricsLoaded, metrics);
  EXPECT_EQ(list.batches.size(), 1u);
  EXPECT_EQ(list.indices.size(), 10u * 6u);  // ten inked glyphs, one quad each
}

// A view's template prepares its labels while loading: the copy shown in play
// draws them from the atlas as it is, with nothing rasterised.
TEST_F(TextTest, GlyphsPreparedAtLoadAreDrawnWithoutTouchingTheAtlas) {
  const auto& stats = FontLibrary::Main().stats();
  for (const bool bestFit : {false, true}) {
    SCOPED_TRACE(bestFit);
    Text* t = Label("", {bestFit ? 90.0f : 600.0f, 60}, bestFit ? 39 : 37);
    t->bestFit = bestFit;
    t->wrap = !bestFit;
    t->gameObject()->SetActive(false);
    const char* shown = bestFit ? "Ярмарка Ωψ" : "Жёлудь Ωμέγα";
    t->PrepareGlyphs(shown);
    EXPECT_TRUE(t->text.empty()) << "the label keeps its own text";
    const uint64_t rasterized = stats.glyphsRasterized;
    t->gameObject()->SetActive(true);
    t->text = shown;
    UiDrawList list;
    ui().BuildDrawList(list);
    const TextLayoutResult& r = t->layout();
    ASSERT_NE(r.face, nullptr);
    EXPECT_GT(WithBitmaps(r), 5);
    EXPECT_EQ(stats.glyphsRasterized, rasterized);
  }
}

TEST_F(TextTest, TheFirstDigitOfATextSizedFaceBringsTheOtherNine) {
  struct Case {
    int pixelSize;
    bool together;  // a counter's or a score's face; a countdown shows a digit or two
  };
  const auto& stats = FontLibrary::Main().stats();
  for (const Case c : {Case{19, true}, Case{68, true}, Case{110, false}}) {
    FontFace& face = FontLibrary::Main().Face(c.pixelSize);
    ASSERT_EQ(face.pixelSize(), c.pixelSize);
    (void)face.Rasterized(U'7');
    const uint64_t rasterized = stats.glyphsRasterized;
    const uint64_t revision = face.atlas().revision();
    for (char32_t digit = U'0'; digit <= U'9'; ++digit) EXPECT_TRUE(face.Rasterized(digit).hasBitmap);
    if (c.together) {
      EXPECT_EQ(stats.glyphsRasterized, rasterized) << "all ten came with the first";
      EXPECT_EQ(face.atlas().revision(), revision) << "the atlas did not change for the rest";
    } else {
      EXPECT_EQ(stats.glyphsRasterized, rasterized + 9) << "each digit when first shown";
    }
  }
}

TEST_F(TextTest, FacesOfEverySizeKeepTheirOwnSize) {
  // The faces share one open font: each must draw at its own size however
  // their uses interleave.
  FontLibrary& fonts = FontLibrary::Main();
  FontFace& small = fonts.Face(FontLibrary::BucketFor(16));
  FontFace& large = fonts.Face(FontLibrary::BucketFor(64));
  EXPECT_NEAR(large.lineHeight() / small.lineHeight(), 4.0f, 0.3f);
  const char32_t letters[] = {U'W', U'g', U'中'};
  for (char32_t cp : letters) {
    const FontFace::Glyph& s = small.Rasterized(cp);
    const FontFace::Glyph& l = large.Rasterized(cp);
    EXPECT_NEAR(l.advance / s.advance, 4.0f, 0.5f) << static_cast<uint32_t>(cp);
    ASSERT_TRUE(s.hasBitmap && l.hasBitmap) << static_cast<uint32_t>(cp);
    EXPECT_NEAR(static_cast<float>(l.height) / static_cast<float>(s.height), 4.0f, 0.8f) << static_cast<uint32_t>(cp);
  }
}

TEST_F(TextTest, WrapsAtSpacesAndBetweenCjkCharacters) {
  for (const char* value : {"one two three four five six seven eight", "一二三四五六七八九十一二三四五六七八九十"}) {
    SCOPED_TRACE(value);
    Text* t = Label(value, {300, 600});
    const TextLayoutResult& r = t->layout();
    EXPECT_GT(r.lineCount, 1);
    EXPECT_LE(r.size.x, 300.5f);
    for (const LaidOutGlyph& g : r.glyphs) {
      if (g.hasBitmap) {
        EXPECT_LE(g.box.x + g.box.width, 150 + 2.0f) << "inside the rectangle";
      }
    }
    t->wrap = false;
    EXPECT_EQ(t->lineCount(), 1);
    scene.Destroy(t->gameObject());
    scene.EndFrame();
  }
}

TEST_F(TextTest, AClosingMarkNeverStartsALine) {
  // Five one-em characters fill the line; the mark takes the last one along with it.
  for (const char* value : {"一二三四五。", "一二三四五！", "一二三四五!", "一二三四五、六"}) {
    SCOPED_TRACE(value);
    Text* t = Label(value, {201, 600});
    const TextLayoutResult& r = t->layout();
    ASSERT_EQ(r.lineCount, 2);
    for (size_t i = 1; i < r.glyphs.size(); ++i) {
      if (r.glyphs[i].line != r.glyphs[i - 1].line) {
        EXPECT_EQ(r.glyphs[i].codepoint, U'五') << "the second line";
      }
    }
    scene.Destroy(t->gameObject());
    scene.EndFrame();
  }
}

TEST_F(TextTest, NewlinesStartLines) {
  Text* t = Label("a\nb\n\nc");
  EXPECT_EQ(t->lineCount(), 4);
  EXPECT_EQ(t->glyphCount(), 3);
}

TEST_F(TextTest, AlignmentPlacesTheBlock) {
  Text* t = Label("Hi", {600, 200});
  auto inkBounds = [&] {
    const TextLayoutResult& r = t->layout();
    UiRect b{1e9f, 1e9f, 0, 0};
    float right = -1e9f, top = -1e9f;
    for (const LaidOutGlyph& g : r.glyphs) {
      b.x = std::min(b.x, g.box.x);
      b.y = std::min(b.y, g.box.y);
      right = std::max(right, g.box.x + g.box.width);
      top = std::max(top, g.box.y + g.box.height);
    }
    b.width = right - b.x;
    b.height = top - b.y;
    return b;
  };
  t->alignment = TextAlignment::UpperLeft;
  const UiRect upperLeft = inkBounds();
  EXPECT_NEAR(upperLeft.x, -300, 6);
  EXPECT_LT(upperLeft.y + upperLeft.height, 100.01f);
  EXPECT_GT(upperLeft.y + upperLeft.height, 50);
  t->alignment = TextAlignment::MiddleCenter;
  const UiRect centre = inkBounds();
  EXPECT_NEAR(centre.x + centre.width / 2, 0, 3);
  EXPECT_NEAR(centre.y + centre.height / 2, 0, 12);
  t->alignment = TextAlignment::LowerRight;
  const UiRect lowerRight = inkBounds();
  EXPECT_NEAR(lowerRight.x + lowerRight.width, 300, 6);
  EXPECT_LT(lowerRight.y, -50);
}

TEST_F(TextTest, BestFitShrinksUntilItFits) {
  Text* t = Label("A long line of text that will not fit in a small box", {200, 60}, 40);
  t->bestFit = true;
  t->minFontSize = 8;
  EXPECT_LT(t->renderedFontSize(), 40);
  EXPECT_GE(t->renderedFontSize(), 8);
  EXPECT_TRUE(t->layout().fits);
  t->text = "A";
  EXPECT_FLOAT_EQ(t->renderedFontSize(), 40) << "short text keeps its size";
}

// A counter that outgrows its box later in the run must not open font faces
// then: the first layout opens every size the fit may try.
TEST_F(TextTest, BestFitOpensEveryFaceItMayTryAtItsFirstLayout) {
  Text* t = Label("7", {300, 120}, 61);
  t->bestFit = true;
  t->minFontSize = 9;
  EXPECT_FLOAT_EQ(t->renderedFontSize(), 61);
  const uint64_t opened = FontLibrary::Main().stats().facesOpened;
  for (const char* score : {"77", "7777", "777777", "77777777", "7777777777", "777777777777", "77777777777777"}) {
    t->text = score;
    EXPECT_TRUE(t->layout().fits) << score;
  }
  EXPECT_LT(t->renderedFontSize(), 45) << "the last score had to shrink";
  EXPECT_EQ(FontLibrary::Main().stats().facesOpened, opened);
}

TEST_F(TextTest, GlyphQuadsFollowTheScreenScale) {
  Text* t = Label("中");
  UiDrawList list;
  ui().BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 4u);
  const float fullWidth = list.vertices[2].position.x - list.vertices[0].position.x;
  ui().SetScreenSize(540, 960);
  ui().BuildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 4u);
  const float halfWidth = list.vertices[2].position.x - list.vertices[0].position.x;
  EXPECT_NEAR(halfWidth, fullWidth / 2, 1.5f);
  EXPECT_EQ(list.batches[0].texture, &t->layout().face->atlas());
}

// Scale animations (a coin count's punch, a view opening or closing) move a
// label's screen scale every frame: it keeps the face and layout it has and
// only its quads scale, until the scale holds.
class ScaledTextTest : public TextTest {
 protected:
  // A label inside an element whose scale the test animates.
  Text* Popped(const std::string& value, float startScale) {
    pop = Element("Pop", root, {0, 0}, {600, 200})->gameObject();
    pop->transform().SetLocalScale(Vec3(startScale));
    Text* t = Element("Label", pop, {0, 0}, {600, 200})->gameObject()->AddComponent<Text>();
    t->text = value;
    t->fontSize = 40;
    return t;
  }
  void Frame(float scale) {
    pop->transform().SetLocalScale(Vec3(scale));
    ui().BuildDrawList(list);
  }
  void Hold(float scale) {
    for (int i = 0; i <= Text::kScaleHoldFrames; ++i) Frame(scale);
  }
  float QuadWidth() const { return list.vertices[2].position.x - list.vertices[0].position.x; }
  GameObject* pop = nullptr;
  UiDrawList list;
};

TEST_F(ScaledTextTest, AnimatedScaleOpensNoFaceAndLaysOutNoGlyphsUntilItHolds) {
  Text* t = Popped("中", 1.0f);
  Hold(1.0f);
  ASSERT_EQ(list.vertices.size(), 4u);
  const float restWidth = QuadWidth();
  const FontFace* restFace = t->layout().face;
  const uint32_t runs = t->layoutRuns();
  const uint64_t opened = FontLibrary::Main().stats().facesOpened;
  // A punch up and back, then a close that shrinks it to nothing.
  for (float s : {1.1f, 1.3f, 1.45f, 1.2f, 0.9f, 1.05f, 1.0f, 0.7f, 0.4f, 0.1f, 0.02f}) {
    Frame(s);
    ASSERT_EQ(list.vertices.size(), 4u);
    EXPECT_NEAR(QuadWidth(), restWidth * s, 0.01f) << "scale " << s;
    EXPECT_EQ(t->layout().face, restFace) << "scale " << s;
  }
  EXPECT_EQ(t->layoutRuns(), runs);
  EXPECT_EQ(FontLibrary::Main().stats().facesOpened, opened);

  // New content mid-animation is laid out, still with the face it has.
  t->text = "中文";
  Frame(1.3f);
  EXPECT_EQ(t->layoutRuns(), runs + 1);
  EXPECT_EQ(t->layout().face, restFace);
  // Grown past twice the size its face was made for: a bigger face, or it turns soft.
  Frame(2.5f);
  EXPECT_NE(t->layout().face, restFace);
}

TEST_F(ScaledTextTest, OnceTheScaleHoldsItIsLaidOutLikeATextThatNeverMoved) {
  Text* t = Popped("Coins 123", 1.0f);
  Hold(1.0f);
  for (float s : {1.15f, 1.3f, 1.45f}) Frame(s);
  const uint32_t runs = t->layoutRuns();
  Hold(1.45f);
  EXPECT_EQ(t->layoutRuns(), runs + 1);
  EXPECT_EQ(t->layout().face, &FontLibrary::Main().Face(FontLibrary::BucketFor(40 * 1.45f)));

  // The same label at the same place and scale from the start, drawn after it.
  GameObject* still = Element("Still", root, {0, 0}, {600, 200})->gameObject();
  still->transform().SetLocalScale(Vec3(1.45f));
  Text* fresh = Element("Label", still, {0, 0}, {600, 200})->gameObject()->AddComponent<Text>();
  fresh->text = t->text;
  fresh->fontSize = t->fontSize;
  Hold(1.45f);
  ASSERT_EQ(fresh->layoutRuns(), 1u);
  ASSERT_FALSE(list.vertices.empty());
  ASSERT_EQ(list.vertices.size() % 2, 0u);
  const size_t half = list.vertices.size() / 2;
  for (size_t i = 0; i < half; ++i) {
    EXPECT_EQ(list.vertices[i].position, list.vertices[half + i].position) << "vertex " << i;
  }
}

TEST_F(ScaledTextTest, TextFirstSeenScalingInTakesItsRestingFace) {
  Text* t = Popped("Continue?", 0.0f);
  const uint64_t before = FontLibrary::Main().stats().facesOpened;
  Frame(0.02f);
  const FontFace* resting = &FontLibrary::Main().Face(FontLibrary::BucketFor(40));
  EXPECT_EQ(t->layout().face, resting) << "not a face of a pixel or two";
  const uint64_t opened = FontLibrary::Main().stats().facesOpened;
  EXPECT_LE(opened, before + 1);
  for (float s : {0.1f, 0.3f, 0.6f, 0.9f, 1.08f, 1.02f}) Frame(s);
  Hold(1.0f);
  EXPECT_EQ(t->layoutRuns(), 1u) << "its resting face was the right one";
  EXPECT_EQ(FontLibrary::Main().stats().facesOpened, opened);
}

// Best fit picks a face for each size it tries from the exact scale, so a
// fitted text that scaled in is fitted again where it rests, even in the
// bucket it was first laid out for.
TEST_F(ScaledTextTest, ABestFitTextScalingInFitsAtTheScaleItRestsAt) {
  const std::string value = "A long line of text that will not fit in a small box";
  auto fitted = [&](Text* t) {
    t->bestFit = true;
    t->minFontSize = 8;
    t->gameObject()->GetComponent<RectTransform>()->sizeDelta = {200, 60};
  };
  Text* t = Popped(value, 0.0f);
  fitted(t);
  for (float s : {0.02f, 0.3f, 0.7f, 1.05f}) Frame(s);
  Hold(0.97f);
  GameObject* still = Element("Still", root, {0, 0}, {600, 200})->gameObject();
  still->transform().SetLocalScale(Vec3(0.97f));
  Text* fresh = Element("Label", still, {0, 0}, {200, 60})->gameObject()->AddComponent<Text>();
  fresh->text = value;
  fresh->fontSize = t->fontSize;
  fitted(fresh);
  Hold(0.97f);
  EXPECT_EQ(t->renderedFontSize(), fresh->renderedFontSize());
  ASSERT_FALSE(list.vertices.empty());
  ASSERT_EQ(list.vertices.size() % 2, 0u);
  const size_t half = list.vertices.size() / 2;
  for (size_t i = 0; i < half; ++i) {
    EXPECT_EQ(list.vertices[i].position, list.vertices[half + i].position) << "vertex " << i;
    EXPECT_EQ(list.vertices[i].uv, list.vertices[half + i].uv) << "vertex " << i;
  }
}

// The coin counter's punch on every coin: a new count mid-punch, each frame at
// a new scale, drawn with a clock fill beside it, allocates nothing once the
// label has met its digits (the counting operator new of font_face_test.cpp).
TEST_F(ScaledTextTest, APunchedCounterDrawsWithoutAllocating) {
  Text* t = Popped("0123456789", 1.0f);
  UiImage* timer = Panel("Timer", root, {0, 300}, {100, 100});
  timer->fillMethod = UiImage::FillMethod::Radial360;
  Hold(1.0f);
  t->text = "7";
  Hold(1.0f);
  const uint64_t opened = FontLibrary::Main().stats().facesOpened;
  const uint64_t before = AllocCounter::Count();
  int coins = 7;
  for (int punch = 0; punch < 40; ++punch) {
    t->SetText(std::to_string(coins += 3));
    for (float s : {1.2f, 1.4f, 1.3f, 1.1f, 0.95f, 1.0f}) {
      timer->fillAmount = s - 0.5f;
      Frame(s);
    }
  }
  EXPECT_EQ(AllocCounter::Count(), before);
  EXPECT_EQ(FontLibrary::Main().stats().facesOpened, opened);
  EXPECT_EQ(t->text, "127");
}

// The outline rings every glyph with eight offset copies and the shadow adds
// one more, all drawn before the glyph itself, from the one cached layout.
TEST_F(TextTest, OutlineAndShadowDrawBehindTheGlyphsInTheirOwnColours) {
  Text* t = Label("中");
  t->color = Color(1, 1, 1, 1);
  struct Row {
    float outlineWidth;
    Vec2 shadowOffset;
    size_t quads;
  };
  for (const Row r : {Row{0, {0, 0}, 1}, Row{3, {0, 0}, 9}, Row{0, {0, 4}, 2}, Row{3, {0, 4}, 10}}) {
    t->outlineWidth = r.outlineWidth;
    t->shadowOffset = r.shadowOffset;
    t->outlineColor = Color(0, 0, 0, 1);
    t->shadowColor = Color(0, 0, 0.5f, 0.5f);
    UiDrawList list;
    ui().BuildDrawList(list);
    ASSERT_EQ(list.vertices.size(), 4 * r.quads) << "outline " << r.outlineWidth;
    const auto& last = list.vertices[list.vertices.size() - 4];
    EXPECT_EQ(last.color.r, 1.0f) << "the glyph itself is drawn last, on top";
    if (r.quads > 1) {
      EXPECT_EQ(list.vertices[0].color.r, 0.0f);
    }
    if (r.shadowOffset.y > 0) {
      EXPECT_EQ(list.vertices[0].color.b, 0.5f) << "the shadow goes first";
      EXPECT_GT(list.vertices[0].position.y, last.position.y) << "offset downwards on screen";
    }
  }
}

// Runs with or without the font: the fixed-metric face is what a machine without one gets.
TEST(TextFallbackTest, FaceWithoutAFontStillLaysOut) {
  FontFace face(20, nullptr);
  TextLayoutSettings settings;
  settings.fontSize = 20;
  settings.rect = {0, 0, 1000, 100};
  TextLayoutResult r;
  TextLayout::Run(DecodeUtf8("ab中"), settings, face, true, r);
  ASSERT_EQ(r.glyphs.size(), 3u);
  EXPECT_FALSE(r.glyphs[0].hasBitmap);
  EXPECT_FLOAT_EQ(r.size.x, 10 + 10 + 20);  // half an em for Latin, a full em for CJK
  EXPECT_GT(r.glyphs[0].box.height, 0) << "an empty glyph box, not nothing";
}

TEST_F(TextTest, AtlasStartsAtItsFirstGlyphAndGrowsKeepingEarlierGlyphs) {
  FontLibrary& fonts = FontLibrary::Main();
  fonts.SetFontFile(FontLibrary::kDefaultFontPath, FontLibrary::kDefaultFaceIndex);  // fresh faces
  FontFace& face = fonts.Face(FontLibrary::BucketFor(30));
  const FontFace::Glyph first = face.Rasterized(U'A');
  ASSERT_TRUE(first.hasBitmap);
  // One glyph of about 30 pixels, not a row of a thousand texels.
  EXPECT_LE(face.atlas().width(), 64);
  EXPECT_LE(face.atlas().height(), 64);
  auto pixelsOf = [&face](const FontFace::Glyph& g) {
    std::vector<uint8_t> out;
    const Image& atlas = face.atlas();
    for (int y = g.atlasY; y < g.atlasY + g.height; ++y)
      for (int x = g.atlasX; x < g.atlasX + g.width; ++x) out.push_back(atlas.pixels()[(static_cast<size_t>(y) * atlas.width() + x) * 4 + 3]);
    return out;
  };
  const std::vector<uint8_t> before = pixelsOf(first);
  const uint32_t generation = face.generation();
  // Enough CJK glyphs to widen the atlas to its limit and add shelves below.
  for (char32_t cp = U'\u4E00'; cp < U'\u4E00' + 200; ++cp) face.Rasterized(cp);
  EXPECT_EQ(face.atlas().width(), 1024);
  EXPECT_GT(face.atlas().height(), 64);
  EXPECT_EQ(face.generation(), generation) << "growing is not clearing";
  const FontFace::Glyph& again = face.Rasterized(U'A');
  EXPECT_EQ(again.atlasX, first.atlasX);
  EXPECT_EQ(again.atlasY, first.atlasY);
  EXPECT_EQ(pixelsOf(again), before);
  // No two glyphs overlap: each later glyph lies right of or below 'A'.
  const FontFace::Glyph& later = face.Rasterized(U'\u4E01');
  EXPECT_TRUE(later.atlasX >= first.atlasX + first.width || later.atlasY >= first.atlasY + first.height);
}

TEST(TextFallbackTest, MissingFontFileWarnsOnceAndFallsBack) {
  FontLibrary& fonts = FontLibrary::Main();
  LogCapture log;
  fonts.SetFontFile("/nonexistent/font.ttc", 0);
  EXPECT_EQ(fonts.available(), std::filesystem::exists(FontLibrary::kFallbackFontPath));
  fonts.available();
  fonts.Face(20);
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("/nonexistent/font.ttc"));
  fonts.SetFontFile(FontLibrary::kDefaultFontPath, FontLibrary::kDefaultFaceIndex);
}

TEST(TextLayoutTest, DecodesUtf8AndReplacesBrokenBytes) {
  EXPECT_EQ(DecodeUtf8("a\xC3\xA9中"), std::u32string(U"aé中"));
  EXPECT_EQ(DecodeUtf8("a\xFF"), std::u32string(U"a\uFFFD"));
  EXPECT_EQ(DecodeUtf8("\xE4\xB8"), std::u32string(U"\uFFFD"));
}

}  // namespace
}  // namespace engine::testing
