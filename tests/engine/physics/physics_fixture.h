// Shared fixture of the physics tests: a fresh scene, a reset world, helpers
// to make collider objects and to record trigger callbacks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace physics_test {

using namespace engine;

// Writes "<receiver>+<other>" on enter and "<receiver>-<other>" on exit.
struct TriggerRecorder : Component {
  std::vector<std::string>* log = nullptr;
  int enters = 0;
  int exits = 0;
  void OnTriggerEnter(Collider& other) override {
    ++enters;
    if (log) log->push_back(gameObject()->name() + "+" + other.gameObject()->name());
  }
  void OnTriggerExit(Collider& other) override {
    ++exits;
    if (log) log->push_back(gameObject()->name() + "-" + other.gameObject()->name());
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    world().Reset();
  }
  void TearDown() override {
    scene.Clear();
    world().Step();  // let go of contacts with the objects just destroyed
    world().Reset();
  }

  static PhysicsWorld& world() { return PhysicsWorld::Main(); }

  GameObject* Box(const std::string& name, const Vec3& position, bool trigger = true, const Vec3& size = Vec3(1)) {
    GameObject* go = GameObject::Create(scene, name);
    go->transform().SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return go;
  }
  GameObject* Ball(const std::string& name, const Vec3& position, float radius = 0.5f, bool trigger = true) {
    GameObject* go = GameObject::Create(scene, name);
    go->transform().SetPosition(position);
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetIsTrigger(trigger);
    return go;
  }
  TriggerRecorder* Record(GameObject* go) {
    auto* r = go->AddComponent<TriggerRecorder>();
    r->log = &log;
    return r;
  }
  // One frame's worth of physics: a step, then the end-of-frame destroys.
  void StepFrame() {
    world().Step();
    scene.EndFrame();
  }

  Scene scene;
  std::vector<std::string> log;
};

}  // namespace physics_test
