// Real drawing on an offscreen GL context (Mesa llvmpipe with
// SDL_VIDEODRIVER=offscreen), checked by pixel probes. Skipped, with the
// reason, where no GL context can be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/particle_system.h"
#include "engine/render/window_sdl.h"
#include "engine/ui/draw_list.h"
#include "render_fixture.h"

namespace engine::testing {
namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;

class GlRenderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Renderer::Main().Shutdown();
    OpenWindow();
  }
  void TearDown() override {
    RenderTest::TearDown();  // the renderer goes before its context
    window.Close();
  }
  void OpenWindow() {
    WindowSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.vsync = false;
    settings.hidden = true;
    if (!window.Open(settings)) GTEST_SKIP() << "no GL context (set SDL_VIDEODRIVER=offscreen or use xvfb-run)";
    ASSERT_TRUE(Renderer::Main().Init(&window));
  }
  std::unique_ptr<Image> Frame() {
    Renderer::Main().RenderFrame(scene, ui);
    auto image = std::make_unique<Image>();
    EXPECT_TRUE(Renderer::Main().ReadScreen(*image));
    return image;
  }
  static Color At(const Image& image, const Vec3& screen) {
    return image.GetPixel(static_cast<int>(screen.x), static_cast<int>(screen.y));
  }
  MeshRenderer* ColoredCube(const Vec3& position, const Color& color, const char* shader = shaders::kUnlit) {
    MeshRenderer* r = MakeRenderer("Builtin/Cube", position);
    auto material = std::make_unique<Material>(shader);
    material->SetColor("_Color", color);
    r->SetMaterial(std::move(material));
    return r;
  }

  // A UI quad over the window's top-left `width` x `height` pixels showing an
  // image the right way up (v = 1 at its top); the caller sets what it shows.
  UiBatch& ImageQuad(float width, float height, const Color& tint = Color()) {
    ui.vertices = {{{0, 0}, {0, 1}, tint}, {{width, 0}, {1, 1}, tint}, {{width, height}, {1, 0}, tint},
                   {{0, height}, {0, 0}, tint}};
    ui.indices = {0, 1, 2, 0, 2, 3};
    ui.batches.emplace_back();
    ui.batches.back().indexCount = 6;
    return ui.batches.back();
  }

  Window window;
  UiDrawList ui;
};

TEST_F(GlRenderTest, ColoredBoxCoversTheCentreOverTheClearColour) {
  Camera* camera = MakeCamera({0, 0, -4}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 1, 1);
  ColoredCube({0, 0, 0}, Color(1, 0, 0, 1));
  const auto image = Frame();
  ASSERT_EQ(image->width(), kWidth);
  EXPECT_EQ(image->GetPixel(80, 45), Color(1, 0, 0, 1));
  EXPECT_EQ(image->GetPixel(2, 2), Color(0, 0, 1, 1));
  EXPECT_EQ(Renderer::Main().Stats().meshDrawCalls, 1);
}

TEST_F(GlRenderTest, EastIsOnTheRightOfACameraLookingNorthAndDown) {
  Camera* camera = MakeCamera({0, 10, -10}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 0, 1);
  ColoredCube({2, 0, 0}, Color(1, 0, 0, 1));
  ColoredCube({-2, 0, 0}, Color(0, 1, 0, 1));
  ColoredCube({0, 0, 3}, Color(0, 0, 1, 1));  // north: above the centre
  const auto image = Frame();
  const Vec3 east = camera->WorldToScreenPoint({2, 0, 0});
  const Vec3 west = camera->WorldToScreenPoint({-2, 0, 0});
  const Vec3 north = camera->WorldToScreenPoint({0, 0, 3});
  ASSERT_GT(east.x, 80);
  ASSERT_LT(north.y, 45);
  EXPECT_EQ(At(*image, east), Color(1, 0, 0, 1));
  EXPECT_EQ(At(*image, west), Color(0, 1, 0, 1));
  EXPECT_EQ(At(*image, north), Color(0, 0, 1, 1));
}

TEST_F(GlRenderTest, LitPaletteBoxTakesItsColourFromThePaletteAndRecolours) {
  Camera* camera = MakeCamera({0, 4, -4}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 0, 1);
  GameObject::Create(scene, "Sun")->AddComponent<Light>()->transform().SetEulerAngles({60, 20, 0});
  Mesh mesh;
  mesh.AddBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 21);  // cube blue
  mesh.RecalculateBounds();
  MeshRenderer* r = MakeRenderer("", {0, 0, 0});
  r->SetMesh(&mesh);
  const Vec3 top = camera->WorldToScreenPoint({0, 0.5f, 0});
  const Color blue = At(*Frame(), top);
  EXPECT_GT(blue.b, blue.r + 0.2f);
  EXPECT_GT(blue.b, blue.g);
  Materials::Get("deco_mat")->SetTexture("_MainTex", Textures::Get("palettes/palette_dusk"));
  const Color dusk = At(*Frame(), top);
  EXPECT_NE(dusk, blue);
  EXPECT_GT(dusk.b, dusk.r);
}

TEST_F(GlRenderTest, CastersDarkenTheGroundBelowThem) {
  Camera* camera = MakeCamera({0, 6, -6}, {0, 0, 0});
  Light* sun = GameObject::Create(scene, "Sun")->AddComponent<Light>();
  sun->transform().SetEulerAngles({90, 0, 0});  // straight down
  sun->shadowStrength = 1.0f;
  MeshRenderer* ground = MakeRenderer("Builtin/Plane", {0, 0, 0});
  ground->transform().SetLocalScale({20, 1, 20});
  ground->castShadows = false;
  MakeRenderer("Builtin/Cube", {0, 2, 0});
  const auto image = Frame();
  // Ground next to the cube's footprint but hidden from the camera by nothing.
  const Color shaded = At(*image, camera->WorldToScreenPoint({0, 0, -0.4f}));
  const Color open = At(*image, camera->WorldToScreenPoint({2.5f, 0, -0.4f}));
  EXPECT_LT(shaded.r + shaded.g + shaded.b, 0.8f * (open.r + open.g + open.b));
  EXPECT_EQ(Renderer::Main().Stats().shadowDrawCalls, 1);
}

TEST_F(GlRenderTest, RenderTextureCameraCanBeReadBackAndShownInTheUi) {
  RenderTexture picture(32, 16);
  Camera* share = MakeCamera({0, 0, -4}, {0, 0, 0});
  share->SetTargetTexture(&picture);
  share->backgroundColor = Color(0, 1, 0, 1);
  ColoredCube({0, 0, 0}, Color(1, 0, 0, 1));
  Camera* screen = MakeCamera({0, 0, -4}, {0, 0, 0});
  screen->backgroundColor = Color(0, 0, 1, 1);
  screen->cullingMask = 0;
  // The picture shown in the top-left 40x20 pixels.
  ImageQuad(40, 20).renderTexture = &picture;
  const auto image = Frame();
  Image read;
  ASSERT_TRUE(picture.ReadPixels(read));
  EXPECT_EQ(read.width(), 32);
  EXPECT_EQ(read.GetPixel(16, 8), Color(1, 0, 0, 1));
  EXPECT_EQ(read.GetPixel(1, 1), Color(0, 1, 0, 1));
  EXPECT_EQ(image->GetPixel(2, 2), Color(0, 1, 0, 1));    // the picture's corner
  EXPECT_EQ(image->GetPixel(20, 10), Color(1, 0, 0, 1));  // the picture's middle
  EXPECT_EQ(image->GetPixel(100, 60), Color(0, 0, 1, 1));
}

TEST_F(GlRenderTest, UiClipRectangleIsTopLeftInWindowPixels) {
  MakeCamera({0, 0, -4}, {0, 0, 0})->backgroundColor = Color(0, 0, 0, 1);
  ui.vertices = {{{0, 0}, {0, 0}, {1, 1, 0, 1}}, {{160, 0}, {1, 0}, {1, 1, 0, 1}},
                 {{160, 90}, {1, 1}, {1, 1, 0, 1}}, {{0, 90}, {0, 1}, {1, 1, 0, 1}}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  UiBatch batch;
  batch.indexCount = 6;
  batch.clip = Vec4(10, 5, 20, 10);
  ui.batches.push_back(batch);
  const auto image = Frame();
  EXPECT_EQ(image->GetPixel(15, 8), Color(1, 1, 0, 1));
  EXPECT_EQ(image->GetPixel(15, 20), Color(0, 0, 0, 1));
  EXPECT_EQ(image->GetPixel(40, 8), Color(0, 0, 0, 1));
}

// An image taller than one upload band (a grown glyph atlas) reaches GL whole
// and the right way up: every screen row shows the image row it should.
TEST_F(GlRenderTest, TallImageIsUploadedWholeAndUpright) {
  MakeCamera({0, 0, -4}, {0, 0, 0})->backgroundColor = Color(0, 0, 0, 1);
  constexpr int kRows = 600;  // 64 texels wide: 256 rows a band, so three bands
  Image tall(64, kRows);
  tall.nearestFilter = true;
  auto rowColor = [](int row) {
    return Color(static_cast<float>(row % 256) / 255, static_cast<float>(row / 3) / 255, 0.5f, 1);
  };
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < 64; ++x) tall.SetPixel(x, y, rowColor(y));
  // Window pixels run down from the top; v = 1 is the image's first row.
  ImageQuad(160, 90).texture = &tall;
  const auto image = Frame();
  // Which image row a screen pixel shows, read back from its colour.
  auto rowAt = [&](int screenRow) {
    const Color c = image->GetPixel(80, screenRow);
    const int low = static_cast<int>(std::lround(c.r * 255)), third = static_cast<int>(std::lround(c.g * 255));
    for (int row = third * 3; row < third * 3 + 3; ++row)
      if (row % 256 == low) return row;
    return -1;
  };
  // The first image row is at the top. Rows whose pixel centre falls on a
  // texel border are skipped: nearest sampling may take either neighbour there.
  for (int y = 0; y < kHeight; ++y) {
    if ((2 * y + 1) % 3 == 0) continue;
    SCOPED_TRACE(y);
    EXPECT_EQ(rowAt(y), static_cast<int>((static_cast<float>(y) + 0.5f) * kRows / kHeight));
  }
}

// A glyph atlas keeps only its coverage on the GPU (one byte a texel, a
// quarter of the memory), yet draws exactly as the white image it is; taller
// than a band of the upload.
TEST_F(GlRenderTest, AnAlphaMaskImageDrawsAsItsWhiteImageFromAQuarterOfTheBytes) {
  MakeCamera({0, 0, -4}, {0, 0, 0})->backgroundColor = Color(0.2f, 0.1f, 0.6f, 1);
  constexpr int kSide = 300;  // a band holds 218 rows of 300 bytes: two bands
  Image mask(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) mask.SetPixel(x, y, Color(1, 1, 1, static_cast<float>((x + 2 * y) % 256) / 255));
  const RenderBackend* backend = Renderer::Main().backend();
  ASSERT_NE(backend, nullptr);
  const Color tint(1, 0.8f, 0.3f, 1);
  std::unique_ptr<Image> drawn[2];
  for (const bool alphaMask : {false, true}) {
    SCOPED_TRACE(alphaMask);
    mask.alphaMask = alphaMask;
    ui = UiDrawList();
    ImageQuad(160, 90, tint).texture = &mask;
    drawn[alphaMask] = Frame();
    EXPECT_EQ(backend->TextureBytes(), static_cast<size_t>(kSide) * kSide * (alphaMask ? 1 : 4));
  }
  int differ = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) differ += drawn[0]->GetPixel(x, y) != drawn[1]->GetPixel(x, y);
  EXPECT_EQ(differ, 0);  // the four-byte path is shown upright elsewhere
  EXPECT_NE(drawn[1]->GetPixel(0, 0), drawn[1]->GetPixel(0, kHeight - 1));
}

TEST_F(GlRenderTest, PostProcessCopiesOrGraysTheCameraImage) {
  Camera* camera = MakeCamera({0, 0, -4}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 1, 1);
  ColoredCube({0, 0, 0}, Color(1, 0, 0, 1));
  Material copy(shaders::kCopy);
  camera->SetPostProcess(&copy);
  auto image = Frame();
  EXPECT_EQ(image->GetPixel(80, 45), Color(1, 0, 0, 1));
  EXPECT_EQ(image->GetPixel(2, 2), Color(0, 0, 1, 1));
  Material gray(shaders::kGrayscale);
  camera->SetPostProcess(&gray);
  image = Frame();
  const Color c = image->GetPixel(80, 45);
  EXPECT_NEAR(c.r, c.g, 1.0f / 255);
  EXPECT_NEAR(c.g, c.b, 1.0f / 255);
  Material* wave = Materials::Get("shock_wave");
  wave->SetFloat("_StartTime", 0);
  camera->SetPostProcess(wave);
  image = Frame();
  EXPECT_EQ(image->GetPixel(2, 2), Color(0, 0, 1, 1));  // far from the ring: untouched
  EXPECT_EQ(Renderer::Main().Stats().postDrawCalls, 1);
}

// The shock wave's ring, drawn through the effect grid, lands where the same
// push worked out for every pixel puts it, and the first effect of a run
// builds no program (one would keep a megabyte of the driver's heap).
TEST_F(GlRenderTest, TheShockWaveBendsTheImageAsThePerPixelPushWouldWithoutANewProgram) {
  Camera* camera = MakeCamera({0, 0, -12}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 0.3f, 1);
  // A chequer of coloured boxes, so a pushed pixel shows as a changed one.
  for (int x = -7; x <= 7; ++x)
    for (int y = -4; y <= 4; ++y)
      ColoredCube({x * 1.1f, y * 1.1f, 0}, Color((x + 7) % 2 ? 1.0f : 0.2f, (y + 4) % 2 ? 0.9f : 0.1f, 0.5f, 1));
  const auto plain = Frame();
  const RenderBackend* backend = Renderer::Main().backend();
  ASSERT_NE(backend, nullptr);
  const int programs = backend->ProgramsBuilt();

  Material* wave = Materials::Get("shock_wave");
  ASSERT_NE(wave, nullptr);
  const float t = 0.2f, duration = 1.0f, speed = 1.2f, width = 0.12f, strength = 0.06f;
  wave->SetFloat("_StartTime", static_cast<float>(Time::time()) - t);
  wave->SetFloat("_Duration", duration);
  wave->SetFloat("_Speed", speed);
  wave->SetFloat("_Width", width);
  wave->SetFloat("_Strength", strength);
  wave->SetFloat("Aspect", static_cast<float>(kWidth) / kHeight);
  wave->SetVector("_CenterUV", Vec4(0.45f, 0.55f, 0, 0));
  camera->SetPostProcess(wave);
  const auto bent = Frame();
  camera->SetPostProcess(nullptr);
  EXPECT_EQ(backend->ProgramsBuilt(), programs);

  // The push of each pixel centre, as the effect defines it, read from the plain image.
  const float aspect = static_cast<float>(kWidth) / kHeight, radius = t * speed, fade = 1 - t / duration;
  int ring = 0, moved = 0, off = 0;
  for (int py = 0; py < kHeight; ++py) {
    for (int px = 0; px < kWidth; ++px) {
      float u = (px + 0.5f) / kWidth, v = 1 - (py + 0.5f) / kHeight;
      const float dx = (u - 0.45f) * aspect, dy = v - 0.55f;
      const float x = (std::sqrt(dx * dx + dy * dy) - radius) / width;
      if (std::abs(x) < 1) {
        ++ring;
        const float push = (1 - x * x) * x * strength * fade, length = std::sqrt(dx * dx + dy * dy) + 1e-6f;
        u -= dx / length * push / aspect;
        v -= dy / length * push;
      }
      const int sx = std::clamp(static_cast<int>(u * kWidth), 0, kWidth - 1);
      const int sy = std::clamp(static_cast<int>((1 - v) * kHeight), 0, kHeight - 1);
      const Color want = plain->GetPixel(sx, sy), got = bent->GetPixel(px, py);
      if (got != plain->GetPixel(px, py)) ++moved;
      const float diff = std::max({std::abs(want.r - got.r), std::abs(want.g - got.g), std::abs(want.b - got.b)});
      if (diff > 0.25f) ++off;
    }
  }
  ASSERT_GT(ring, kWidth * kHeight / 10);
  EXPECT_GT(moved, ring / 10) << "the ring pushed nothing";
  // Only edges of boxes, where the grid's straight pieces and the per-pixel
  // curve part by a pixel, may differ.
  EXPECT_LT(off, kWidth * kHeight / 50) << off << " pixels away from where the push puts them";
  EXPECT_EQ(bent->GetPixel(2, 2), plain->GetPixel(2, 2));  // far from the ring: untouched
}

// A skill's screen effect draws through a copy of the world image; once no
// effect has played for a while that copy is let go (it is as large as the
// world image), and the next effect draws as the first did.
TEST_F(GlRenderTest, AScreenEffectsImageIsLetGoOnceEffectsStop) {
  Camera* camera = MakeCamera({0, 0, -4}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 1, 1);
  ColoredCube({0, 0, 0}, Color(1, 0, 0, 1));
  Frame();
  const RenderBackend* backend = Renderer::Main().backend();
  ASSERT_NE(backend, nullptr);
  const size_t plain = backend->TargetBytes();
  Material gray(shaders::kGrayscale);
  for (int effect = 0; effect < 2; ++effect) {
    SCOPED_TRACE(effect);
    camera->SetPostProcess(&gray);
    const auto image = Frame();
    const Color c = image->GetPixel(80, 45);
    EXPECT_GT(c.r, 0.1f);
    EXPECT_NEAR(c.r, c.g, 1.0f / 255);  // grayed
    EXPECT_GT(backend->TargetBytes(), plain);
    camera->SetPostProcess(nullptr);
    for (uint64_t i = 0; i < RenderBackend::kEffectImageIdleFrames; ++i) Renderer::Main().RenderFrame(scene, ui);
    EXPECT_GT(backend->TargetBytes(), plain);  // kept between effects close together
    Frame();
    EXPECT_EQ(backend->TargetBytes(), plain);
    EXPECT_EQ(Frame()->GetPixel(80, 45), Color(1, 0, 0, 1));
  }
}

TEST_F(GlRenderTest, ScreenshotWritesTheLastFrameAsPng) {
  MakeCamera({0, 0, -4}, {0, 0, 0})->backgroundColor = Color(0, 1, 0, 1);
  ColoredCube({0, 0, 0}, Color(1, 0, 0, 1));
  Frame();
  const std::string file = ::testing::TempDir() + "render_gl_shot.png";
  ASSERT_TRUE(Renderer::Main().CaptureScreenshot(file));
  auto png = Textures::LoadPng(file);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), kWidth);
  EXPECT_EQ(png->height(), kHeight);
  EXPECT_EQ(png->GetPixel(80, 45), Color(1, 0, 0, 1));
  EXPECT_EQ(png->GetPixel(1, 1), Color(0, 1, 0, 1));
  std::filesystem::remove(file);
}

TEST_F(GlRenderTest, ScaledWorldIsStretchedOverTheScreenWhileTheUiStaysSharp) {
  Camera* camera = MakeCamera({0, 0, -4}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 1, 1);
  ColoredCube({0, 0, 0}, Color(1, 0, 0, 1));
  // A one-pixel white line down column 20 and a one-pixel row at y = 70.
  const Color white(1, 1, 1, 1);
  ui.vertices = {{{20, 0}, {0, 0}, white}, {{21, 0}, {1, 0}, white}, {{21, 90}, {1, 1}, white},
                 {{20, 90}, {0, 1}, white}, {{0, 70}, {0, 0}, white}, {{160, 70}, {1, 0}, white},
                 {{160, 71}, {1, 1}, white}, {{0, 71}, {0, 1}, white}};
  ui.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
  UiBatch batch;
  batch.indexCount = 12;
  ui.batches.push_back(batch);
  // Pixels of the cube's edge row that are neither cube nor sky: the world's stretch.
  auto blendedEdgePixels = [](const Image& image) {
    int blended = 0;
    for (int x = 30; x < kWidth; ++x) {  // right of the UI line
      const Color c = image.GetPixel(x, 45);
      blended += c != Color(1, 0, 0, 1) && c != Color(0, 0, 1, 1);
    }
    return blended;
  };
  for (const float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    Renderer::Main().settings().renderScale = scale;
    const auto image = Frame();
    ASSERT_EQ(image->width(), kWidth);  // the screen keeps its full size
    ASSERT_EQ(image->height(), kHeight);
    EXPECT_EQ(Renderer::Main().Stats().worldWidth, static_cast<int>(kWidth * scale));
    EXPECT_EQ(image->GetPixel(80, 45), Color(1, 0, 0, 1));
    EXPECT_EQ(image->GetPixel(2, 2), Color(0, 0, 1, 1));
    // The UI is drawn at full resolution on top: its lines stay one pixel wide.
    for (const int y : {5, 45, 85}) {
      EXPECT_EQ(image->GetPixel(20, y), white);
      EXPECT_EQ(image->GetPixel(19, y), Color(0, 0, 1, 1));
      EXPECT_EQ(image->GetPixel(21, y), Color(0, 0, 1, 1));
    }
    EXPECT_EQ(image->GetPixel(100, 70), white);
    EXPECT_EQ(image->GetPixel(100, 69), Color(0, 0, 1, 1));
    EXPECT_EQ(image->GetPixel(100, 71), Color(0, 0, 1, 1));
    if (scale == 1.0f) EXPECT_EQ(blendedEdgePixels(*image), 0);
    else EXPECT_GT(blendedEdgePixels(*image), 0);
    // Reading again composes the same picture.
    Image again;
    ASSERT_TRUE(Renderer::Main().ReadScreen(again));
    EXPECT_EQ(again.pixels(), image->pixels());
  }
  const std::string file = ::testing::TempDir() + "render_gl_scaled_shot.png";
  ASSERT_TRUE(Renderer::Main().CaptureScreenshot(file));
  auto png = Textures::LoadPng(file);
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width(), kWidth);
  EXPECT_EQ(png->height(), kHeight);
  EXPECT_EQ(png->GetPixel(20, 45), white);
  std::filesystem::remove(file);
}

// The world image in either texel order stretches to the same picture:
// upright, over the whole window, bilinear, at half size and at the 1080p
// window's two thirds, and a screen read sees what was presented.
TEST_F(GlRenderTest, StretchedWorldIsTheSameInEitherTexelOrder) {
  Camera* camera = MakeCamera({0, 0, -6}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 1, 1);
  const Vec3 redAt(-2.5f, 1.2f, 0), greenAt(2.5f, -1.2f, 0);  // up-left and down-right
  ColoredCube(redAt, Color(1, 0, 0, 1));
  ColoredCube(greenAt, Color(0, 1, 0, 1));
  struct Size {
    float renderScale;
    int maxWorldPixels, worldWidth;
  };
  for (const Size size : {Size{0.5f, 0, kWidth / 2}, Size{1.0f, kWidth * kHeight * 4 / 9, kWidth * 2 / 3}}) {
    SCOPED_TRACE(size.worldWidth);
    Renderer::Main().settings().renderScale = size.renderScale;
    Renderer::Main().settings().maxWorldPixels = size.maxWorldPixels;
    std::unique_ptr<Image> images[2];
    for (const bool bgra : {false, true}) {
      SCOPED_TRACE(bgra ? "BGRA" : "RGBA");
      Renderer::Main().settings().worldImageBgra = bgra;
      auto& image = images[bgra];
      image = Frame();
      ASSERT_EQ(image->width(), kWidth);
      EXPECT_NEAR(Renderer::Main().Stats().worldWidth, size.worldWidth, 1);
      const Vec3 red = camera->WorldToScreenPoint(redAt), green = camera->WorldToScreenPoint(greenAt);
      ASSERT_LT(red.y, green.y);  // the red cube is the upper one on the screen
      EXPECT_EQ(At(*image, red), Color(1, 0, 0, 1));
      EXPECT_EQ(At(*image, green), Color(0, 1, 0, 1));
      for (const auto& [x, y] : {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}})
        EXPECT_EQ(image->GetPixel(x, y), Color(0, 0, 1, 1));
      // Bilinear: the red cube's edge row blends red and blue over a pixel or two of the window.
      int blended = 0;
      for (int x = 0; x < kWidth / 2; ++x) {
        const Color c = image->GetPixel(x, static_cast<int>(red.y));
        blended += c.r > 0.1f && c.b > 0.1f;
      }
      EXPECT_GE(blended, 2);
      Image again;
      ASSERT_TRUE(Renderer::Main().ReadScreen(again));
      EXPECT_EQ(again.pixels(), image->pixels());
    }
    int worst = 0;
    for (size_t i = 0; i < images[0]->pixels().size(); ++i)
      worst = std::max(worst, std::abs(images[0]->pixels()[i] - images[1]->pixels()[i]));
    EXPECT_LE(worst, 3);  // 8-bit blend weights on the span path
  }
}

// Each UI look has its own program; one frame switching between them draws
// each batch with its own look, in the right place.
TEST_F(GlRenderTest, UiBatchesOfEveryLookInOneFrame) {
  MakeCamera({0, 0, -4}, {0, 0, 0})->backgroundColor = Color(0, 0, 1, 1);
  // Four 40x40 squares side by side: plain in one half-red vertex colour,
  // grayscale, pattern, and plain again, its vertices white on the left and
  // black on the right.
  const Color red(1, 0, 0, 1);
  Material plain(shaders::kUnlit), gray(shaders::kGrayscale), pattern(shaders::kPattern);
  for (Material* m : {&plain, &gray}) m->SetColor("_Color", red);  // the material's tint on white vertices
  pattern.SetColor("_BGColor", Color(0, 1, 0, 1));
  pattern.SetColor("_FrontColor", Color(0, 1, 0, 1));
  const Material* looks[4] = {&plain, &gray, &pattern, &plain};
  for (int i = 0; i < 4; ++i) {
    const float x = 40.0f * static_cast<float>(i);
    const uint32_t first = static_cast<uint32_t>(ui.vertices.size());
    const Color left = i == 0 ? Color(0.5f, 1, 1, 1) : Color(1, 1, 1, 1);
    const Color right = i == 0 ? left : i == 3 ? Color(0, 0, 0, 1) : Color(1, 1, 1, 1);
    ui.vertices.insert(ui.vertices.end(), {{{x, 0}, {0, 1}, left}, {{x + 40, 0}, {1, 1}, right},
                                           {{x + 40, 40}, {1, 0}, right}, {{x, 40}, {0, 0}, left}});
    UiBatch& batch = ui.batches.emplace_back();
    batch.firstIndex = static_cast<uint32_t>(ui.indices.size());
    batch.indexCount = 6;
    batch.material = looks[i];
    ui.indices.insert(ui.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
  }
  const auto image = Frame();
  const Color halfRed = image->GetPixel(20, 20);
  EXPECT_NEAR(halfRed.r, 0.5f, 1.0f / 255);
  EXPECT_EQ(halfRed.g + halfRed.b, 0.0f);
  const Color grayed = image->GetPixel(60, 20);
  EXPECT_NEAR(grayed.r, 0.299f, 2.0f / 255);
  EXPECT_NEAR(grayed.g, 0.299f, 2.0f / 255);
  EXPECT_NEAR(grayed.b, 0.299f, 2.0f / 255);
  EXPECT_EQ(image->GetPixel(100, 20), Color(0, 1, 0, 1));  // the pattern's colours, not the tint
  EXPECT_GT(image->GetPixel(121, 20).r, 0.9f);
  EXPECT_NEAR(image->GetPixel(140, 20).r, 0.5f, 0.05f);
  EXPECT_LT(image->GetPixel(158, 20).r, 0.1f);
  EXPECT_EQ(image->GetPixel(80, 60), Color(0, 0, 1, 1));  // below the squares: the world
}

// A frame without a screen camera (a splash over nothing) is black under its
// UI, reads back as shown, and the world comes back with the first camera.
TEST_F(GlRenderTest, FrameWithoutScreenCameraIsBlackUnderTheUi) {
  ImageQuad(40, 40, Color(1, 0, 0, 1));
  for (int frame = 0; frame < 2; ++frame) {  // the second one with a world image left from no frame
    const auto image = Frame();
    EXPECT_EQ(image->GetPixel(20, 20), Color(1, 0, 0, 1));
    EXPECT_EQ(image->GetPixel(100, 60), Color(0, 0, 0, 1));
    EXPECT_EQ(image->GetPixel(kWidth - 1, kHeight - 1), Color(0, 0, 0, 1));
  }
  MakeCamera({0, 0, -4}, {0, 0, 0})->backgroundColor = Color(0, 0, 1, 1);
  auto image = Frame();
  EXPECT_EQ(image->GetPixel(20, 20), Color(1, 0, 0, 1));
  EXPECT_EQ(image->GetPixel(100, 60), Color(0, 0, 1, 1));
  // And back to none: the world image is left as it was, the screen black again.
  scene.Clear();
  image = Frame();
  EXPECT_EQ(image->GetPixel(100, 60), Color(0, 0, 0, 1));
  EXPECT_EQ(image->GetPixel(20, 20), Color(1, 0, 0, 1));
}

// The window has no depth buffer of its own; the world keeps its occlusion
// through the depth of its own image, with or without a post-process pass
// (which borrows that depth). Swapping which colour is near makes one of the
// two frames draw the far box last, whichever order the groups sort in.
TEST_F(GlRenderTest, WindowWithoutDepthStillDrawsTheNearBoxInFront) {
  EXPECT_EQ(window.depthBits(), 0);
  Camera* camera = MakeCamera({0, 0, -6}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 1, 1);
  MeshRenderer* first = ColoredCube({0, 0, -2}, Color(1, 0, 0, 1));
  MeshRenderer* second = ColoredCube({0, 0, 2}, Color(0, 1, 0, 1));
  second->transform().SetLocalScale(Vec3(3));  // wider than the near box: its rim shows around it
  Material copy(shaders::kCopy);
  for (const bool post : {false, true}) {
    camera->SetPostProcess(post ? &copy : nullptr);
    for (const bool firstNear : {true, false}) {
      SCOPED_TRACE(::testing::Message() << "post-process " << post << ", red near " << firstNear);
      first->transform().SetPosition({0, 0, firstNear ? -2.0f : 2.0f});
      second->transform().SetPosition({0, 0, firstNear ? 2.0f : -2.0f});
      first->transform().SetLocalScale(Vec3(firstNear ? 1.0f : 3.0f));
      second->transform().SetLocalScale(Vec3(firstNear ? 3.0f : 1.0f));
      const auto image = Frame();
      const Color nearColor = firstNear ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1);
      const Color farColor = firstNear ? Color(0, 1, 0, 1) : Color(1, 0, 0, 1);
      EXPECT_EQ(image->GetPixel(kWidth / 2, kHeight / 2), nearColor);
      EXPECT_EQ(image->GetPixel(kWidth / 2, kHeight / 2 - 16), farColor);  // the far box's rim
      EXPECT_EQ(image->GetPixel(1, 1), Color(0, 0, 1, 1));
    }
  }
}

TEST_F(GlRenderTest, OpenGlEsContextDrawsTheSameImage) {
  RenderTest::TearDown();
  window.Close();
  RenderTest::SetUp();
  Renderer::Main().Shutdown();
  setenv("DD_GL_ES", "1", 1);
  OpenWindow();
  unsetenv("DD_GL_ES");
  if (IsSkipped()) return;
  EXPECT_TRUE(window.isGles());
  Camera* camera = MakeCamera({0, 10, -10}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 1, 1);
  GameObject::Create(scene, "Sun")->AddComponent<Light>()->transform().SetEulerAngles({50, 30, 0});
  ColoredCube({2, 0, 0}, Color(1, 0, 0, 1));
  MakeRenderer("Floors/tree_01", {-2, 0, 0});
  const auto image = Frame();
  EXPECT_EQ(At(*image, camera->WorldToScreenPoint({2, 0, 0})), Color(1, 0, 0, 1));
  EXPECT_EQ(image->GetPixel(1, 1), Color(0, 0, 1, 1));
}

// Renderers enabled out of sight (a pool filled while loading) have their
// programs compiled at the next frame's start, not when play first shows them:
// bringing every look into view, opaque and faded, compiles nothing more.
TEST_F(GlRenderTest, EnabledRenderersAreReadyBeforeTheyComeIntoView) {
  Camera* camera = MakeCamera({0, 4, -6}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 0, 1);
  GameObject::Create(scene, "Sun")->AddComponent<Light>()->transform().SetEulerAngles({60, 20, 0});
  MeshRenderer* ground = MakeRenderer("Builtin/Plane", {0, 0, 0});
  ground->transform().SetLocalScale({20, 1, 20});
  Frame();  // the frame before: the ground is in view
  const RenderBackend* backend = Renderer::Main().backend();
  ASSERT_NE(backend, nullptr);

  Mesh palette;
  palette.AddBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 21);
  palette.RecalculateBounds();
  struct Case {
    const char* shader;
    bool palette;
    float alpha;
  };
  const Case cases[] = {{shaders::kLit, true, 1}, {shaders::kDiffuse, false, 1}, {shaders::kUnlit, true, 1},
                        {shaders::kGrayscale, false, 1}, {shaders::kUnlit, false, 0.5f}};
  std::vector<MeshRenderer*> hidden;
  for (const Case& c : cases) {
    // Far behind the camera: not drawn yet.
    MeshRenderer* r = ColoredCube({0, 0, -100}, Color(1, 1, 1, c.alpha), c.shader);
    if (c.palette) r->SetMesh(&palette);
    // Enabled again once its mesh and material are set, as a pooled object is.
    r->gameObject()->SetActive(false);
    r->gameObject()->SetActive(true);
    hidden.push_back(r);
  }
  Frame();
  const int ready = backend->ProgramsBuilt();
  for (size_t i = 0; i < hidden.size(); ++i)
    hidden[i]->transform().SetPosition({static_cast<float>(i) * 1.2f - 2.4f, 0.5f, 0});
  Frame();
  EXPECT_EQ(Renderer::Main().Stats().instances, static_cast<int>(hidden.size()) + 1);
  EXPECT_EQ(backend->ProgramsBuilt(), ready);
}

TEST_F(GlRenderTest, AMaterialExpectedAheadIsReadyWhenTheRendererSwitchesToIt) {
  Camera* camera = MakeCamera({0, 4, -6}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 0, 1);
  GameObject::Create(scene, "Sun")->AddComponent<Light>()->transform().SetEulerAngles({60, 20, 0});
  MeshRenderer* cube = ColoredCube({0, 0.5f, 0}, Color(1, 1, 1, 1), shaders::kLit);
  Frame();
  const RenderBackend* backend = Renderer::Main().backend();
  ASSERT_NE(backend, nullptr);
  const int before = backend->ProgramsBuilt();
  // A hit flash: another look, switched to in the middle of play.
  Material flash(shaders::kUnlit);
  flash.SetColor("_Color", Color(1, 0.25f, 0.22f, 1));
  Renderer::Main().ExpectMaterial(*cube, flash);
  Frame();
  const int ready = backend->ProgramsBuilt();
  EXPECT_GT(ready, before);
  cube->SetMaterial(&flash);
  Frame();
  EXPECT_EQ(backend->ProgramsBuilt(), ready);
  cube->SetMaterial(static_cast<Material*>(nullptr));
}

// Models go onto the GPU as they load and keep no CPU copy there; drawing one
// later, shadow included, uploads nothing more. Bounds and counts still answer,
// and a new backend (a context made again) reads the triangles from the file.
TEST_F(GlRenderTest, ModelsLiveOnTheGpuFromLoadAndAnotherBackendReadsThemAgain) {
  const RenderBackend* backend = Renderer::Main().backend();
  ASSERT_NE(backend, nullptr);
  const Mesh* grass = Models::Get("Floors/grass_01");
  ASSERT_NE(grass, nullptr);
  EXPECT_TRUE(grass->cpuReleased());
  EXPECT_TRUE(grass->vertices.empty());
  EXPECT_TRUE(grass->indices.empty());
  const auto parsed = Models::Reread(*grass);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(grass->triangleCount(), parsed->triangleCount());
  EXPECT_EQ(grass->bounds().min, parsed->bounds().min);
  EXPECT_EQ(grass->bounds().max, parsed->bounds().max);

  Camera* camera = MakeCamera({0, 3, -3}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 0, 1);
  Light* sun = GameObject::Create(scene, "Sun")->AddComponent<Light>();
  sun->transform().SetEulerAngles({60, 20, 0});
  const int uploads = backend->MeshUploads();
  MakeRenderer("Floors/grass_01", {0, 0, 0});
  const Vec3 centre = camera->WorldToScreenPoint(grass->bounds().center());
  const Color drawn = At(*Frame(), centre);
  EXPECT_GT(drawn.r + drawn.g + drawn.b, 0.1f);
  EXPECT_GE(Renderer::Main().Stats().shadowDrawCalls, 1);
  EXPECT_EQ(backend->MeshUploads(), uploads);

  // The same scene on a new backend: the model is uploaded again at its start.
  Renderer::Main().Shutdown();
  ASSERT_TRUE(Renderer::Main().Init(&window));
  EXPECT_GT(Renderer::Main().backend()->MeshUploads(), 0);
  const int again = Renderer::Main().backend()->MeshUploads();
  EXPECT_EQ(At(*Frame(), centre), drawn);
  EXPECT_EQ(Renderer::Main().backend()->MeshUploads(), again);
  EXPECT_TRUE(grass->cpuReleased());
}

// Untextured particles are drawn through the palette program the voxel
// models already use, readied when their system is enabled; the menus'
// patterned backgrounds have theirs from the start. Neither builds a program
// when it first shows, and the particles keep their colour.
TEST_F(GlRenderTest, ParticlesAndPatternsFirstShownBuildNoProgram) {
  Camera* camera = MakeCamera({0, 0, -4}, {0, 0, 0});
  camera->backgroundColor = Color(0, 0, 0, 1);
  Mesh palette;
  palette.AddBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 21);
  palette.RecalculateBounds();
  MeshRenderer* voxel = ColoredCube({-1.5f, 0, 0}, Color(1, 1, 1, 1), shaders::kUnlit);
  voxel->SetMesh(&palette);
  voxel->gameObject()->SetActive(false);
  voxel->gameObject()->SetActive(true);
  GameObject* burst = GameObject::Create(scene, "Burst");
  ParticleSystem* particles = burst->AddComponent<ParticleSystem>();
  particles->playOnAwake = false;
  particles->startColor = particles->endColor = Color(1, 0.5f, 0, 1);
  particles->startSize = particles->endSize = 0.8f;
  particles->startSpeed = 0;
  particles->speedRandomness = 0;
  particles->gravity = 0;
  particles->spreadAngle = 0;
  particles->burstCount = 1;
  Frame();
  const RenderBackend* backend = Renderer::Main().backend();
  ASSERT_NE(backend, nullptr);
  const int ready = backend->ProgramsBuilt();

  particles->Emit(1);
  Material pattern(shaders::kPattern);
  pattern.SetColor("_BGColor", Color(0, 1, 0, 1));
  pattern.SetColor("_FrontColor", Color(0, 1, 0, 1));
  ui.vertices = {{{0, 0}, {0, 1}, {1, 1, 1, 1}}, {{20, 0}, {1, 1}, {1, 1, 1, 1}},
                 {{20, 20}, {1, 0}, {1, 1, 1, 1}}, {{0, 20}, {0, 0}, {1, 1, 1, 1}}};
  ui.indices = {0, 1, 2, 0, 2, 3};
  UiBatch& batch = ui.batches.emplace_back();
  batch.indexCount = 6;
  batch.material = &pattern;
  const auto image = Frame();
  EXPECT_EQ(backend->ProgramsBuilt(), ready);
  const Color orange = At(*image, camera->WorldToScreenPoint({0, 0, 0}));
  EXPECT_NEAR(orange.r, 1.0f, 1.0f / 255);
  EXPECT_NEAR(orange.g, 0.5f, 1.0f / 255);
  EXPECT_NEAR(orange.b, 0.0f, 1.0f / 255);
  EXPECT_EQ(image->GetPixel(10, 10), Color(0, 1, 0, 1));
}

// Without a GL backend there is no copy to draw from but the mesh's own.
TEST(HeadlessModelsTest, KeepTheirTrianglesOnTheNullBackend) {
  RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
  Renderer::Main().InitNull(160, 90);
  const Mesh* grass = Models::Get("Floors/grass_01");
  ASSERT_NE(grass, nullptr);
  EXPECT_FALSE(grass->cpuReleased());
  EXPECT_FALSE(grass->vertices.empty());
  Renderer::Main().Shutdown();
  Models::Clear();
}

}  // namespace
}  // namespace engine::testing
