// Shared pieces of the resources tests: a temporary assets folder, test
// components registered under their template names, and a fixture with a
// fresh scene and empty caches.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/resources/component_registry.h"
#include "engine/resources/resources.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine::testing {

// A fresh folder per test, removed afterwards.
class TempAssets {
 public:
  TempAssets() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dd-resources-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempAssets() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes <folder>/<name>.json, creating subfolders.
  void Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path_ / (name + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  std::filesystem::path path_;
};

// Records the values it sees in Awake, so tests can tell fields were set first.
struct Probe : Component {
  int count = 0;
  float speed = 1.0f;
  std::string label;
  Ref<GameObject> target;
  Ref<Probe> partner;

  bool awoken = false;
  int countAtAwake = -1;
  std::string labelAtAwake;
  bool targetAtAwake = false;
  bool partnerAtAwake = false;
  Vec3 positionAtAwake{-999, -999, -999};
  int enables = 0;

  void Awake() override {
    awoken = true;
    countAtAwake = count;
    labelAtAwake = label;
    targetAtAwake = static_cast<bool>(target);
    partnerAtAwake = static_cast<bool>(partner);
    positionAtAwake = transform().position();
  }
  void OnEnable() override { ++enables; }
};

// A second type, so lookups by component type have something to miss.
struct Spinner : Component {
  float rate = 0.0f;
  Color tint;
};

inline void RegisterTestComponents() {
  ComponentRegistry::Main()
      .Register<Probe>("Probe")
      .Field("count", &Probe::count)
      .Field("speed", &Probe::speed)
      .Field("label", &Probe::label)
      .Field("target", &Probe::target)
      .Field("partner", &Probe::partner);
  ComponentRegistry::Main().Register<Spinner>("Spinner").Field("rate", &Spinner::rate).Field("tint", &Spinner::tint);
}

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    RegisterTestComponents();
    Resources::Clear();
    Resources::RemoveLoaders();
    Resources::SetRoot(assets.Path().string());
    Scene::SetActive(&scene);
  }
  void TearDown() override {
    scene.Clear();
    Resources::Clear();
    Resources::RemoveLoaders();
  }

  TempAssets assets;
  Scene scene;
};

}  // namespace engine::testing
