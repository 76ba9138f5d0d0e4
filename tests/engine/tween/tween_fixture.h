// Shared fixture of the tween tests: a scene, a seeded random source and the
// main tween service reset around every test; frames at a fixed 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"

namespace engine {

inline constexpr float kFrame = 1.0f / 60.0f;

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Random::SetGlobal(&random_);
    Tweens().Reset();
    Tweens().SetCapacity(64, 16);
  }
  void TearDown() override {
    Tweens().Reset();
    Random::SetGlobal(nullptr);
  }

  static TweenService& Tweens() { return TweenService::Main(); }

  // Ticks n frames, the scaled and unscaled time both `dt`.
  static void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) Tweens().Tick(dt, dt);
  }

  GameObject* Make(const char* name = "thing", const Vec3& position = Vec3(0)) {
    GameObject* o = GameObject::Create(scene_, name);
    o->transform().SetPosition(position);
    return o;
  }

  Scene scene_;
  Random random_{20240611};
};

#define EXPECT_VEC3_NEAR(a, b, tolerance)          \
  do {                                             \
    const ::engine::Vec3 va = (a), vb = (b);       \
    EXPECT_NEAR(va.x, vb.x, tolerance) << #a;      \
    EXPECT_NEAR(va.y, vb.y, tolerance) << #a;      \
    EXPECT_NEAR(va.z, vb.z, tolerance) << #a;      \
  } while (0)

}  // namespace engine
