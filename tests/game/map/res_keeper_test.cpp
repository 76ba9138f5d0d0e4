// The resource keeper: the cube voice table and the scene-assigned fields.
#include "engine/audio/audio_clips.h"
#include "engine/render/textures.h"
#include "game/cubes/cube_spec.h"
#include "game/map/res_keeper.h"
#include "map_fixture.h"

namespace map_test {
namespace {

// Checks that the keeper turns paths into clips and textures, and that a missing path gives a null
// entry and a logged error. SetUp empties the clip registry and its search roots once the base
// fixture is up, so each test decides through AddClip which sounds can be found. One test walks
// the whole voice table through the shared instance. The other builds a keeper from a JSON
// template and expects that object to become the shared instance.
class ResKeeperTest : public MapFixture {
 protected:
  void SetUp() override {
    MapFixture::SetUp();
    AudioClips::Clear();
    AudioClips::ClearSearchRoots();
  }
  void TearDown() override {
    AudioClips::Clear();
    MapFixture::TearDown();
  }
  static void AddClip(const std::string& path) {
    // Eighty samples at 8000 Hz make a 10 ms clip. Its path doubles as its name, which the tests
    // read back to tell which clip they got.
    AudioClips::Add(path, AudioClip::FromSamples(path, 1, 8000, std::vector<int16_t>(80, 100)));
  }
};

TEST_F(ResKeeperTest, VoiceTableHasEveryCubeAndGoesOnWithoutMissingClips) {
  AddClip("Sound/Cat");
  LogCapture log;
  ResKeeper* keeper = ResKeeper::Inst();
  for (const auto& [resId, path] : CubeVoiceTable()) {
    ASSERT_EQ(keeper->CubeAudioClipTable.count(resId), 1u) << resId;
    // Both directions are checked at once: the registered path must give a clip, and each other
    // path must give null.
    EXPECT_EQ(keeper->CubeVoice(resId) != nullptr, path == "Sound/Cat") << resId;
  }
  EXPECT_EQ(keeper->CubeVoice("cat")->name(), "Sound/Cat");
  EXPECT_EQ(keeper->CubeVoice("nobody"), nullptr);
  // Each missing clip is reported once, however often it is asked for.
  const size_t errors = log.Count(LogLevel::Error);
  EXPECT_GT(errors, 0u);
  // A second pass over the same table must add nothing to the error count taken above.
  keeper->Awake();
  EXPECT_EQ(log.Count(LogLevel::Error), errors);
}

TEST_F(ResKeeperTest, TemplateFieldsLoadSoundsAndTexturesByPath) {
  AddClip("Sound/step");
  RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
  assets.Write("keeper.json", R"({"name": "keeper", "components": [{"type": "ResKeeper",
      "WaterParticle": "Effects/water", "CubeStepClip": "Sound/step", "ClickClip": "Sound/no_such_click",
      "defaultColorScheme": "palettes/palette_default", "otherColorSchemes": ["palettes/palette_dusk", "palettes/none"]}]})");
  LogCapture log;
  GameObject* o = Resources::Instantiate("keeper");
  ASSERT_NE(o, nullptr);
  auto* keeper = o->GetComponent<ResKeeper>();
  EXPECT_EQ(keeper->WaterParticle, "Effects/water");
  ASSERT_NE(keeper->CubeStepClip, nullptr);
  EXPECT_EQ(keeper->CubeStepClip->name(), "Sound/step");
  EXPECT_EQ(keeper->ClickClip, nullptr);
  EXPECT_TRUE(log.Contains("Sound/no_such_click"));
  ASSERT_NE(keeper->defaultColorScheme, nullptr);
  EXPECT_GT(keeper->defaultColorScheme->width(), 0);
  // The size is asserted first because a palette that fails to load keeps its slot: index 1 stays
  // null and the list is not shortened.
  ASSERT_EQ(keeper->otherColorSchemes.size(), 2u);
  EXPECT_NE(keeper->otherColorSchemes[0], nullptr);
  EXPECT_EQ(keeper->otherColorSchemes[1], nullptr) << "a missing palette stays empty";
  EXPECT_EQ(ResKeeper::Inst(), keeper) << "the keeper in the scene is the one";
}

}  // namespace
}  // namespace map_test
