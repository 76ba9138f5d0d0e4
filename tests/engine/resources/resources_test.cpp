// Resources: typed loaders and their cache, releasing what nobody holds, and
// loading scenes from templates.
#include "engine/resources/resources.h"

#include <gtest/gtest.h>

#include "engine/core/image.h"
#include "resources_fixture.h"

namespace engine::testing {
namespace {

// Exercises the typed asset cache, the release of idle assets and templates, and scene building
// through the static Resources interface. The fixture empties the caches and removes the loaders
// before a test, so a test registers the loaders it needs and writes its JSON before asking for
// it. Loaders that count or record their calls show whether an answer came from the cache. The
// release tests move Time forward, because an unheld template goes only after it has been idle,
// while the LoadScene tests end the frame before they look at the roots.
struct Clip {
  std::string source;
};

using AssetsTest = ResourcesTest;

TEST_F(AssetsTest, LoadAsksTheLoaderOnceAndCaches) {
  int calls = 0;
  // The loader refers to a local of this test, so it must not be asked once the body has ended;
  // TearDown removes it.
  Resources::RegisterLoader<Clip>("clip", [&](const std::string& path) -> std::shared_ptr<Clip> {
    ++calls;
    return path == "Sound/Cat" ? std::make_shared<Clip>(Clip{"cat.wav"}) : nullptr;
  });
  auto first = Resources::Load<Clip>("Sound/Cat");
  auto second = Resources::Load<Clip>("Sound/Cat");
  ASSERT_NE(first, nullptr);
  // Comparing shared pointers compares addresses: the second load has to return the same object,
  // not an equal copy.
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->source, "cat.wav");
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(Resources::IsCached<Clip>("Sound/Cat"));
  EXPECT_FALSE(Resources::IsCached<Image>("Sound/Cat"));  // the cache is per type
}

TEST_F(AssetsTest, MissingAssetLogsOnceAndGivesNull) {
  int calls = 0;
  Resources::RegisterLoader<Clip>("wav", [&](const std::string&) -> std::shared_ptr<Clip> {
    ++calls;
    return nullptr;
  });
  LogCapture log;
  EXPECT_EQ(Resources::Load<Clip>("Sound/Dog"), nullptr);
  EXPECT_EQ(Resources::Load<Clip>("Sound/Dog"), nullptr);
  // A null answer is remembered too: two loads reach the loader once and log one line.
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(log.Contains("Cannot load Clip 'Sound/Dog': not found (tried wav)")) << log.Lines()[0].text;
}

TEST_F(AssetsTest, NoLoaderForTheTypeSaysSo) {
  LogCapture log;
  EXPECT_EQ(Resources::Load<Clip>("Sound/Cat"), nullptr);
  EXPECT_TRUE(log.Contains("no loader registered for Clip"));
}

TEST_F(AssetsTest, TheExtensionPicksTheLoaderThenTheOthersAreTried) {
  std::vector<std::string> asked;
  // Makes a loader that notes "kind:path" in asked and gives either a Clip named after its kind or
  // null. The kind and has arguments are copied into the inner lambda because they end when this
  // call returns.
  auto loader = [&](const char* kind, bool has) {
    return [&asked, kind, has](const std::string& path) -> std::shared_ptr<Clip> {
      asked.push_back(std::string(kind) + ":" + path);
      return has ? std::make_shared<Clip>(Clip{kind}) : nullptr;
    };
  };
  Resources::RegisterLoader<Clip>("wav", loader("wav", false));
  Resources::RegisterLoader<Clip>("ogg", loader("ogg", true));
  // The ogg loader was registered second, yet the extension sends the path straight to it, and wav
  // is not asked at all.
  EXPECT_EQ(Resources::Load<Clip>("Sound/a.ogg")->source, "ogg");
  EXPECT_EQ(asked, std::vector<std::string>{"ogg:Sound/a.ogg"});
  asked.clear();
  EXPECT_EQ(Resources::Load<Clip>("Sound/b")->source, "ogg");
  // Without an extension the loaders are asked in the order of registration until one gives an
  // asset: wav returns null, so ogg follows.
  EXPECT_EQ(asked, (std::vector<std::string>{"wav:Sound/b", "ogg:Sound/b"}));
}

TEST_F(AssetsTest, ThrowingLoaderIsAFailureNotACrash) {
  Resources::RegisterLoader<Clip>("bad", [](const std::string&) -> std::shared_ptr<Clip> {
    throw std::runtime_error("corrupt header");
  });
  LogCapture log;
  EXPECT_EQ(Resources::Load<Clip>("Sound/x"), nullptr);
  // The text of the exception has to reach the log, since the caller only gets null.
  EXPECT_TRUE(log.Contains("corrupt header"));
}

TEST_F(AssetsTest, ReleaseUnreferencedDropsOnlyWhatNobodyHolds) {
  Resources::RegisterLoader<Clip>("clip", [](const std::string& path) { return std::make_shared<Clip>(Clip{path}); });
  auto held = Resources::Load<Clip>("Sound/held");
  // The returned pointer is dropped at the end of this statement, which leaves the cache as the
  // sole owner.
  Resources::Load<Clip>("Sound/loose");
  EXPECT_EQ(Resources::cachedAssetCount(), 2u);
  EXPECT_EQ(Resources::ReleaseUnreferenced(), 1u);
  EXPECT_TRUE(Resources::IsCached<Clip>("Sound/held"));
  EXPECT_FALSE(Resources::IsCached<Clip>("Sound/loose"));
  EXPECT_EQ(Resources::Load<Clip>("Sound/held"), held);
  held.reset();
  EXPECT_EQ(Resources::ReleaseUnreferenced(), 1u);
  EXPECT_EQ(Resources::cachedAssetCount(), 0u);
}

TEST_F(AssetsTest, ReleaseUnreferencedKeepsTemplatesInUseOrRecentlyUsed) {
  // Box nests key, so building box caches both; with lone loaded separately that makes the three
  // templates counted below.
  assets.Write("Floors/key", R"({"components": [ {"type": "Probe"} ]})");
  assets.Write("Floors/box", R"({"children": [ {"template": "Floors/key"} ]})");
  assets.Write("Floors/lone", R"({})");
  GameObject* box = Resources::Instantiate("Floors/box");
  ASSERT_NE(Resources::LoadTemplate("Floors/lone"), nullptr);
  EXPECT_EQ(Resources::cachedTemplateCount(), 3u);

  // Just used: nothing goes with the default idle time.
  EXPECT_EQ(Resources::ReleaseUnreferenced(), 0u);
  Time::BeginFrame(31.0);
  // "lone" is idle and unheld; the live box holds its template, which holds "key".
  EXPECT_EQ(Resources::ReleaseUnreferenced(), 1u);
  EXPECT_EQ(Resources::cachedTemplateCount(), 2u);

  // The frame is ended before the release, so that the instance and its hold on the template are
  // gone by then.
  scene.Destroy(box);
  scene.EndFrame();
  EXPECT_EQ(Resources::ReleaseUnreferenced(), 2u);  // box, then the key it held
  EXPECT_EQ(Resources::cachedTemplateCount(), 0u);
  // Still loadable afterwards.
  EXPECT_NE(Resources::Instantiate("Floors/box"), nullptr);
}

TEST_F(AssetsTest, PrewarmedTemplatesOutliveTheRelease) {
  assets.Write("Effects/puff", R"({"components": [ {"type": "Probe"} ]})");
  assets.Write("Floors/lone", R"({})");
  EXPECT_TRUE(Resources::Prewarm("Effects/puff"));
  // Loaded without prewarming, as the control: it ages just as long as puff but has nothing to
  // keep it cached.
  ASSERT_NE(Resources::LoadTemplate("Floors/lone"), nullptr);
  Time::BeginFrame(31.0);
  // Idle and unheld alike; only the prewarmed one stays, so building it later parses nothing.
  EXPECT_EQ(Resources::ReleaseUnreferenced(), 1u);
  EXPECT_EQ(Resources::cachedTemplateCount(), 1u);
  EXPECT_NE(Resources::Instantiate("Effects/puff"), nullptr);
  LogCapture log;
  EXPECT_FALSE(Resources::Prewarm("Effects/missing"));
  EXPECT_TRUE(log.Contains("Effects/missing"));
}

TEST_F(AssetsTest, PrewarmFolderKeepsEveryTemplateOfIt) {
  assets.Write("Effects/puff", R"({})");
  assets.Write("Effects/spark", R"({"components": [ {"type": "Probe"} ]})");
  assets.Write("Effects/broken", R"({"components": )");
  assets.Write("Effects/deeper/ring", R"({})");
  LogCapture log;
  // The broken one is logged and left out; a subfolder is not walked.
  EXPECT_EQ(Resources::PrewarmFolder("Effects"), 2u);
  EXPECT_TRUE(log.Contains("Effects/broken"));
  // Past the idle time an ordinary template would go, so a count of 2 after the release shows that
  // puff and spark are both kept.
  Time::BeginFrame(31.0);
  Resources::ReleaseUnreferenced();
  EXPECT_EQ(Resources::cachedTemplateCount(), 2u);
  EXPECT_EQ(Resources::PrewarmFolder("Nowhere"), 0u);
  EXPECT_TRUE(log.Contains("Nowhere"));
}

TEST_F(AssetsTest, ReleaseForgetsFailuresSoAFixedFileLoads) {
  LogCapture log;
  EXPECT_EQ(Resources::LoadTemplate("later"), nullptr);
  assets.Write("later", R"({})");
  EXPECT_EQ(Resources::LoadTemplate("later"), nullptr);  // the failure is cached
  // The clock has not moved here: remembered failures are dropped at once, without waiting for the
  // idle time.
  Resources::ReleaseUnreferenced();
  EXPECT_NE(Resources::LoadTemplate("later"), nullptr);
}

using SceneLoaderTest = ResourcesTest;

TEST_F(SceneLoaderTest, LoadSceneBuildsTheTopLevelChildrenAsRoots) {
  assets.Write("Cubes/cat", R"({"components": [ {"type": "Probe", "count": 1, "target": "."} ]})");
  // The camera comes before UI in the list, so its target names an object that is built later. The
  // path starts at the scene's top level.
  assets.Write("scenes/game", R"({
    "name": "game",
    "children": [
      {"name": "Main Camera", "components": [ {"type": "Probe", "target": "UI/Root/Login"} ]},
      {"name": "UI", "children": [ {"name": "Root", "children": [ {"name": "Login"} ]} ]},
      {"template": "Cubes/cat", "name": "cat", "position": [2, 0, 0]}
    ]
  })");
  Resources::InstallSceneLoader();
  GameObject* keeper = GameObject::Create(scene, "keeper");
  keeper->DontDestroyOnLoad();
  GameObject::Create(scene, "old");

  // The short name is looked up as "scenes/game".
  scene.LoadScene("game");
  scene.EndFrame();
  EXPECT_EQ(scene.currentSceneName(), "game");
  std::vector<std::string> roots;
  for (GameObject* r : scene.roots()) roots.push_back(r->name());
  // Old is gone, keeper survived and stays first, and the scene's children follow in file order.
  EXPECT_EQ(roots, (std::vector<std::string>{"keeper", "Main Camera", "UI", "cat"}));

  auto* camera = scene.Find("Main Camera")->GetComponent<Probe>();
  EXPECT_EQ(camera->target.Get(), scene.Find("UI/Root/Login"));
  EXPECT_TRUE(camera->targetAtAwake);
  GameObject* cat = scene.Find("cat");
  EXPECT_EQ(cat->GetComponent<Probe>()->target.Get(), cat);  // nested templates keep their own root
}

TEST_F(SceneLoaderTest, MissingSceneIsReported) {
  Resources::InstallSceneLoader();
  LogCapture log;
  scene.LoadScene("nowhere");
  scene.EndFrame();
  EXPECT_EQ(scene.roots().size(), 0u);
  EXPECT_TRUE(log.Contains("Template 'scenes/nowhere': missing file"));
}

TEST_F(SceneLoaderTest, BuildSceneWarnsAboutTopLevelComponents) {
  assets.Write("scenes/odd", R"({"components": [ {"type": "Probe"} ], "children": [ {"name": "a"} ]})");
  LogCapture log;
  // Called directly, this needs neither the installed scene loader nor the end of a frame. The
  // ignored component costs a warning, not the scene.
  EXPECT_TRUE(Resources::BuildScene(scene, "odd"));
  ASSERT_EQ(scene.roots().size(), 1u);
  EXPECT_EQ(scene.roots()[0]->name(), "a");
  EXPECT_TRUE(log.Contains("components on the scene's top level are ignored"));
}

}  // namespace
}  // namespace engine::testing
