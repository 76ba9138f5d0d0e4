// Trigger contacts: enter/exit on both sides, layers, disabling, destroying
// and moving during callbacks, and the grid against a brute-force check.
#include <algorithm>
#include <set>
#include <utility>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "physics_fixture.h"

#include <gmock/gmock.h>

namespace physics_test {
namespace {

using Log = std::vector<std::string>;
using ::testing::UnorderedElementsAreArray;

// The cube carries two recorders and the coin one, so a single contact writes three lines:
// "cube+coin" twice and "coin+cube" once. The order of the two sides is left open, hence the
// unordered match.
TEST_F(PhysicsTest, EnterReachesEveryComponentOfBothSidesOnceThenExitWhenApart) {
  GameObject* cube = Box("cube", {0, 0, 0});
  GameObject* coin = Box("coin", {5, 0, 0});
  Record(cube);
  TriggerRecorder* second = Record(cube);  // every component hears it, not only the first
  Record(coin);

  StepFrame();
  EXPECT_TRUE(log.empty());

  coin->transform().SetPosition({0.5f, 0, 0});
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"cube+coin", "cube+coin", "coin+cube"}));
  // Contacts are counted per pair of colliders, not per listener: three callbacks ran, yet the
  // count is 1.
  EXPECT_EQ(world().contactCount(), 1u);

  log.clear();
  for (int i = 0; i < 5; ++i) StepFrame();  // still overlapping: no repeats
  // Unit boxes 0.6 apart on x and 0.1 on y still share 0.4 by 0.9, so the pair has to be
  // recognised as one already in contact after its shape changed.
  coin->transform().SetPosition({0.6f, 0.1f, 0});
  StepFrame();  // moved but still overlapping: no repeat either
  EXPECT_TRUE(log.empty());

  coin->transform().SetPosition({3, 0, 0});
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"cube-coin", "cube-coin", "coin-cube"}));
  EXPECT_EQ(second->enters, 1);
  EXPECT_EQ(second->exits, 1);
  EXPECT_EQ(world().contactCount(), 0u);
}

// One row of the pair table. Object a sits at the origin and bPosition is where b goes; with half
// extents and radii of 0.5, the numbers in a row can be checked by hand.
struct PairCase {
  const char* name;
  bool aIsSphere, aTrigger;
  bool bIsSphere, bTrigger;
  Vec3 bPosition;
  bool touch;
};

class PairKinds : public PhysicsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(PairKinds, ContactWhenExpected) {
  const PairCase& c = GetParam();
  auto make = [&](const char* name, bool sphere, bool trigger, const Vec3& at) {
    return sphere ? Ball(name, at, 0.5f, trigger) : Box(name, at, trigger);
  };
  GameObject* a = make("a", c.aIsSphere, c.aTrigger, {0, 0, 0});
  GameObject* b = make("b", c.bIsSphere, c.bTrigger, c.bPosition);
  Record(a);
  Record(b);
  StepFrame();
  // Both objects have recorders, so a non-empty log means at least one side was told. InContact
  // then asks the world about the same pair directly, which ties the stored state to the
  // callbacks.
  EXPECT_EQ(!log.empty(), c.touch) << c.name;
  EXPECT_EQ(world().InContact(*a->GetComponent<Collider>(), *b->GetComponent<Collider>()), c.touch);
}

// The near misses carry the weight here. Past the corner, the sphere's centre is 0.4 from the box
// on each axis, a distance of about 0.69, more than the radius 0.5; on one axis alone 0.4 is
// within it. Spheres exactly 1.0 apart and boxes with a shared face have zero depth, and that
// counts as no contact.
INSTANTIATE_TEST_SUITE_P(
    Physics, PairKinds,
    ::testing::Values(
        PairCase{"static trigger vs static trigger", false, true, false, true, {0.5f, 0, 0}, true},
        PairCase{"trigger vs solid", false, true, false, false, {0.5f, 0, 0}, true},
        PairCase{"solid vs solid never reports", false, false, false, false, {0.5f, 0, 0}, false},
        PairCase{"tiles face to face do not touch", false, true, false, true, {1, 0, 0}, false},
        PairCase{"box vs sphere overlapping", false, true, true, true, {0.9f, 0, 0}, true},
        PairCase{"box vs sphere past the corner", false, true, true, true, {0.9f, 0.9f, 0.9f}, false},
        PairCase{"sphere vs sphere", true, true, true, false, {0.9f, 0, 0}, true},
        PairCase{"sphere vs sphere apart", true, true, true, true, {1.0f, 0, 0}, false}),
    [](const auto& param) {
      // GoogleTest accepts letters, digits and underscores in a parameterised test's name and
      // needs the names to be unique, so two rows must still differ once spaces are replaced. The
      // cast matters because std::isalnum is undefined for a negative char.
      std::string n = param.param.name;
      std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
      return n;
    });

TEST_F(PhysicsTest, RotatedBoxUsesItsOrientedShapeNotItsBounds) {
  // A box turned 45 degrees: its bounds reach 0.707 out, its corner only in the diagonal.
  GameObject* turned = Box("turned", {0, 0, 0});
  turned->transform().SetEulerAngles({0, 45, 0});
  // The probe spans 0.52 to 0.72 on x and z, inside the turned box's bounds at 0.707. Along the
  // diagonal its nearest corner is 0.52 * 1.414 = 0.735 from the centre, beyond the face at 0.5,
  // so a test on bounds alone would report a false contact.
  GameObject* probe = Box("probe", {0.62f, 0, 0.62f}, true, Vec3(0.2f));
  Record(turned);
  StepFrame();
  EXPECT_TRUE(log.empty()) << "the bounds overlap but the boxes do not";

  // Now the probe starts at x = 0.7 and the turned box's edge reaches 0.707 on that axis, a real
  // overlap of about 0.007.
  probe->transform().SetPosition({0.8f, 0, 0});
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"turned+probe"}));
}

TEST_F(PhysicsTest, CubeRolledAQuarterTurnDoesNotTouchItsNeighbours) {
  // Rotations leave round-off; whole-unit neighbours must still not touch.
  GameObject* cube = Box("cube", {0, 0, 0});
  Record(cube);
  for (int x = -1; x <= 1; ++x) {
    for (int z = -1; z <= 1; ++z) {
      // The condition leaves out the cube's own cell, which gives eight neighbours sharing a face
      // or an edge with it.
      if (x || z) Box("tile", {float(x), 0, float(z)});
    }
  }
  Box("below", {0, -1, 0});
  // Each of these turns maps a unit cube onto itself, so any contact could come only from rounding
  // in the rotation. The log is not cleared between turns, so the one check at the end covers all
  // five.
  for (const Vec3 euler : {Vec3(90, 0, 0), Vec3(0, 0, 90), Vec3(0, 90, 0), Vec3(90, 90, 0), Vec3(-90, 0, 270)}) {
    cube->transform().SetEulerAngles(euler);
    StepFrame();
  }
  EXPECT_TRUE(log.empty());
}

// The bullet overlaps the shooter on one side and the enemy on the other by half a unit, while
// those two are exactly 1.0 apart and merely share a face. Only the bullet is recorded, so the log
// shows just its own pairs.
TEST_F(PhysicsTest, LayerMatrixBlocksAPairAndReallowingFindsTheStaticOverlap) {
  GameObject* bullet = Box("bullet", {0, 0, 0});
  GameObject* shooter = Box("shooter", {0.5f, 0, 0});
  bullet->SetLayer(Layers::kPlayerBullet);
  shooter->SetLayer(Layers::kPlayerBullet);
  GameObject* enemy = Box("enemy", {-0.5f, 0, 0});
  enemy->SetLayer(Layers::kEnemyBullet);
  Record(bullet);
  // Set before the first step, so the bullet and shooter never begin a contact and no exit for
  // them can turn up later.
  world().SetLayerCollision(Layers::kPlayerBullet, Layers::kPlayerBullet, false);
  EXPECT_TRUE(world().GetIgnoreLayerCollision(Layers::kPlayerBullet, Layers::kPlayerBullet));
  EXPECT_FALSE(world().GetIgnoreLayerCollision(Layers::kPlayerBullet, Layers::kEnemyBullet));

  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"bullet+enemy"}));

  // Turning a pair off ends its contact; both sides are told.
  log.clear();
  // The layers are given in the opposite order to the query below, which shows that one call
  // covers both directions.
  world().IgnoreLayerCollision(Layers::kEnemyBullet, Layers::kPlayerBullet);
  EXPECT_TRUE(world().GetIgnoreLayerCollision(Layers::kPlayerBullet, Layers::kEnemyBullet)) << "symmetric";
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"bullet-enemy"}));

  // Nothing moved, yet re-allowing the pair must find the overlap again.
  log.clear();
  // A world that retests only colliders that moved would miss this pair, so a change to the matrix
  // has to bring resting colliders back into the search.
  world().SetLayerCollision(Layers::kPlayerBullet, Layers::kPlayerBullet, true);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"bullet+shooter"}));

  // Moving an object to another layer is noticed too.
  log.clear();
  // The pair of these two layers was turned off above, so the shooter's new layer ends its contact
  // with the bullet although neither has moved.
  shooter->SetLayer(Layers::kEnemyBullet);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"bullet-shooter"}));
}

TEST_F(PhysicsTest, LayerOutOfRangeWarnsAndChangesNothing) {
  LogCapture capture;
  // Both indexes are out of range, yet one call gives one warning. The queries afterwards show
  // that the bad pair reads as not ignored and that layer 0 was not altered by a wrapped or
  // clamped index.
  world().SetLayerCollision(-1, 40, false);
  EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
  EXPECT_FALSE(world().GetIgnoreLayerCollision(-1, 40));
  EXPECT_FALSE(world().GetIgnoreLayerCollision(0, 0));
}

TEST_F(PhysicsTest, DisabledColliderHasNoContactAndReenablingStartsOne) {
  GameObject* cube = Box("cube", {0, 0, 0});
  GameObject* tile = Box("tile", {0.5f, 0, 0});
  tile->GetComponent<Collider>()->SetEnabled(false);
  Record(cube);
  Record(tile);
  StepFrame();
  EXPECT_TRUE(log.empty());
  // A disabled collider drops out of the world's count altogether, so only the cube's remains.
  EXPECT_EQ(world().colliderCount(), 1u);

  tile->GetComponent<Collider>()->SetEnabled(true);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"tile+cube", "cube+tile"}));
}

TEST_F(PhysicsTest, DisablingOrHidingDuringAContactEndsItOnBothSides) {
  GameObject* cube = Box("cube", {0, 0, 0});
  GameObject* tile = Box("tile", {0.5f, 0, 0});
  Record(cube);
  Record(tile);
  StepFrame();
  log.clear();

  tile->GetComponent<Collider>()->SetEnabled(false);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"cube-tile", "tile-cube"}));

  tile->GetComponent<Collider>()->SetEnabled(true);
  StepFrame();
  log.clear();
  // Hiding the whole object must end the contact as disabling the collider did. Two lines are
  // expected, so the hidden cube's own recorder hears the exit as well.
  cube->SetActive(false);
  StepFrame();
  EXPECT_EQ(log.size(), 2u);
  EXPECT_EQ(world().contactCount(), 0u);
}

// Destroys its own object when something enters.
struct SelfDestroyer : Component {
  int enters = 0;
  void OnTriggerEnter(Collider&) override {
    ++enters;
    // Destroy only marks the object here; it goes at scene.EndFrame(). That is why a recorder
    // placed after this component still gets its call.
    Destroy(gameObject());
  }
};

TEST_F(PhysicsTest, DestroyedDuringItsOwnCallbackIsSafe) {
  GameObject* cube = Box("cube", {0, 0, 0});
  GameObject* coin = Box("coin", {0.5f, 0, 0});
  auto* destroyer = coin->AddComponent<SelfDestroyer>();
  TriggerRecorder* coinRecorder = Record(coin);  // after the destroyer: still called this step
  TriggerRecorder* cubeRecorder = Record(cube);

  // The world is stepped directly so that the test decides when scene.EndFrame() runs and can look
  // at the time between the destroy and the removal.
  world().Step();
  EXPECT_EQ(destroyer->enters, 1);
  EXPECT_EQ(coinRecorder->enters, 1);
  EXPECT_EQ(cubeRecorder->enters, 1) << "the other side still hears the contact";

  world().Step();  // a second fixed step in the same frame: the coin is going
  EXPECT_EQ(cubeRecorder->exits, 1);
  EXPECT_EQ(coinRecorder->exits, 0) << "an object being destroyed hears no goodbyes";

  // This removes the coin, so coinRecorder must not be read from here on; the remaining checks use
  // the cube's recorder and the world.
  scene.EndFrame();
  world().Step();
  EXPECT_EQ(world().contactCount(), 0u);
  EXPECT_EQ(cubeRecorder->enters, 1);
}

// Destroys the other object and flushes the frame at once, so objects the
// world still holds events for vanish in the middle of delivery.
struct Annihilator : Component {
  Scene* scene = nullptr;
  void OnTriggerEnter(Collider& other) override {
    Destroy(other.gameObject());
    // Ending the frame inside the callback frees the other object at once, so the Collider
    // reference passed in is dead when this returns and must not be touched again.
    scene->EndFrame();
  }
};

TEST_F(PhysicsTest, OtherSideFreedInTheMiddleOfDeliveryIsNeverCalled) {
  GameObject* cube = Box("cube", {0, 0, 0});
  cube->AddComponent<Annihilator>()->scene = &scene;
  // It sits after the Annihilator on the same object, so for each contact its turn comes when the
  // other collider has gone. The world has to skip the call, which is why its enter count stays 0.
  TriggerRecorder* cubeRecorder = Record(cube);  // its argument is gone by its turn
  GameObject* a = Box("a", {0.5f, 0, 0});
  GameObject* b = Box("b", {-0.5f, 0, 0});
  Record(a);
  Record(b);

  world().Step();
  EXPECT_EQ(cubeRecorder->enters, 0);
  // A victim may hear the contact only if its turn came before the cube's; never after.
  for (const std::string& line : log) EXPECT_TRUE(line == "a+cube" || line == "b+cube") << line;
  // A further step has to drop the contacts whose colliders were freed, without calling anyone
  // about them.
  world().Step();
  EXPECT_EQ(world().contactCount(), 0u);
}

// Drops a new trigger right where it is when something enters.
struct Spawner : Component {
  Scene* scene = nullptr;
  int spawned = 0;
  void OnTriggerEnter(Collider&) override {
    // The spawned box lies on the cube and raises another enter on the next step. Without this
    // guard that enter would spawn one more, and so on with every step.
    if (spawned++) return;
    GameObject* go = GameObject::Create(*scene, "spawned");
    go->transform().SetPosition(transform().position());
    go->AddComponent<BoxCollider>()->SetIsTrigger(true);
  }
};

// The log is kept across both steps, so the second check proves two things: the new box is
// reported one step late, and the contact with the tile is not reported again.
TEST_F(PhysicsTest, ColliderAddedInACallbackJoinsOnTheNextStep) {
  GameObject* cube = Box("cube", {0, 0, 0});
  cube->AddComponent<Spawner>()->scene = &scene;
  Box("tile", {0.5f, 0, 0});
  Record(cube);
  world().Step();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"cube+tile"}));
  world().Step();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"cube+tile", "cube+spawned"}));
}

// Moves its own object away when something enters.
struct Jumper : Component {
  void OnTriggerEnter(Collider&) override { transform().SetPosition({10, 0, 0}); }
};

// The recorder comes after the Jumper, so it hears "cube+tile" when the cube is already at x = 10.
// Moving away does not cancel an enter already being delivered; the next step finds the pair apart
// and sends the exit.
TEST_F(PhysicsTest, MovedInACallbackLeavesOnTheNextStep) {
  GameObject* cube = Box("cube", {0, 0, 0});
  cube->AddComponent<Jumper>();
  Record(cube);
  Box("tile", {0.5f, 0, 0});
  world().Step();
  world().Step();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"cube+tile", "cube-tile"}));
}

TEST_F(PhysicsTest, ColliderMovedThroughItsTransformOrItsParentGetsContacts) {
  GameObject* tile = Box("tile", {20, 0, 40});
  Record(tile);
  GameObject* holder = GameObject::Create(scene, "holder");
  GameObject* cube = Box("cube", {0, 0, 0});
  cube->transform().SetParent(&holder->transform());
  StepFrame();
  EXPECT_TRUE(log.empty());

  cube->transform().SetPosition({20, 0.5f, 40});  // many cells away in one go
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"tile+cube"}));

  // The cube keeps its local place, so its world z goes from 40 to 35, well clear of the tile. Its
  // own transform was not written to; the change arrives through the parent.
  holder->transform().SetPosition({0, 0, -5});  // the parent carries it away
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"tile+cube", "tile-cube"}));

  // Scaling the parent grows the child's box back into the tile.
  log.clear();
  // Three edits before one step. The cube ends at z = 35 and the parent's scale of 12 makes its
  // half length 6, so it reaches 41 and overlaps the tile, which starts at 39.5.
  holder->transform().SetPosition({20, 0, 35});
  cube->transform().SetLocalPosition({0, 0, 0});
  holder->transform().SetLocalScale({1, 1, 12});
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"tile+cube"}));

  // Editing the collider's own size is noticed too.
  log.clear();
  // The size is scaled by the parent too: 0.1 * 12 = 1.2, so the box now ends at z = 35.6, short
  // of the tile.
  cube->GetComponent<BoxCollider>()->SetSize({1, 1, 0.1f});
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"tile-cube"}));
}

TEST_F(PhysicsTest, IsTriggerTurnedOnMakesAStaticPairTouch) {
  Box("a", {0, 0, 0}, false);
  GameObject* b = Box("b", {0.5f, 0, 0}, false);
  Record(b);
  StepFrame();
  EXPECT_TRUE(log.empty());
  // Nothing moves and no collider is added, so the flag itself has to make the world look at the
  // pair again. One trigger is enough; the other box stays solid.
  b->GetComponent<Collider>()->SetIsTrigger(true);
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"b+a"}));
}

TEST_F(PhysicsTest, DetectCollisionsOffTakesNoContacts) {
  GameObject* coin = Box("coin", {0, 0, 0});
  auto* body = coin->AddComponent<Rigidbody>();
  body->isKinematic = true;
  body->detectCollisions = false;
  Record(coin);
  Box("cube", {0.5f, 0, 0});
  StepFrame();
  EXPECT_TRUE(log.empty());

  // The flag is assigned on the body with no call to the world and no movement, so each step has
  // to notice its present value. Turning it off later ends the contact with an ordinary exit.
  body->detectCollisions = true;
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"coin+cube"}));

  body->detectCollisions = false;
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"coin+cube", "coin-cube"}));
}

// Three overlapping triggers: a box and a sphere on one object, and a child's box under the same
// body. The first two are ruled out by sharing an object, the child by sharing the body.
TEST_F(PhysicsTest, PartsOfOneObjectOrOneBodyDoNotTouchEachOther) {
  GameObject* cube = Box("cube", {0, 0, 0});
  cube->AddComponent<SphereCollider>()->SetIsTrigger(true);
  cube->AddComponent<Rigidbody>()->isKinematic = true;
  GameObject* part = Box("part", {0.2f, 0, 0});
  part->transform().SetParent(&cube->transform());
  Record(cube);
  Record(part);
  StepFrame();
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, ContactsOfAChildColliderAlsoReachItsBodysObject) {
  // The cube has a body and a recorder but no collider, so whatever it hears must have come from
  // the shell below it.
  GameObject* cube = GameObject::Create(scene, "cube");
  cube->AddComponent<Rigidbody>()->isKinematic = true;
  Record(cube);
  GameObject* shell = Box("shell", {0, 0, 0});
  shell->transform().SetParent(&cube->transform());
  Box("tile", {0.5f, 0, 0});
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"cube+tile"})) << "the shell has no recorder; its body's object does";
}

TEST_F(PhysicsTest, ReparentingUnderABodyPicksUpItsDetectCollisions) {
  GameObject* carrier = GameObject::Create(scene, "carrier");
  auto* body = carrier->AddComponent<Rigidbody>();
  body->isKinematic = true;
  body->detectCollisions = false;
  GameObject* coin = Box("coin", {0, 0, 0});
  Record(coin);
  Box("cube", {0.5f, 0, 0});
  StepFrame();
  ASSERT_EQ(log.size(), 1u);
  // The coin stays in place and still overlaps the cube. What changes is the body it belongs to,
  // so the world must look that up again after a change of parent, and then ends the contact.
  coin->transform().SetParent(&carrier->transform());  // no rigid body was added or removed
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"coin+cube", "coin-cube"}));
}

TEST_F(PhysicsTest, DeepHierarchyFollowsItsRoot) {
  GameObject* root = GameObject::Create(scene, "root");
  Transform* parent = &root->transform();
  // Each pass hangs a new object under the last, so the tip ends up nine links below the root. All
  // offsets are zero, so the root's move to z = 29.5 puts the tip half a unit into the target.
  for (int i = 0; i < 8; ++i) parent = &GameObject::Create(scene, "level", parent)->transform();
  GameObject* tip = Box("tip", {0, 0, 0});
  tip->transform().SetParent(parent);
  Record(tip);
  Box("target", {0, 0, 30});
  StepFrame();
  EXPECT_TRUE(log.empty());
  root->transform().SetPosition({0, 0, 29.5f});
  StepFrame();
  EXPECT_THAT(log, UnorderedElementsAreArray(Log{"tip+target"}));
}

TEST_F(PhysicsTest, StepFromInsideACallbackIsRefused) {
  struct Reenter : Component {
    // A nested step would run while the outer one is still delivering its contacts. The world
    // refuses it with a logged message, and the outer step returns normally.
    void OnTriggerEnter(Collider&) override { PhysicsWorld::Main().Step(); }
  };
  GameObject* cube = Box("cube", {0, 0, 0});
  cube->AddComponent<Reenter>();
  Box("tile", {0.5f, 0, 0});
  LogCapture capture;
  world().Step();
  EXPECT_TRUE(capture.Contains("inside a contact callback"));
}

// Many movers wandering over a field of tiles: the world's contacts must be
// exactly the overlapping trigger pairs, and every enter matched by an exit.
TEST_F(PhysicsTest, GridAgreesWithBruteForceWhileThingsMove) {
  // A fixed seed repeats the same run, so the step and pair printed by a failure can be found
  // again.
  Random random(1234);
  std::vector<Collider*> all;
  for (int x = 0; x < 10; ++x) {
    for (int z = 0; z < 30; ++z) {
      // Tiles whose x + z divides by 3 are solid, the rest triggers, so the field holds both kinds
      // for the movers to meet.
      GameObject* tile = Box("tile", {float(x), 0, float(z)}, (x + z) % 3 != 0);
      all.push_back(tile->GetComponent<Collider>());
    }
  }
  struct Mover {
    GameObject* go;
    Vec3 velocity;
  };
  std::vector<Mover> movers;
  for (int i = 0; i < 30; ++i) {
    const Vec3 at(random.Range(0.0f, 10.0f), random.Range(-0.5f, 1.5f), random.Range(0.0f, 30.0f));
    // Kind and trigger flag go round in fours: trigger box, trigger ball, solid box, solid ball.
    GameObject* go = i % 2 ? Ball("mover", at, random.Range(0.2f, 1.5f), i % 4 == 1)
                           : Box("mover", at, i % 4 == 0, Vec3(random.Range(0.2f, 3.0f)));
    go->transform().SetEulerAngles({random.Range(0.0f, 90.0f), random.Range(0.0f, 90.0f), 0});
    if (i % 5 == 0) go->SetLayer(Layers::kEnemyBullet);
    all.push_back(go->GetComponent<Collider>());
    movers.push_back({go, Vec3(random.Range(-0.3f, 0.3f), random.Range(-0.05f, 0.05f), random.Range(-0.5f, 0.5f))});
  }
  // The six movers on kEnemyBullet stop touching anything on kDefault but can still touch one
  // another, so the comparison also covers the layer filter.
  world().SetLayerCollision(Layers::kEnemyBullet, Layers::kDefault, false);

  for (int step = 0; step < 200; ++step) {
    for (Mover& m : movers) {
      Vec3 p = m.go->transform().position() + m.velocity;
      // The mover still takes the step that crosses the limit and turns back on the next: from x =
      // 11.9 at 0.3 it goes to 12.2, then to 11.9. Height has no limit, so some movers drift off
      // the tiles and their contacts have to end.
      if (p.x < -2 || p.x > 12) m.velocity.x = -m.velocity.x;
      if (p.z < -2 || p.z > 32) m.velocity.z = -m.velocity.z;
      m.go->transform().SetPosition(p);
    }
    StepFrame();
    std::vector<WorldShape> shapes;
    // Taken after the step and before the next move, so the brute-force check sees the places the
    // world has just used. Computing them once per collider matters, as the 330 colliders make
    // 54,285 pairs a step.
    for (Collider* c : all) shapes.push_back(c->ComputeWorldShape());
    size_t expected = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        Collider& a = *all[i];
        Collider& b = *all[j];
        const bool touchable = (a.isTrigger() || b.isTrigger()) &&
                               world().LayersCollide(a.gameObject()->layer(), b.gameObject()->layer());
        const bool overlap = touchable && collision::Overlap(shapes[i], shapes[j]);
        // ASSERT stops at the first wrong pair, before one fault can fill the output with
        // thousands of lines.
        ASSERT_EQ(world().InContact(a, b), overlap) << "step " << step << " pair " << i << "," << j;
        expected += overlap;
      }
    }
    // The pairs may all agree while the world still holds a stale or doubled contact; comparing
    // the totals catches that.
    ASSERT_EQ(world().contactCount(), expected);
  }
}

}  // namespace
}  // namespace physics_test
