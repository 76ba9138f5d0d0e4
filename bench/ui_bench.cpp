// UI frame costs: building the draw list and hit testing a view-sized tree
// (a grid of buttons with labels inside a scroll view, plus a HUD).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;

// Adds a child with a RectTransform under the parent and returns the rect, so callers can go on to
// set anchors or add components through gameObject().
RectTransform* Element(Scene& scene, const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
  GameObject* o = GameObject::Create(scene, name, &parent->transform());
  auto* rt = o->AddComponent<RectTransform>();
  rt->anchoredPosition = position;
  rt->sizeDelta = size;
  return rt;
}

// Builds the whole tree in its constructor, so the benchmarks time only the UiSystem calls. Those
// calls take no scene, which is why the scene is made active first.
struct UiScene {
  explicit UiScene(int items) {
    Scene::SetActive(&scene);
    UiSystem::Main().SetScreenSize(1080, 1920);
    GameObject* root = GameObject::Create(scene, "UI");
    root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>();
    RectTransform* strip = Element(scene, "Strip", root, {0, 0}, {1000, 600});
    strip->gameObject()->AddComponent<UiImage>();
    // With the vertical anchors at 0 and 1 below, a height of 0 means as tall as the strip, 600.
    // The width is 220 per item: 4,400 for 20 items.
    RectTransform* content = Element(scene, "Content", strip->gameObject(), {0, 0}, {items * 220.0f, 0});
    content->anchorMin = {0, 0};
    content->anchorMax = {0, 1};
    content->pivot = {0, 0.5f};
    strip->gameObject()->AddComponent<ScrollView>()->content = content;
    for (int i = 0; i < items; ++i) {
      // Items are 200 wide on a 220 step, centred as a group around 0. With 20 items the first
      // sits at -2090 and the last at 2090.
      RectTransform* item = Element(scene, "Item" + std::to_string(i), content->gameObject(),
                                    {-items * 110.0f + 110 + i * 220.0f, 0}, {200, 500});
      item->gameObject()->AddComponent<UiImage>();
      item->gameObject()->AddComponent<Button>();
      auto* label = Element(scene, "Label", item->gameObject(), {0, -200}, {180, 60})->gameObject()->AddComponent<Text>();
      // Mixes Latin and Chinese characters, so the labels need glyphs from both scripts.
      label->text = "Cube " + std::to_string(i) + " 立方";
      label->fontSize = 32;
      label->alignment = TextAlignment::MiddleCenter;
    }
    auto* score = Element(scene, "Score", root, {0, 850}, {600, 120})->gameObject()->AddComponent<Text>();
    score->text = "12345";
    score->fontSize = 96;
  }
  Scene scene;
};

void BM_BuildDrawList(benchmark::State& state) {
  UiScene ui(static_cast<int>(state.range(0)));
  // Kept outside the loop, so storage the list has grown can carry over from one build to the
  // next.
  UiDrawList list;
  for (auto _ : state) {
    UiSystem::Main().BuildDrawList(list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.counters["vertices"] = static_cast<double>(list.vertices.size());
  state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_BuildDrawList)->Arg(20)->Arg(100);

void BM_HitTest(benchmark::State& state) {
  UiScene ui(static_cast<int>(state.range(0)));
  // The point is halfway up the 1920-high screen and left of its centre.
  for (auto _ : state) benchmark::DoNotOptimize(UiSystem::Main().HitTest({300, 960}));
}
BENCHMARK(BM_HitTest)->Arg(20)->Arg(100);

}  // namespace
