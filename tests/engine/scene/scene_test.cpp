/*
 * Runs a real scene one frame at a time and checks what objects and components go through:
 * callback order, activation, deferred destruction, lookups, parenting, scene loading and cached
 * placement. Small components record what reaches them, either as strings sent through a file-wide
 * pointer to the fixture's list or as plain counters. The fixture's Frame() drives the phases in a
 * fixed order, starts, updates, late updates, then the end of the frame, and many expectations
 * depend on which side of a phase a change falls. Time is static state, so it is reset before each
 * test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

// Callbacks take no context argument, so recorders reach the running test's list through this
// pointer. While it is null, nothing is recorded.
std::vector<std::string>* g_calls = nullptr;

// Logs each callback as "label:callback", so one list shows the order both within a component and
// across several. With the default label, an update is logged as "r:Update".
struct Recorder : Component {
  explicit Recorder(std::string name = "r") : label(std::move(name)) {}
  std::string label;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* what) {
    if (g_calls) g_calls->push_back(label + ":" + what);
  }
};

// Destroys every object in `victims` during its update.
struct Destroyer : Component {
  // Not emptied by Update, so the same objects are asked to be destroyed again each frame. A test
  // that runs on after a victim is freed has to clear the list first.
  std::vector<GameObject*> victims;
  void Update() override {
    for (GameObject* v : victims) Destroy(v);
  }
};

struct Counter : Component {
  int updates = 0;
  void Update() override { ++updates; }
};

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::Reset();
    // Recording starts only here; the list belongs to the fixture, so each test begins with an
    // empty one.
    g_calls = &calls;
  }
  // Members are destroyed in reverse order, so calls goes before scene. Clearing the pointer first
  // keeps any callback made while the scene is torn down from writing into a dead vector.
  void TearDown() override { g_calls = nullptr; }
  // Starts run before updates, so a component added between frames gets Start and its first Update
  // in the same Frame(). EndFrame comes last because objects marked during the phases are really
  // removed there.
  void Frame() {
    Time::BeginFrame(1.0 / 60);
    scene.RunStarts();
    scene.RunUpdate();
    scene.RunLateUpdate();
    scene.EndFrame();
  }
  Scene scene;
  std::vector<std::string> calls;
};

// Hiding and showing repeats OnDisable and OnEnable, but not Awake or Start. The second Frame()
// adds no "r:Update", because the object was already marked for destruction.
TEST_F(SceneTest, CallbackOrderOverALifetime) {
  GameObject* o = GameObject::Create(scene, "o");
  o->AddComponent<Recorder>();
  Frame();
  o->SetActive(false);
  o->SetActive(true);
  scene.Destroy(o);
  Frame();
  const std::vector<std::string> expected = {"r:Awake",     "r:OnEnable", "r:Start",   "r:Update", "r:OnDisable",
                                             "r:OnEnable", "r:OnDisable", "r:OnDestroy"};
  EXPECT_EQ(calls, expected);
}

TEST_F(SceneTest, InactiveObjectWakesOnFirstActivation) {
  GameObject* o = GameObject::Create(scene, "o");
  // Deactivated before the component is added; otherwise Awake and OnEnable would run inside
  // AddComponent.
  o->SetActive(false);
  o->AddComponent<Recorder>();
  Frame();
  EXPECT_TRUE(calls.empty());
  o->SetActive(true);
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"r:Awake", "r:OnEnable", "r:Start", "r:Update"}));
}

TEST_F(SceneTest, DestroyDuringIterationIsDeferredAndIdempotent) {
  GameObject* killer = GameObject::Create(scene, "killer");
  GameObject* a = GameObject::Create(scene, "a");
  GameObject* b = GameObject::Create(scene, "b");
  // Added before the counters on a and b, so its update comes first and marks both before their
  // turn.
  auto* d = killer->AddComponent<Destroyer>();
  d->victims = {a, b, a};  // twice on purpose
  auto* ca = a->AddComponent<Counter>();
  Ref<Counter> refB(b->AddComponent<Counter>());
  Ref<GameObject> refA(a);
  // The phases are called by hand instead of through Frame(), to look at the objects between being
  // marked and being removed in EndFrame.
  scene.RunStarts();
  scene.RunUpdate();
  // Still there until the end of the frame.
  EXPECT_TRUE(refA);
  EXPECT_TRUE(refA->destroyRequested());
  EXPECT_EQ(ca->updates, 0);  // an object marked for destruction no longer updates
  scene.EndFrame();
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refB);
  // Only killer is left.
  EXPECT_EQ(scene.objectCount(), 1u);
  scene.Destroy(refA.Get());  // destroying a gone object is harmless
}

TEST_F(SceneTest, DestroyTakesChildrenAndDelayedDestroyWaits) {
  GameObject* parent = GameObject::Create(scene, "parent");
  Ref<GameObject> child(GameObject::Create(scene, "child", &parent->transform()));
  scene.Destroy(parent, 0.5f);
  // 29 frames of 1/60 s make about 0.483 s, still short of the delay.
  for (int i = 0; i < 29; ++i) Frame();
  EXPECT_TRUE(child);
  Frame();  // the 30th frame of 1/60 s reaches 0.5 s
  EXPECT_FALSE(child);
}

TEST_F(SceneTest, FindByNameAndPathAndComponentsInChildren) {
  GameObject* root = GameObject::Create(scene, "ROOT");
  GameObject* anchor = GameObject::Create(scene, "anchor", &root->transform());
  GameObject* def = GameObject::Create(scene, "default", &anchor->transform());
  def->AddComponent<Counter>();
  EXPECT_EQ(root->Find("anchor/default"), def);
  EXPECT_EQ(root->transform().Find("anchor/default"), &def->transform());
  // A scene path begins with the root's own name, while root->Find above begins with its children.
  // A bare name, as on the next line, matches at any depth.
  EXPECT_EQ(scene.Find("ROOT/anchor/default"), def);
  EXPECT_EQ(scene.Find("default"), def);
  EXPECT_EQ(root->Find("anchor/missing"), nullptr);
  anchor->SetActive(false);
  EXPECT_EQ(scene.Find("default"), nullptr);               // lookups by name see active objects only
  EXPECT_EQ(scene.FindIncludingInactive("default"), def);
  EXPECT_EQ(root->Find("anchor/default"), def);            // child paths include inactive ones
  // The object holding the Counter was never switched off itself; its inactive parent is enough to
  // hide it from this search.
  EXPECT_EQ(root->GetComponentInChildren<Counter>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Counter>(true), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<Counter>(), nullptr);
  EXPECT_NE(scene.FindObjectOfType<Counter>(true), nullptr);
  // The upward search begins at the object itself: none of its ancestors has a Counter.
  EXPECT_EQ(def->GetComponentInParent<Counter>(), def->GetComponent<Counter>());
}

TEST_F(SceneTest, SetParentKeepsOrResetsWorldPlacement) {
  GameObject* p = GameObject::Create(scene, "p");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetRotation(math::Euler(0, 90, 0));
  GameObject* c = GameObject::Create(scene, "c");
  c->transform().SetPosition({1, 2, 3});
  // True keeps the world position, so the local one is recomputed under the moved and turned
  // parent. False, used for d below, keeps the local values and lets the world position change.
  c->transform().SetParent(&p->transform(), true);
  EXPECT_NEAR(glm::distance(c->transform().position(), Vec3(1, 2, 3)), 0, 1e-4);
  GameObject* d = GameObject::Create(scene, "d");
  d->transform().SetLocalPosition({0, 0, 1});
  d->transform().SetParent(&p->transform(), false);
  // Local (0,0,1) under a parent turned to face East lies one unit East of it.
  EXPECT_NEAR(glm::distance(d->transform().position(), Vec3(11, 0, 0)), 0, 1e-4);
  EXPECT_NEAR(glm::distance(p->transform().InverseTransformPoint(Vec3(11, 0, 0)), Vec3(0, 0, 1)), 0, 1e-4);
  // No cycles.
  p->transform().SetParent(&d->transform());
  // d is already a child of p, so the request would close a loop; it is refused and p stays a
  // root.
  EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(SceneTest, SiblingOrderAndBringToFront) {
  GameObject* p = GameObject::Create(scene, "p");
  GameObject* a = GameObject::Create(scene, "a", &p->transform());
  GameObject* b = GameObject::Create(scene, "b", &p->transform());
  // a starts at index 0 and b at 1; moving a to the end shifts b down to 0.
  a->transform().SetAsLastSibling();
  EXPECT_EQ(p->children().back(), a);
  EXPECT_EQ(b->transform().GetSiblingIndex(), 0);
}

TEST_F(SceneTest, LoadSceneKeepsPersistentObjects) {
  Scene::SetSceneLoader([](Scene& s, const std::string& name) {
    GameObject::Create(s, "loaded-" + name);
    return true;
  });
  Ref<GameObject> keep(GameObject::Create(scene, "keep"));
  keep->DontDestroyOnLoad();
  Ref<GameObject> drop(GameObject::Create(scene, "drop"));
  scene.LoadScene("game");
  Frame();
  EXPECT_TRUE(keep);
  EXPECT_FALSE(drop);
  EXPECT_NE(scene.Find("loaded-game"), nullptr);
  // The loader is set through a static call and would outlive this test, so it is removed again.
  Scene::SetSceneLoader({});
}

TEST_F(SceneTest, ComponentsAddedDuringUpdateStartNextFrame) {
  struct Spawner : Component {
    bool done = false;
    void Update() override {
      // Without the flag a further Recorder would be added every frame.
      if (done) return;
      done = true;
      gameObject()->AddComponent<Recorder>("late");
    }
  };
  GameObject* o = GameObject::Create(scene, "o");
  o->AddComponent<Spawner>();
  Frame();
  // Awake and OnEnable run inside AddComponent, but this frame's starts had already run, so Start
  // and Update wait for the next frame.
  EXPECT_EQ(calls, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
  Frame();
  EXPECT_EQ(calls.back(), "late:Update");
}

TEST_F(SceneTest, RemovingAComponentAtRunTime) {
  GameObject* o = GameObject::Create(scene, "o");
  Ref<Recorder> r(o->AddComponent<Recorder>());
  Frame();
  // Lookups stop finding the component now, but the object itself lasts until the end of the next
  // Frame(), where the Ref goes empty.
  scene.Destroy(r.Get());
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);  // gone for lookups at once
  Frame();
  EXPECT_FALSE(r);
  EXPECT_EQ(calls.back(), "r:OnDestroy");
}

}  // namespace

namespace {

// Disables or re-enables other components from its own update.
struct Toggler : Component {
  // Each list is used once and then cleared, so a request isn't repeated on later frames. A
  // component in both ends up enabled, since off is handled first.
  std::vector<Component*> off, on;
  void Update() override {
    for (Component* c : off) c->SetEnabled(false);
    for (Component* c : on) c->SetEnabled(true);
    off.clear();
    on.clear();
  }
};

TEST_F(SceneTest, UpdatesRunInCreationOrderAcrossDisableAndEnable) {
  GameObject* o = GameObject::Create(scene, "o");
  auto* a = o->AddComponent<Recorder>("a");
  auto* b = o->AddComponent<Recorder>("b");
  auto* c = o->AddComponent<Recorder>("c");
  Frame();
  b->SetEnabled(false);
  a->SetEnabled(false);
  a->SetEnabled(true);  // back in its own place, not at the end
  // Drops the OnDisable and OnEnable entries made by the toggling, leaving only the next frame's
  // updates to compare.
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Update", "c:Update"}));
  b->SetEnabled(true);
  // Takes all three out and back in at once, right after b alone returned; the order must still be
  // a, b, c.
  o->SetActive(false);
  o->SetActive(true);
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a:Update", "b:Update", "c:Update"}));
  (void)c;
}

TEST_F(SceneTest, AComponentDisabledOrDestroyedDuringUpdateIsSkippedAtOnce) {
  GameObject* o = GameObject::Create(scene, "o");
  auto* toggler = o->AddComponent<Toggler>();
  auto* disabled = o->AddComponent<Counter>();
  GameObject* other = GameObject::Create(scene, "other");
  auto* destroyer = other->AddComponent<Destroyer>();
  GameObject* victim = GameObject::Create(scene, "victim");
  Ref<Counter> doomed(victim->AddComponent<Counter>());
  Frame();
  ASSERT_EQ(disabled->updates, 1);
  ASSERT_EQ(doomed->updates, 1);
  // Both changes hit components whose update would come later in the same frame, so neither count
  // may go past 1.
  toggler->off = {disabled};
  destroyer->victims = {victim};
  Frame();
  EXPECT_EQ(disabled->updates, 1);
  EXPECT_FALSE(doomed);
  // The victim was freed at the end of the last frame, so the pointer left in the list must not be
  // used again.
  destroyer->victims.clear();
  toggler->on = {disabled};
  Frame();  // enabled during the phase: from the next frame on
  Frame();
  EXPECT_EQ(disabled->updates, 2);
}

TEST_F(SceneTest, AComponentWithoutAnUpdateStillStartsAndEnables) {
  struct Quiet : Component {
    int starts = 0;
    void Start() override { ++starts; }
  };
  GameObject* o = GameObject::Create(scene, "o");
  auto* quiet = o->AddComponent<Quiet>();
  auto* counter = o->AddComponent<Counter>();
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(quiet->starts, 1);
  EXPECT_EQ(counter->updates, 3);
}

// World matrices are cached: every way a placement can change must reach the
// children's cached matrices.
TEST_F(SceneTest, CachedWorldPlacementFollowsEveryChange) {
  GameObject* root = GameObject::Create(scene, "root");
  GameObject* mid = GameObject::Create(scene, "mid", &root->transform());
  GameObject* leaf = GameObject::Create(scene, "leaf", &mid->transform());
  GameObject* other = GameObject::Create(scene, "other");
  leaf->transform().SetLocalPosition(Vec3(1, 0, 0));
  auto leafAt = [&] { return leaf->transform().position(); };
  auto near = [](const Vec3& a, const Vec3& b) { return glm::length(a - b) < 1e-4f; };
  EXPECT_TRUE(near(leafAt(), Vec3(1, 0, 0)));

  struct Case {
    const char* what;
    std::function<void()> change;
    Vec3 expected;
  };
  // The cases build on each other: each expected position assumes all changes above it. After the
  // turn, leaf's local (1,0,0) points along -z, giving (0,2,-1); the root's scale of 2 then
  // stretches that offset to -2.
  const std::vector<Case> cases = {
      {"root moves", [&] { root->transform().SetLocalPosition(Vec3(0, 2, 0)); }, Vec3(1, 2, 0)},
      {"mid turns", [&] { mid->transform().SetLocalEulerAngles(Vec3(0, 90, 0)); }, Vec3(0, 2, -1)},
      {"root scales", [&] { root->transform().SetLocalScale(Vec3(2)); }, Vec3(0, 2, -2)},
      {"mid world position", [&] { mid->transform().SetPosition(Vec3(5, 5, 5)); }, Vec3(5, 5, 3)},
      {"mid goes under another, local kept", [&] {
         // Setting mid's world position to (5,5,5) under a root at (0,2,0) with scale 2 left it a
         // local position of (2.5,1.5,2.5). That is kept here, while the root's scale no longer
         // applies, so leaf's offset shrinks back to -1.
         other->transform().SetLocalPosition(Vec3(10, 0, 0));
         mid->transform().SetParent(&other->transform(), false);
       }, Vec3(10 + 2.5f, 1.5f, 2.5f - 1)},
      {"the new parent moves", [&] { other->transform().SetLocalPosition(Vec3(0, 0, 0)); }, Vec3(2.5f, 1.5f, 1.5f)},
  };
  for (const Case& c : cases) {
    (void)leafAt();  // cache the old placement first
    c.change();
    const Vec3 got = leafAt();
    EXPECT_TRUE(near(got, c.expected)) << c.what << ": got " << got.x << ", " << got.y << ", " << got.z;
    // Column 3 of a glm matrix holds the translation, so the matrix has to agree with position()
    // too.
    EXPECT_TRUE(near(Vec3(leaf->transform().localToWorldMatrix()[3]), c.expected)) << c.what;
  }
}

}  // namespace
