// Shared set-up of the render tests: a scene, the assets folder, and a
// renderer on the null backend (or none) that is shut down afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/models.h"
#include "engine/render/renderer.h"
#include "engine/render/textures.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine::testing {

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RenderAssets::SetRoot(DD_TEST_ASSETS_DIR);
    Time::Reset();
    Scene::SetActive(&scene);
    Renderer::Main().InitNull(160, 90);
  }
  void TearDown() override {
    scene.Clear();
    Renderer::Main().Shutdown();
    Renderer::Main().settings() = RenderSettings();
    Models::Clear();
    Materials::Clear();
    Textures::Clear();
  }

  // A camera at `position` looking at `target`.
  Camera* MakeCamera(const Vec3& position, const Vec3& target, const std::string& name = "Camera") {
    GameObject* object = GameObject::Create(scene, name);
    object->transform().SetPosition(position);
    object->transform().LookAt(target);
    return object->AddComponent<Camera>();
  }
  MeshRenderer* MakeRenderer(const std::string& model, const Vec3& position, const std::string& name = "Thing") {
    GameObject* object = GameObject::Create(scene, name);
    object->transform().SetPosition(position);
    MeshRenderer* renderer = object->AddComponent<MeshRenderer>();
    renderer->model = model;
    return renderer;
  }

  Scene scene;
};

}  // namespace engine::testing
