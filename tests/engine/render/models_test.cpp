// Model loading: the JSON format, errors that name the problem, the cache,
// and the sample models shipped in assets/models/.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/render/models.h"
#include "engine/render/textures.h"

namespace engine {
namespace {

// The asset root and the model cache are shared by the whole process, so the root is set before
// each test and the cache is emptied after it. Otherwise a model or a remembered failure from one
// test could answer a lookup in the next.
class ModelsTest : public ::testing::Test {
 protected:
  void SetUp() override { RenderAssets::SetRoot(DD_TEST_ASSETS_DIR); }
  void TearDown() override { Models::Clear(); }
};

TEST_F(ModelsTest, BoxesBecomeFlatShadedFacesScaledAroundTheOrigin) {
  // Corners have the origin subtracted before scaling: x runs from (0 - 1) * 0.5 = -0.5 to (2 - 1)
  // * 0.5 = 0.5, while y, with origin 0, runs from 0 to 1.
  auto mesh = Models::Parse(R"({"voxelSize":0.5,"origin":[1,0,1],"boxes":[{"min":[0,0,0],"max":[2,2,2],"color":3}]})",
                            "test");
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->vertices.size(), 24u);  // 6 faces x 4 corners: one normal per face
  EXPECT_EQ(mesh->triangleCount(), 12u);
  EXPECT_EQ(mesh->bounds().min, Vec3(-0.5f, 0, -0.5f));
  EXPECT_EQ(mesh->bounds().max, Vec3(0.5f, 1, 0.5f));
  for (const MeshVertex& v : mesh->vertices) {
    EXPECT_EQ(v.paletteIndex, 3.0f);
    EXPECT_FLOAT_EQ(glm::length(v.normal), 1.0f);
    // Each face's corners lie on the face its normal points out of.
    const Vec3 c = mesh->bounds().center();
    // The centre is (0, 0.5, 0), so a correct corner gives 0.5 here and an inward normal would
    // give -0.5.
    EXPECT_GT(glm::dot(v.position - c, v.normal), 0.0f);
  }
}

TEST_F(ModelsTest, FacesWindCounterClockwiseSeenFromOutsideInTheFlippedView) {
  // Leaving out voxelSize and origin is allowed; the parse must still succeed.
  auto mesh = Models::Parse(R"({"boxes":[{"min":[0,0,0],"max":[1,1,1],"color":0}]})", "winding");
  ASSERT_TRUE(mesh);
  // Three indices make one triangle. On the top face, a = (0,1,0), b = (1,1,0), c = (0,1,1) gives
  // the cross product (0,-1,0), whose dot with the upward normal is -1, so that order passes.
  for (size_t i = 0; i < mesh->indices.size(); i += 3) {
    const MeshVertex& a = mesh->vertices[mesh->indices[i]];
    const MeshVertex& b = mesh->vertices[mesh->indices[i + 1]];
    const MeshVertex& c = mesh->vertices[mesh->indices[i + 2]];
    // Left-handed world: the face normal of a front face is -(b-a)x(c-a).
    EXPECT_LT(glm::dot(glm::cross(b.position - a.position, c.position - a.position), a.normal), 0.0f) << i;
  }
}

struct BadModel {
  const char* json;
  // A fragment that must occur somewhere in the logged line, not the whole message.
  const char* problem;
};

TEST_F(ModelsTest, MalformedDocumentsLogOneLineNamingThePathAndProblem) {
  // Some cases break two rules, such as a bad voxelSize with an empty box list. As one line is
  // expected, the named problem must be reported first and end the parse. Boxes count from 0, a
  // fractional colour is rejected rather than truncated, and a max equal to its min is already an
  // error.
  const BadModel cases[] = {
      {"{not json", "not valid JSON"},
      {"[1,2]", "not an object"},
      {R"({"voxelSize":-1,"boxes":[]})", "voxelSize"},
      {R"({"voxelSize":0.1})", "\"boxes\" must be an array"},
      {R"({"boxes":[{"min":[0,0],"max":[1,1,1],"color":1}]})", "box 0: min"},
      {R"({"boxes":[{"min":[0,0,0],"max":[1,1,1],"color":1},{"min":[0,0,0],"max":[1,"x",1],"color":1}]})", "box 1: max"},
      {R"({"boxes":[{"min":[0,0,0],"max":[1,1,1],"color":-2}]})", "palette index"},
      {R"({"boxes":[{"min":[0,0,0],"max":[1,1,1],"color":1.5}]})", "palette index"},
      {R"({"boxes":[{"min":[0,0,0],"max":[0,1,1],"color":1}]})", "exceed"},
      {R"({"boxes":[]})", "no boxes"},
      {R"({"origin":[1,2],"boxes":[]})", "origin"},
  };
  for (const BadModel& c : cases) {
    // A new capture for each case keeps earlier errors out of the count.
    LogCapture capture;
    EXPECT_FALSE(Models::Parse(c.json, "Floors/broken")) << c.json;
    // Stops the test here on an empty log, since the next checks read the first line.
    ASSERT_EQ(capture.Lines().size(), 1u) << c.json;
    EXPECT_NE(capture.Lines()[0].text.find("Floors/broken"), std::string::npos) << capture.Lines()[0].text;
    EXPECT_NE(capture.Lines()[0].text.find(c.problem), std::string::npos) << capture.Lines()[0].text;
  }
}

TEST_F(ModelsTest, MissingFileReturnsNullAndLogsOnce) {
  LogCapture capture;
  EXPECT_EQ(Models::Get("Floors/does_not_exist"), nullptr);
  // The failure is remembered too: the second lookup returns null again without logging another
  // error.
  EXPECT_EQ(Models::Get("Floors/does_not_exist"), nullptr);
  EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
  EXPECT_TRUE(capture.Contains("Floors/does_not_exist"));
}

TEST_F(ModelsTest, SampleModelsLoadOnceAndAreShared) {
  for (const char* path : {"Floors/grass_01", "Floors/grass_02", "Floors/tree_01", "Floors/water_01", "Floors/stone_01",
                           "Items/coin", "Items/flower_01", "Gallery/cube_cat"}) {
    LogCapture capture;
    const Mesh* mesh = Models::Get(path);
    ASSERT_NE(mesh, nullptr) << path;
    // Comparing pointers proves that the second lookup returns the same mesh, not an equal copy.
    EXPECT_EQ(Models::Get(path), mesh) << path;
    EXPECT_GT(mesh->triangleCount(), 0u);
    EXPECT_EQ(capture.Lines().size(), 0u) << path;
    EXPECT_EQ(mesh->name(), path);
    for (const MeshVertex& v : mesh->vertices) EXPECT_LT(v.paletteIndex, 32.0f) << path;
  }
  // Floors span one cell with their top at y = 0.
  const Mesh* grass = Models::Get("Floors/grass_01");
  EXPECT_FLOAT_EQ(grass->bounds().max.x - grass->bounds().min.x, 1.0f);
  EXPECT_NEAR(grass->bounds().min.y, -0.3f, 1e-5f);
}

TEST_F(ModelsTest, BuiltinShapesNeedNoFile) {
  LogCapture capture;
  EXPECT_EQ(Models::Get("Builtin/Cube")->triangleCount(), 12u);
  EXPECT_EQ(Models::Get("Builtin/Plane")->triangleCount(), 2u);
  EXPECT_EQ(Models::Get("Builtin/Quad")->triangleCount(), 2u);
  EXPECT_EQ(capture.Lines().size(), 0u);
}

}  // namespace
}  // namespace engine
