/*
 * Runs the gallery scene in two ways: without graphics, to check that a button click reaches the
 * counter, its label and its sound, and with a hidden window, to check what is really drawn. The
 * fixture registers the components and connects input, tweens and audio to the frame loop. Each
 * test then starts the renderer and audio it needs before building the scene, runs a few frames
 * and inspects the result. The drawing test judges regions of the image by brightness and by white
 * pixels instead of comparing it with a stored picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/app/frame_loop.h"
#include "engine/audio/audio_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/image.h"
#include "engine/core/time.h"
#include "engine/l10n/localization.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/render/window_sdl.h"
#include "engine/resources/resources.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_registration.h"
#include "engine/ui/ui_system.h"
#include "game/gallery/gallery_director.h"

using namespace engine;

namespace {

class GalleryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterRenderComponents();
    RegisterAudioComponents();
    RegisterUiComponents();
    dapple::RegisterGalleryComponents();
  }
  // The renderer, the audio device and the screen size are left to each test, because one test
  // runs without graphics and the other needs a real context.
  void SetUp() override {
    Time::Reset();
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    Scene::SetActive(&scene);
    loop.services().uiInput = [] { UiSystem::Main().ProcessInput(); };
    loop.services().tweens = [](float dt, float u) { TweenService::Main().Tick(dt, u); };
    loop.services().audio = [] { AudioSystem::Main().Update(); };
  }
  void TearDown() override {
    scene.Clear();
    Renderer::Main().Shutdown();  // before the window: GL objects need its context
    window.reset();
    AudioSystem::Main().Shutdown();
    UiSystem::Main().Reset();
  }
  // Stays null in the test without graphics; resetting it in TearDown then does nothing.
  std::unique_ptr<Window> window;
  Scene scene;
  FrameLoop loop{scene};
};

TEST_F(GalleryTest, ButtonCountsClicksAndPlaysItsSound) {
  Renderer::Main().InitNull(1280, 720);
  AudioSystem::Main().Init(true);
  AudioClips::AddSearchRoot(DD_TEST_GENERATED_DIR);
  UiSystem::Main().SetScreenSize(1280, 720);
  ASSERT_TRUE(Resources::BuildScene(scene, "gallery"));
  // Gives the scene a few frames to start before its objects are looked up.
  loop.Run(3, 1.0 / 60);
  auto* director = scene.FindObjectOfType<dapple::GalleryDirector>();
  ASSERT_NE(director, nullptr);
  auto* sound = director->clickSound.Get();
  ASSERT_NE(sound, nullptr);
  // Checked before the click, so a sound that starts with the scene cannot pass for the button's.
  EXPECT_FALSE(sound->isPlaying());

  ASSERT_TRUE(UiSystem::Main().ClickButton("UI/CountButton"));
  // One frame passes between the click and the checks, so that input and audio are processed by
  // the loop as in normal play.
  loop.Run(1, 1.0 / 60);
  EXPECT_EQ(director->clicks, 1);
  EXPECT_EQ(director->countLabel->text, "Clicks: 1");
  EXPECT_TRUE(sound->isPlaying());
}

// Mean brightness and spread of a rectangle of the image (x, y from the top-left).
struct Patch {
  float mean = 0, spread = 0;
};
// Spread is the standard deviation, taken in one pass from the sum and the sum of squares: a patch
// half black and half white has mean 0.5 and spread 0.5. The rectangle must lie inside the image
// and must not be empty, since the sums are divided by the pixel count.
Patch Measure(const Image& image, int x0, int y0, int w, int h) {
  double sum = 0, sumSq = 0;
  int n = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const Color c = image.GetPixel(x, y);
      const double v = (c.r + c.g + c.b) / 3.0;
      sum += v;
      sumSq += v * v;
      ++n;
    }
  }
  const double mean = sum / n;
  // On an even patch rounding can make the difference slightly negative, and its square root would
  // be NaN; the lower bound of 0 prevents that.
  return {static_cast<float>(mean), static_cast<float>(std::sqrt(std::max(0.0, sumSq / n - mean * mean)))};
}

int CountWhite(const Image& image, int x0, int y0, int w, int h) {
  int n = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      const Color c = image.GetPixel(x, y);
      // All three channels must be bright, so a strong blue sky does not count. The limit lets
      // through 8-bit values from 238 up.
      n += c.r > 0.93f && c.g > 0.93f && c.b > 0.93f ? 1 : 0;
    }
  }
  return n;
}

TEST_F(GalleryTest, RendersOffscreenWithLabelAndModelsWhereExpected) {
  // Must come before the window is opened. The final 0 keeps a video driver already chosen in the
  // environment.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  window = std::make_unique<Window>();
  WindowSettings settings;
  settings.width = 320;
  settings.height = 180;
  settings.hidden = true;
  settings.vsync = false;
  // The renderer is started only if the window opened. A machine without OpenGL skips the test
  // instead of failing it, and TearDown still runs.
  if (!window->Open(settings) || !Renderer::Main().Init(window.get())) GTEST_SKIP() << "no GL context on this machine";
  AudioSystem::Main().Init(true);
  // Matches the window's size, so that interface positions and image pixels use the same scale.
  UiSystem::Main().SetScreenSize(320, 180);
  ASSERT_TRUE(Resources::BuildScene(scene, "gallery"));
  UiDrawList ui;
  loop.services().render = [&](Scene& s) {
    // The list is reused for each frame, so without clearing it the elements of earlier frames
    // would pile up. It is captured by reference and must outlive the calls to Run.
    ui.Clear();
    UiSystem::Main().BuildDrawList(ui);
    Renderer::Main().RenderFrame(s, ui);
  };
  loop.Run(5, 1.0 / 60);
  Image frame;
  ASSERT_TRUE(Renderer::Main().ReadScreen(frame));
  ASSERT_EQ(frame.width(), 320);

  const Patch whole = Measure(frame, 0, 0, 320, 180);
  // A frame of a single colour has no spread at all, whatever that colour is.
  EXPECT_GT(whole.spread, 0.05f) << "the frame is blank";
  // The title's white glyphs stand in the top-left corner; the sky around has no white.
  const Patch sky = Measure(frame, 150, 2, 20, 8);
  // Fifteen of the 2000 pixels are enough, which leaves room for differences in how glyph edges
  // are smoothed.
  EXPECT_GE(CountWhite(frame, 5, 3, 100, 20), 15) << "no label in the top-left corner";
  EXPECT_EQ(CountWhite(frame, 120, 3, 60, 20), 0) << "white where only sky should be";
  // The models and the ground in the middle differ from the sky.
  const Patch middle = Measure(frame, 130, 80, 60, 40);
  // Either part can pass alone: a middle as bright as the sky still counts if its own spread
  // exceeds 0.1.
  EXPECT_GT(std::fabs(middle.mean - sky.mean) + middle.spread, 0.1f) << "nothing drawn in the middle";
}

}  // namespace
