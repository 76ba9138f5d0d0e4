// Utils: rounding, remainders, random directions, vector copies, layers,
// components, resource instances, sequences and the on-screen test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/resources/component_registry.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene.h"
#include "engine/tween/tween_service.h"
#include "game/presentation/utils.h"

namespace {

using namespace engine;
using namespace dapple;

// Exercises small helpers for numbers, vectors, random directions, scene objects, templates,
// tweens and the camera view. Each test gets an empty scene and a random source with a fixed seed,
// installed as the global one, so the statistical checks give the same result on each run. There
// is no frame loop here: tweens move only when a test ticks the service itself.
class UtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    Scene::SetActive(&scene);
    Random::SetGlobal(&random);
    TweenService::Main().Reset();
  }
  void TearDown() override {
    scene.Clear();
    TweenService::Main().Reset();
    Random::SetGlobal(nullptr);
  }
  Scene scene;
  Random random{77};
};

// The cell takes x and z and ignores y. Halves go to the even neighbour: 2.5 gives 2 but 3.5 gives
// 4, and -2.5 gives -2. Rounding halves away from zero would give 3 for 2.5, so a position exactly
// between two cells would land elsewhere.
TEST_F(UtilsTest, RoundToIntRoundsHalvesToEven) {
  struct Row {
    Vec3 v;
    IntVec2 cell;
  };
  for (const Row& row : {Row{{0.5f, 7, -1.5f}, {0, -2}}, Row{{2.49f, 0, 2.51f}, {2, 3}}, Row{{2.5f, 0, 3.5f}, {2, 4}},
                         Row{{-0.5f, 3, -2.5f}, {0, -2}}, Row{{-3.6f, 0, 11.0f}, {-4, 11}}}) {
    EXPECT_EQ(Utils::RoundToInt(row.v), row.cell) << row.v.x << ", " << row.v.z;
  }
}

TEST_F(UtilsTest, PositiveMod) {
  struct Row {
    int v, m, r;
  };
  // The % operator in C++ keeps the sign of the left side, so -13 % 12 is -1 where 11 is wanted.
  // The row with -5 and 5 guards the other edge: the result must be 0 and not 5.
  for (const Row& row : {Row{-1, 5, 4}, Row{10, 5, 0}, Row{-5, 5, 0}, Row{-13, 12, 11}, Row{7, 12, 7}}) {
    EXPECT_EQ(Utils::PositiveMod(row.v, row.m), row.r) << row.v << " mod " << row.m;
  }
}

TEST_F(UtilsTest, CopiesWithOneComponentReplaced) {
  EXPECT_EQ(Utils::withX(Vec2(1, 2), 9), Vec2(9, 2));
  EXPECT_EQ(Utils::withY(Vec2(1, 2), 9), Vec2(1, 9));
  EXPECT_EQ(Utils::withX(Vec3(1, 2, 3), 9), Vec3(9, 2, 3));
  EXPECT_EQ(Utils::withY(Vec3(1, 2, 3), 9), Vec3(1, 9, 3));
  EXPECT_EQ(Utils::withZ(Vec3(1, 2, 3), 9), Vec3(1, 2, 9));
}

TEST_F(UtilsTest, RandomSignsAndFacingsCoverTheirValuesEvenly) {
  int plus = 0, plusInt = 0;
  std::map<std::tuple<int, int, int>, int> facings;
  // With 8000 draws the standard deviation of a share near 0.5 is about 0.006, so the margin of
  // 0.03 is wide for an even source yet still catches a clear bias.
  const int draws = 8000;
  for (int i = 0; i < draws; ++i) {
    const float s = Utils::RandomSign();
    ASSERT_TRUE(s == 1.0f || s == -1.0f);
    plus += s > 0;
    const int si = Utils::RandomSignInt();
    ASSERT_TRUE(si == 1 || si == -1);
    plusInt += si > 0;
    const Vec3 f = Utils::RandomFacing();
    // The casts cut towards zero, so a component of 0.9999 would become 0 and fail the check that
    // |x| + |z| is 1. The facings must be exact axis directions.
    facings[{static_cast<int>(f.x), static_cast<int>(f.y), static_cast<int>(f.z)}]++;
  }
  EXPECT_NEAR(plus / static_cast<double>(draws), 0.5, 0.03);
  EXPECT_NEAR(plusInt / static_cast<double>(draws), 0.5, 0.03);
  ASSERT_EQ(facings.size(), 4u);
  for (const auto& [dir, count] : facings) {
    EXPECT_EQ(std::get<1>(dir), 0);
    EXPECT_EQ(std::abs(std::get<0>(dir)) + std::abs(std::get<2>(dir)), 1);
    EXPECT_NEAR(count / static_cast<double>(draws), 0.25, 0.03);
  }
}

TEST_F(UtilsTest, RandomPlanarDirectionsAreHorizontalUnitsWithinTheirRange) {
  for (int i = 0; i < 500; ++i) {
    const Vec3 any = Utils::RandomPlanarDir();
    EXPECT_EQ(any.y, 0.0f);
    EXPECT_NEAR(glm::length(any), 1.0f, 1e-5f);

    const Vec3 fan = Utils::RandomPlanarDir(30.0f, 60.0f);  // 0 degrees is +x, 90 is +z
    const float angle = std::atan2(fan.z, fan.x) * math::kRad2Deg;
    EXPECT_GE(angle, 30.0f - 1e-3f);
    EXPECT_LE(angle, 60.0f + 1e-3f);
    EXPECT_NEAR(glm::length(fan), 1.0f, 1e-5f);

    // The base direction has length 2 to show that the result is a unit vector all the same. A dot
    // product of at least cos 20 degrees, about 0.94, bounds the turn on both sides at once.
    const Vec3 turned = Utils::RandomPlanarDir(Vec3(0, 0, 2), -20.0f, 20.0f);
    EXPECT_NEAR(glm::length(turned), 1.0f, 1e-5f);
    EXPECT_GE(glm::dot(turned, Vec3(0, 0, 1)), std::cos(20.0f * math::kDeg2Rad) - 1e-4f);
  }
  // The two forms turn in opposite senses. Here a positive angle goes from forward to the right,
  // while in the form without a base direction a growing angle goes from +x to +z. A range from 90
  // to 90 leaves a single possible result.
  const Vec3 quarter = Utils::RandomPlanarDir(math::kForward, 90.0f, 90.0f);
  EXPECT_NEAR(glm::length(quarter - math::kRight), 0.0f, 1e-5f) << "a positive turn takes forward to the right";
}

TEST_F(UtilsTest, SetYKeepsTheOtherWorldCoordinates) {
  GameObject* parent = GameObject::Create(scene, "parent");
  parent->transform().SetPosition(Vec3(1, 2, 3));
  GameObject* child = GameObject::Create(scene, "child", &parent->transform());
  child->transform().SetLocalPosition(Vec3(1, 1, 1));
  // The child stands at (2, 3, 4) in the world. Only its world height may change, so its local y
  // has to become -4.5 under the parent's 2.
  Utils::SetY(child->transform(), -2.5f);
  EXPECT_EQ(child->transform().position(), Vec3(2, -2.5f, 4));
}

TEST_F(UtilsTest, SetLayersRecursivelyReachesEveryDescendant) {
  GameObject* root = GameObject::Create(scene, "root");
  GameObject* a = GameObject::Create(scene, "a", &root->transform());
  GameObject* b = GameObject::Create(scene, "b", &a->transform());
  // The deepest object is switched off to show that the walk does not skip inactive ones.
  b->SetActive(false);
  Utils::SetLayersRecursively(root->transform(), "PlayerBullet");
  for (GameObject* o : {root, a, b}) EXPECT_EQ(o->layer(), Layers::kPlayerBullet) << o->name();
  LogCapture log;
  // An unknown layer name is logged and leaves the layers as they were.
  Utils::SetLayersRecursively(root->transform(), "NoSuchLayer");
  EXPECT_TRUE(log.Contains("NoSuchLayer"));
  EXPECT_EQ(b->layer(), Layers::kPlayerBullet);
}

// An empty component, used where a test needs only a type to look for.
struct Marker : Component {};

TEST_F(UtilsTest, EnsureCompAddsOnlyWhenMissing) {
  GameObject* o = GameObject::Create(scene, "o");
  Marker* first = Utils::EnsureComp<Marker>(o);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Utils::EnsureComp<Marker>(o), first);
  EXPECT_EQ(o->components().size(), 1u);
}

TEST_F(UtilsTest, MakeResObjInstancesATemplateAsTheAskedType) {
  // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and afterwards the string
  // holds the real folder name.
  std::string folder = (std::filesystem::temp_directory_path() / "dd-utils-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  ComponentRegistry::Main().Register<Marker>("UtilsMarker");
  // The stream is a temporary, closed at the end of the statement, so the template is complete on
  // disk before it is loaded.
  std::ofstream(folder + "/thing.json") << R"({"name": "thing", "components": [{"type": "UtilsMarker"}]})";
  std::ofstream(folder + "/plain.json") << R"({"name": "plain"})";
  const std::string oldRoot = Resources::Root();
  // Loaded resources are dropped along with each change of root, here and at the end, so templates
  // from one folder do not carry over to the other.
  Resources::Clear();
  Resources::SetRoot(folder);

  GameObject* thing = Utils::MakeResObj<GameObject>("thing");
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->name(), "thing");
  Marker* marker = Utils::MakeResObj<Marker>("thing", Vec3(1, 2, 3), math::Euler(0, 90, 0));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->transform().position(), Vec3(1, 2, 3));
  LogCapture log;
  // Two failures are told apart: this template exists but has no Marker, which is logged by type
  // name, while "missing" has no file at all. Both give null.
  EXPECT_EQ(Utils::MakeResObj<Marker>("plain"), nullptr);
  EXPECT_TRUE(log.Contains("carries no Marker"));
  EXPECT_EQ(Utils::MakeResObj<GameObject>("missing"), nullptr);

  Resources::Clear();
  Resources::SetRoot(oldRoot);
  std::filesystem::remove_all(folder);
}

TEST_F(UtilsTest, MakeAppendsTweensInOrder) {
  GameObject* o = GameObject::Create(scene, "o");
  TweenService& tweens = TweenService::Main();
  SequenceHandle seq = Utils::Make(tweens.CreateSequence(), {tweens.MoveX(o->transform(), 1, 0.5f),
                                                             tweens.MoveX(o->transform(), 0, 0.25f)});
  // Played one after the other, the tweens take 0.5 + 0.25 = 0.75 s; side by side they would take
  // 0.5 s. Each tick below ends exactly where a tween ends, so x is 1 and then 0.
  EXPECT_FLOAT_EQ(seq.Duration(), 0.75f);
  tweens.Tick(0.5f, 0.5f);
  EXPECT_NEAR(o->transform().position().x, 1.0f, 1e-4f);
  tweens.Tick(0.25f, 0.25f);
  EXPECT_NEAR(o->transform().position().x, 0.0f, 1e-4f);
}

TEST_F(UtilsTest, InsideTheScreenIsStrictlyInsideTheMainCameraView) {
  // This has to come before the camera is created, since it checks the answer when there is none.
  EXPECT_FALSE(Utils::IsInsideScreen(Vec3(0, 0, 0))) << "no camera, nothing is on screen";
  GameObject* eye = GameObject::Create(scene, "camera");
  eye->transform().SetPosition(Vec3(0, 0, -10));
  auto* camera = eye->AddComponent<Camera>();
  camera->orthographic = true;
  camera->orthographicSize = 4.0f;
  // An orthographic size of 4 is half the height of the view, and half the width is that times the
  // aspect. Reading the aspect from the camera keeps the test independent of the window's shape.
  const float halfWidth = 4.0f * camera->aspect();
  EXPECT_TRUE(Utils::IsInsideScreen(Vec3(0, 0, 0)));
  EXPECT_TRUE(Utils::IsInsideScreen(Vec3(halfWidth * 0.99f, 3.9f, 5)));
  EXPECT_FALSE(Utils::IsInsideScreen(Vec3(0, 4.0f, 0))) << "the top edge is not inside";
  EXPECT_FALSE(Utils::IsInsideScreen(Vec3(-halfWidth, 0, 0))) << "nor the left edge";
  EXPECT_FALSE(Utils::IsInsideScreen(Vec3(0, -6.0f, 0)));
}

}  // namespace
