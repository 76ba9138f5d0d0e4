// A collider's world shape follows every change above it, whichever way the
// change reaches it: the world skips colliders whose transforms report no
// change, so a change that fails to report would leave a stale shape.
#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace physics_test {
namespace {

TEST_F(PhysicsTest, ColliderShapeFollowsEveryChangeAboveIt) {
  GameObject* root = GameObject::Create(scene, "root");
  GameObject* mid = GameObject::Create(scene, "mid", &root->transform());
  GameObject* box = Box("box", {0, 0, 0}, false);
  box->transform().SetParent(&mid->transform());
  StepFrame();

  // Each case moves the box at least two units from where the last one left it.
  struct Case {
    const char* what;
    std::function<void()> change;
    Vec3 expected;
  };
  const std::vector<Case> cases = {
      {"the root moves", [&] { root->transform().SetLocalPosition({3, 0, 0}); }, {3, 0, 0}},
      {"the middle is set to where it was, a step, then the root moves",
       [&] {
         mid->transform().SetLocalPosition({0, 0, 0});
         StepFrame();
         root->transform().SetLocalPosition({6, 0, 0});
       },
       {6, 0, 0}},
      {"the middle moves, then the root before anything reads the middle",
       [&] {
         mid->transform().SetLocalPosition({0, 0, 3});
         root->transform().SetLocalPosition({0, 0, 0});
       },
       {0, 0, 3}},
      {"the root turns half a turn", [&] { root->transform().SetLocalEulerAngles({0, 180, 0}); }, {0, 0, -3}},
      {"the box goes under the root, its local place kept",
       [&] { box->transform().SetParent(&root->transform(), false); },
       {0, 0, 0}},
      {"the root rises", [&] { root->transform().SetLocalPosition({0, 2, 0}); }, {0, 2, 0}},
      {"the box's own size grows", [&] { box->GetComponent<BoxCollider>()->SetSize(Vec3(1, 5, 1)); }, {0, 4, 0}},
  };
  for (const Case& c : cases) {
    c.change();
    StepFrame();
    // The top face: a unit box, or the grown one whose top is at 4.5.
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({c.expected.x, 10, c.expected.z}, math::kDown, 20, hit)) << c.what;
    EXPECT_EQ(hit.collider->gameObject(), box) << c.what;
    EXPECT_NEAR(hit.point.y, c.expected.y + 0.5f, 1e-4f) << c.what;
    EXPECT_NEAR(hit.point.x, c.expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(hit.point.z, c.expected.z, 1e-4f) << c.what;
  }
}

}  // namespace
}  // namespace physics_test
