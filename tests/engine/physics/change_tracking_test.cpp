// The world looks only at colliders whose transform, object or fields
// changed. Each way a change can reach a collider must still be seen in the
// very step (or query) after it; a collider nothing touched is not looked at.
#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "physics_fixture.h"

namespace physics_test {
namespace {

using ::testing::UnorderedElementsAreArray;
using Log = std::vector<std::string>;

class ChangeTrackingTest : public PhysicsTest {
 protected:
  // A field of static triggers the probe and target sit among, far apart
  // from each other, so any refresh of them would show in the count.
  void Crowd(int count) {
    for (int i = 0; i < count; ++i) Box("static", {100.0f + 3.0f * (i % 20), 0, 3.0f * (i / 20)});
  }
  // Whether a downward ray at x finds the target.
  bool RayFinds(GameObject* target, float x) {
    RaycastHit hit;
    return world().Raycast({x, 10, 0}, math::kDown, 20, hit) && hit.collider->gameObject() == target;
  }
  bool Touching(GameObject* a, GameObject* b) {
    return world().InContact(*a->GetComponent<Collider>(), *b->GetComponent<Collider>());
  }
};

TEST_F(ChangeTrackingTest, EveryKindOfChangeIsSeenByTheNextStepAndQuery) {
  struct Case {
    const char* what;
    // Starts apart (target at x=5, probe at x=0), then the change; true when
    // the pair should touch after it.
    std::function<void(GameObject* probe, GameObject* target, GameObject* holder)> change;
    bool touching;
    bool rayFindsTargetAtFive;
  };
  const std::vector<Case> cases = {
      {"the target moves onto the probe", [](GameObject*, GameObject* t, GameObject*) {
         t->transform().SetPosition({0.5f, 0, 0});
       }, true, false},
      {"the target's parent moves", [](GameObject*, GameObject* t, GameObject* h) {
         t->transform().SetParent(&h->transform());
         h->transform().SetPosition({-4.5f, 0, 0});
       }, true, false},
      {"the target moves after something else read its matrix", [](GameObject*, GameObject* t, GameObject*) {
         t->transform().SetPosition({4, 0, 0});
         (void)t->transform().localToWorldMatrix();  // as the renderer does between steps
         t->transform().SetPosition({0.5f, 0, 0});
       }, true, false},
      {"the target is reparented keeping its local place", [](GameObject*, GameObject* t, GameObject* h) {
         h->transform().SetPosition({-4.5f, 0, 0});
         t->transform().SetParent(&h->transform(), false);
       }, true, false},
      {"the target's box grows to reach the probe", [](GameObject*, GameObject* t, GameObject*) {
         t->GetComponent<BoxCollider>()->SetSize(Vec3(10, 1, 1));
       }, true, true},
      {"the probe is deactivated, then the target moves onto it", [](GameObject* p, GameObject* t, GameObject*) {
         p->SetActive(false);
         t->transform().SetPosition({0.5f, 0, 0});
       }, false, false},
      {"the target is destroyed", [](GameObject*, GameObject* t, GameObject*) { Destroy(t); }, false, false},
  };
  for (const Case& c : cases) {
    GameObject* probe = Box("probe", {0, 0, 0});
    GameObject* target = Box("target", {5, 0, 0});
    GameObject* holder = GameObject::Create(scene, "holder");
    Crowd(100);
    StepFrame();
    StepFrame();
    ASSERT_FALSE(Touching(probe, target)) << c.what;

    c.change(probe, target, holder);
    // The query first, in the same frame as the change, then the step.
    EXPECT_EQ(RayFinds(target, 5), c.rayFindsTargetAtFive) << c.what;
    world().Step();
    EXPECT_EQ(Touching(probe, target), c.touching)
        << c.what;
    scene.EndFrame();
    scene.Clear();
    StepFrame();
  }
}

TEST_F(ChangeTrackingTest, ObjectChangesReachTheStepEvenWhenAQueryCameFirst) {
  GameObject* probe = Box("probe", {0, 0, 0});
  GameObject* target = Box("target", {0.5f, 0, 0});
  Record(probe);
  Crowd(50);
  world().SetLayerCollision(Layers::kDefault, Layers::kEnemyBullet, false);
  StepFrame();
  ASSERT_THAT(log, UnorderedElementsAreArray(Log{"probe+target"}));
  log.clear();

  // A layer the matrix keeps apart, with a moved transform and a query in between.
  target->SetLayer(Layers::kEnemyBullet);
  target->transform().SetPosition({0.4f, 0, 0});
  EXPECT_TRUE(RayFinds(target, 0.9f));
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"probe-target"}));
  log.clear();

  target->SetLayerRecursively(Layers::kDefault);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"probe+target"}));
  log.clear();

  // Re-enabled after a disable: it joins again in the next step.
  target->GetComponent<Collider>()->SetEnabled(false);
  StepFrame();
  target->GetComponent<Collider>()->SetEnabled(true);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"probe-target", "probe+target"}));
  log.clear();

  // A destroy request ends the contact in the step before the object goes.
  Destroy(target->GetComponent<Collider>());
  world().Step();
  EXPECT_EQ(world().contactCount(), 0u);
  scene.EndFrame();
}

TEST_F(ChangeTrackingTest, OnlyWhatChangedIsLookedAt) {
  GameObject* mover = Box("mover", {0, 0, 0});
  GameObject* parent = GameObject::Create(scene, "parent");
  GameObject* child = Box("child", {0, 0, 10});
  child->transform().SetParent(&parent->transform());
  Crowd(500);
  StepFrame();
  StepFrame();

  uint64_t before = world().shapeChecks();
  StepFrame();
  EXPECT_EQ(world().shapeChecks() - before, 0u) << "nothing moved";

  before = world().shapeChecks();
  mover->transform().SetPosition({1, 0, 0});
  StepFrame();
  EXPECT_EQ(world().shapeChecks() - before, 1u) << "one collider moved";

  before = world().shapeChecks();
  parent->transform().SetPosition({0, 0, 1});
  mover->GetComponent<BoxCollider>()->SetSize(Vec3(2));
  StepFrame();
  EXPECT_EQ(world().shapeChecks() - before, 2u) << "a parent moved and a box grew";
  EXPECT_TRUE(RayFinds(mover, 1.9f));
}

TEST_F(ChangeTrackingTest, AnEditThroughASetterIsSeenByTheVeryNextStep) {
  struct Case {
    const char* what;
    // The target sits at x=1.5 beside the probe at 0 (both 1-unit triggers),
    // apart; each edit brings them together unless said otherwise.
    std::function<void(GameObject* target)> edit;
    bool touching;
  };
  const std::vector<Case> cases = {
      {"its box grows", [](GameObject* t) { t->GetComponent<BoxCollider>()->SetSize(Vec3(2.5f, 1, 1)); }, true},
      {"its center moves", [](GameObject* t) { t->GetComponent<BoxCollider>()->SetCenter({-1, 0, 0}); }, true},
      {"it stops being a trigger, the probe still is one",
       [](GameObject* t) {
         t->GetComponent<BoxCollider>()->SetIsTrigger(false);
         t->GetComponent<BoxCollider>()->SetSize(Vec3(2.5f, 1, 1));
       },
       true},
      {"it grows, then shrinks back before the step",
       [](GameObject* t) {
         t->GetComponent<BoxCollider>()->SetSize(Vec3(2.5f, 1, 1));
         t->GetComponent<BoxCollider>()->SetSize(Vec3(1));
       },
       false},
      {"it grows while disabled, then comes back",
       [](GameObject* t) {
         t->GetComponent<BoxCollider>()->SetEnabled(false);
         t->GetComponent<BoxCollider>()->SetSize(Vec3(2.5f, 1, 1));
         t->GetComponent<BoxCollider>()->SetEnabled(true);
       },
       true},
  };
  for (const Case& c : cases) {
    GameObject* probe = Box("probe", {0, 0, 0});
    GameObject* target = Box("target", {1.5f, 0, 0});
    Crowd(100);
    StepFrame();
    StepFrame();
    ASSERT_FALSE(Touching(probe, target)) << c.what;
    c.edit(target);
    world().Step();
    EXPECT_EQ(Touching(probe, target), c.touching)
        << c.what;
    scene.EndFrame();
    scene.Clear();
    StepFrame();
  }

  // Two solids never touch: the probe giving up its trigger ends the contact.
  GameObject* probe = Box("probe", {0, 0, 0});
  Box("target", {0.5f, 0, 0}, false);
  Record(probe);
  StepFrame();
  ASSERT_THAT(log, UnorderedElementsAreArray(Log{"probe+target"}));
  log.clear();
  probe->GetComponent<Collider>()->SetIsTrigger(false);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"probe-target"}));
  log.clear();
  probe->GetComponent<Collider>()->SetIsTrigger(true);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"probe+target"}));

  // A sphere's radius, edited from inside a contact callback, is taken by the next step.
  struct GrowOnEnter : Component {
    void OnTriggerEnter(Collider&) override { gameObject()->GetComponent<SphereCollider>()->SetRadius(3); }
  };
  GameObject* ball = Ball("ball", {0, 0, 10});
  Box("near", {0, 0, 10.5f});
  GameObject* far = Box("far", {0, 0, 12.5f});
  ball->AddComponent<GrowOnEnter>();
  StepFrame();
  EXPECT_FALSE(world().InContact(*ball->GetComponent<Collider>(), *far->GetComponent<Collider>()));
  StepFrame();
  EXPECT_TRUE(world().InContact(*ball->GetComponent<Collider>(), *far->GetComponent<Collider>()));
}

TEST_F(ChangeTrackingTest, ABodyArrivingGivesItsCollidersTheRightFlags) {
  // A body with detection off takes its colliders, on its object and below,
  // out of contacts; one body's colliders never touch each other; a
  // collider elsewhere keeps its contacts.
  GameObject* probe = Box("probe", {0, 0, 0});
  GameObject* holder = GameObject::Create(scene, "holder");
  GameObject* middle = GameObject::Create(scene, "middle", &holder->transform());
  GameObject* child = Box("child", {0.5f, 0, 0});
  child->transform().SetParent(&middle->transform());
  GameObject* sibling = Box("sibling", {0.5f, 0, 0.3f});
  sibling->transform().SetParent(&holder->transform());
  GameObject* outsider = Box("outsider", {-0.5f, 0, 0});
  Record(probe);
  Crowd(100);
  StepFrame();
  ASSERT_THAT(log, UnorderedElementsAreArray(Log{"probe+child", "probe+sibling", "probe+outsider"}));
  EXPECT_TRUE(world().InContact(*child->GetComponent<Collider>(), *sibling->GetComponent<Collider>()));
  log.clear();

  auto* body = holder->AddComponent<Rigidbody>();
  body->isKinematic = true;
  StepFrame();
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(world().InContact(*child->GetComponent<Collider>(), *sibling->GetComponent<Collider>()))
      << "parts of one body";
  EXPECT_TRUE(world().InContact(*probe->GetComponent<Collider>(), *child->GetComponent<Collider>()));

  body->detectCollisions = false;
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"probe-child", "probe-sibling"}));
  log.clear();

  // The body goes: its colliders take part again, and touch each other again.
  Destroy(body);
  StepFrame();
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"probe+child", "probe+sibling"}));
  EXPECT_TRUE(world().InContact(*child->GetComponent<Collider>(), *sibling->GetComponent<Collider>()));
  log.clear();

  // A body that comes and goes before the step leaves no trace.
  holder->AddComponent<Rigidbody>()->detectCollisions = false;
  Destroy(holder->GetComponent<Rigidbody>());
  scene.EndFrame();
  StepFrame();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(world().InContact(*probe->GetComponent<Collider>(), *outsider->GetComponent<Collider>()));
}

}  // namespace
}  // namespace physics_test
