// The share card and its picture: the card's texts and model, the back button
// with and without a callback, and the picture drawn offscreen by its own
// camera, written as a PNG and handed to the platform's share.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/physics/physics_registration.h"
#include "engine/platform/app_services.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/render/window_sdl.h"
#include "engine/scene/layers.h"
#include "engine/tween/tween_service.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/text.h"
#include "game/cubes/cube.h"
#include "game/session/game_registration.h"
#include "game/ui/views.h"
#include "ui_test_scene.h"

namespace ui_test {

// Opens the share card in a scene without a window; only the drawing test creates one and starts
// the renderer. What the card hands to the platform is collected in shared, and the picture is
// written below the temporary folder set as the persistent data path. Sharing runs over several
// frames, so a test calls BtnShare and lets time pass before it looks at the result.
class ShareTest : public UiSceneTest {
 protected:
  void SetUp() override {
    UiSceneTest::SetUp();
    Resources::SetRoot(DD_TEST_ASSETS_DIR);
    RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
    Localization::Main().SetAssetsFolder(DD_TEST_ASSETS_DIR);
    Localization::Main().SetCurrentLanguage("English");
    RegisterPhysicsComponents();
    RegisterRenderComponents();
    RegisterGameComponents();
    AppServices::Main().SetPersistentDataPath(pictures.Path());
    ViewServices::Main().share = [this](const std::string& text, const std::string& path, const std::string& subject) {
      shared.push_back({text, path, subject});
    };
    // The card grows in with a tween: the keys find its buttons where the player sees them.
    TweenService::Main().Reset();
    loop.services().tweens = [](float dt, float unscaled) { TweenService::Main().Tick(dt, unscaled); };
    manager = BuildRoot("views/UIRoot");
    ASSERT_NE(manager, nullptr);
  }
  void TearDown() override {
    TweenService::Main().Reset();
    // The scene goes first, while the renderer still exists, then the renderer and last the
    // window. In tests that never opened a window the same calls run with nothing to close.
    scene.Clear();
    Renderer::Main().Shutdown();  // before the window: GL objects need its context
    window.reset();
    Localization::Main().SetCurrentLanguage("English");
    UiSceneTest::TearDown();
  }
  // The cube is set right after the push, before the first frame runs. Twenty frames let the card
  // grow in.
  ShareUI* Open(const std::string& resId) {
    ShareUI* card = manager->PushView<ShareUI>(UIPushFlags::NONE);
    card->SetCube(resId);
    Frames(20);
    return card;
  }
  std::string Label(const std::string& path) {
    GameObject* o = scene.Find(path);
    Text* text = o ? o->GetComponent<Text>() : nullptr;
    return text ? text->text : "<no label at " + path + ">";
  }

  struct Shared {
    std::string text, path, subject;
  };
  TempFolder pictures;
  UIManager* manager = nullptr;
  std::vector<Shared> shared;
  // Null except in the drawing test.
  std::unique_ptr<Window> window;
};

TEST_F(ShareTest, BackPopsTheCardAndThenCallsItsCallbackIfAny) {
  Open("cat");
  ASSERT_TRUE(UiSystem::Main().ClickButton("UIRoot/ShareUI/card/backButton"));
  EXPECT_TRUE(manager->stack->empty());
  // The pop empties the stack at once; the view's object is given a few frames to go.
  Frames(5);
  EXPECT_EQ(scene.Find("UIRoot/ShareUI"), nullptr);

  ShareUI* card = Open("cat");
  // 99 is a count the stack never has here, so 0 proves both that the callback ran and that the
  // card was already popped.
  size_t stackWhenCalled = 99;
  card->onBackBtn = [&] { stackWhenCalled = manager->stack->count(); };
  ASSERT_TRUE(UiSystem::Main().ClickButton("UIRoot/ShareUI/card/backButton"));
  EXPECT_EQ(stackWhenCalled, 0u) << "called after the pop";
}

TEST_F(ShareTest, TheCardAndThePictureShowTheCubeInTheCurrentLanguage) {
  // Set before the card opens, since the texts are filled in while it is set up.
  Localization::Main().SetCurrentLanguage("German");
  ShareUI* card = Open("cat");
  EXPECT_EQ(Label("UIRoot/ShareUI/card/cubeName"), "Katze");
  EXPECT_EQ(Label("UIRoot/ShareUI/card/cubeDesc"), Localization::Main().Get("cat_desc"));
  GameObject* cardModel = scene.Find("UIRoot/ShareUI/card/cubeRoot/cat");
  ASSERT_NE(cardModel, nullptr);
  EXPECT_EQ(cardModel->GetComponent<Cube>(), nullptr);
  EXPECT_FLOAT_EQ(cardModel->transform().localPosition().z, -150.0f);

  // The picture has a template with its own label and model, apart from those on the card: the
  // model sits at -50 instead of -150, at scale 2 and on a separate layer, children included.
  ASSERT_NE(card->shareTemplate.Get(), nullptr);
  EXPECT_EQ(card->shareTemplate->cubeName->text, "Katze");
  GameObject* model = card->shareTemplate->model.Get();
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(model->layer(), Layers::kShare);
  EXPECT_EQ(model->Find("anchor/default")->layer(), Layers::kShare) << "children too";
  EXPECT_NEAR(model->transform().localPosition().z, -50.0f, 1e-3f);
  EXPECT_FLOAT_EQ(model->transform().localScale().x, 2.0f);
}

// With no renderer started there are no pixels to read. The routine logs that and ends without
// calling the platform.
TEST_F(ShareTest, WithoutARendererNothingIsShared) {
  ShareUI* card = Open("cat");
  LogCapture log;
  card->BtnShare();
  Seconds(0.5);
  EXPECT_TRUE(shared.empty());
  EXPECT_TRUE(log.Contains("could not be read back"));
}

TEST_F(ShareTest, ThePictureIsDrawnOffscreenWithTheCubeAndItsName) {
  // The 0 keeps a driver already chosen in the environment. SDL reads the variable when its video
  // starts, so this comes before the window.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  window = std::make_unique<Window>();
  WindowSettings settings;
  settings.width = 360;
  settings.height = 640;
  settings.hidden = true;
  settings.vsync = false;
  if (!window->Open(settings) || !Renderer::Main().Init(window.get())) GTEST_SKIP() << "no GL context on this machine";
  UiDrawList ui;
  // The picture needs frames that are really drawn, so the loop gets a render step here. It
  // captures ui by reference, so ui must live as long as frames run.
  loop.services().render = [&](Scene& s) {
    ui.Clear();
    UiSystem::Main().BuildDrawList(ui);
    Renderer::Main().RenderFrame(s, ui);
  };
  Localization::Main().SetCurrentLanguage("Russian");
  ShareUI* card = Open("cat");
  card->BtnShare();
  Seconds(0.5);
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].subject, "Кошка");
  EXPECT_EQ(shared[0].text, Localization::Main().Get("share_text"));
  ASSERT_TRUE(std::filesystem::exists(shared[0].path));
  std::unique_ptr<Image> picture = Textures::LoadPng(shared[0].path);
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->width(), ShareUI::kPictureWidth);
  ASSERT_EQ(picture->height(), ShareUI::kPictureHeight);
  EXPECT_FALSE(card->shareRenderCam->gameObject()->activeInHierarchy()) << "the picture camera is off again";

  // The sky colour the camera clears to fills the corners.
  const Color sky = picture->GetPixel(2, 2);
  // Adds up the differences of the three channels; up to 0.15 still counts as sky.
  auto differs = [&](const Color& c) { return std::fabs(c.r - sky.r) + std::fabs(c.g - sky.g) + std::fabs(c.b - sky.b) > 0.15f; };
  const int w = picture->width(), h = picture->height();
  int cubePixels = 0;
  for (int y = h / 8; y < h / 2; ++y)
    for (int x = w / 4; x < 3 * w / 4; ++x) cubePixels += differs(picture->GetPixel(x, y)) ? 1 : 0;
  // The searched area is 3/16 of the picture, and a fortieth of the whole must differ from the
  // sky, about 13 percent of that area.
  EXPECT_GT(cubePixels, w * h / 40) << "no cube in the upper middle";

  // The name's glyphs are exactly those of the localised name drawn over the sky.
  Image expected(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) expected.SetPixel(x, y, sky);
  // Draws the template's own label over plain sky, which gives a reference with the same font,
  // size and place as the picture should have.
  ASSERT_TRUE(SharePreRender::DrawLabel(expected, *card->shareTemplate->cubeName));
  int inkPixels = 0, mismatches = 0;
  // A band of 110 rows centred 150 below the middle, from h / 2 + 95 up to h / 2 + 205.
  const int nameTop = h / 2 + 150 - 55, nameBottom = h / 2 + 150 + 55;
  for (int y = nameTop; y < nameBottom; ++y) {
    for (int x = 0; x < w; ++x) {
      const Color want = expected.GetPixel(x, y), got = picture->GetPixel(x, y);
      if (differs(want)) ++inkPixels;
      if (std::fabs(want.r - got.r) + std::fabs(want.g - got.g) + std::fabs(want.b - got.b) > 0.1f) ++mismatches;
    }
  }
  // Guards the next check: a blank name would otherwise have nothing to mismatch.
  EXPECT_GT(inkPixels, 500) << "the name has glyphs";
  // Allows under 5 percent of the inked pixels to differ: with 1000 of them, at most 49.
  EXPECT_LT(mismatches, inkPixels / 20) << "the picture's name row is not the localised name";
}

}  // namespace ui_test

namespace ui_test {

// No renderer runs here, so the logged read-back failure is the sign that confirm reached the
// share button. The card stays open after it, and right then moves the focus to the back button.
TEST_F(ShareTest, KeysReachBothButtonsOfTheCard) {
  Open("cat");
  auto press = [this](Key key) {
    Frames(1, [key] { Input::ReportKey(key, true); });
    Frames(1, [key] { Input::ReportKey(key, false); });
  };
  LogCapture log;
  press(Key::Confirm);  // the share button comes first
  Seconds(0.5);
  EXPECT_TRUE(log.Contains("could not be read back")) << "the share routine ran";
  press(Key::Right);
  press(Key::Confirm);
  EXPECT_TRUE(manager->stack->empty());
}

}  // namespace ui_test
