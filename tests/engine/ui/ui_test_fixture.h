// A small UI scene for the UI tests: one portrait canvas at scale 1 and helpers
// that build elements and feed pointer events through engine::Input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/input/input.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_system.h"

namespace engine::testing {

class UiTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override {
    Scene::SetActive(&scene);
    Input::Reset();
    ui().Reset();
    ui().SetScreenSize(1080, 1920);
    root = GameObject::Create(scene, "UI");
    canvas = root->AddComponent<Canvas>();
    root->AddComponent<RectTransform>();
  }
  void TearDown() override {
    scene.Clear();
    ui().Reset();
    Input::Reset();
  }

  static UiSystem& ui() { return UiSystem::Main(); }

  // An element pinned at a point of its parent (default: centre), its pivot at its centre.
  RectTransform* Element(const std::string& name, GameObject* parent, Vec2 position, Vec2 size,
                         Vec2 anchor = {0.5f, 0.5f}) {
    GameObject* o = GameObject::Create(scene, name, &parent->transform());
    auto* rt = o->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
  }
  UiImage* Panel(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
    return Element(name, parent, position, size)->gameObject()->AddComponent<UiImage>();
  }
  Button* MakeButton(const std::string& name, GameObject* parent, Vec2 position = {0, 0}, Vec2 size = {200, 100}) {
    GameObject* o = Panel(name, parent, position, size)->gameObject();
    return o->AddComponent<Button>();
  }

  // One frame with one pointer event.
  void Pointer(PointerEvent::Type type, Vec2 position) {
    Input::BeginFrame();
    Input::ReportPointer(type, position);
    ui().ProcessInput(kFrame);
  }
  void Press(Vec2 p) { Pointer(PointerEvent::Type::Press, p); }
  void Move(Vec2 p) { Pointer(PointerEvent::Type::Move, p); }
  void Release(Vec2 p) { Pointer(PointerEvent::Type::Release, p); }
  void Click(Vec2 p) {
    Press(p);
    Release(p);
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      Input::BeginFrame();
      ui().ProcessInput(kFrame);
    }
  }

  // Canvas centre in window pixels at scale 1.
  static constexpr Vec2 kCenter{540, 960};

  Scene scene;
  GameObject* root = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace engine::testing
