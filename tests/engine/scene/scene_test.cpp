#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

using namespace engine;

namespace {

std::vector<std::string>* g_calls = nullptr;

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
    g_calls = &calls;
  }
  void TearDown() override { g_calls = nullptr; }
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
  auto* d = killer->AddComponent<Destroyer>();
  d->victims = {a, b, a};  // twice on purpose
  auto* ca = a->AddComponent<Counter>();
  Ref<Counter> refB(b->AddComponent<Counter>());
  Ref<GameObject> refA(a);
  scene.RunStarts();
  scene.RunUpdate();
  // Still there until the end of the frame.
  EXPECT_TRUE(refA);
  EXPECT_TRUE(refA->destroyRequested());
  EXPECT_EQ(ca->updates, 0);  // an object marked for destruction no longer updates
  scene.EndFrame();
  EXPECT_FALSE(refA);
  EXPECT_FALSE(refB);
  EXPECT_EQ(scene.objectCount(), 1u);
  scene.Destroy(refA.Get());  // destroying a gone object is harmless
}

TEST_F(SceneTest, DestroyTakesChildrenAndDelayedDestroyWaits) {
  GameObject* parent = GameObject::Create(scene, "parent");
  Ref<GameObject> child(GameObject::Create(scene, "child", &parent->transform()));
  scene.Destroy(parent, 0.5f);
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
  EXPECT_EQ(scene.Find("ROOT/anchor/default"), def);
  EXPECT_EQ(scene.Find("default"), def);
  EXPECT_EQ(root->Find("anchor/missing"), nullptr);
  anchor->SetActive(false);
  EXPECT_EQ(scene.Find("default"), nullptr);               // lookups by name see active objects only
  EXPECT_EQ(scene.FindIncludingInactive("default"), def);
  EXPECT_EQ(root->Find("anchor/default"), def);            // child paths include inactive ones
  EXPECT_EQ(root->GetComponentInChildren<Counter>(), nullptr);
  EXPECT_NE(root->GetComponentInChildren<Counter>(true), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<Counter>(), nullptr);
  EXPECT_NE(scene.FindObjectOfType<Counter>(true), nullptr);
  EXPECT_EQ(def->GetComponentInParent<Counter>(), def->GetComponent<Counter>());
}

TEST_F(SceneTest, SetParentKeepsOrResetsWorldPlacement) {
  GameObject* p = GameObject::Create(scene, "p");
  p->transform().SetPosition({10, 0, 0});
  p->transform().SetRotation(math::Euler(0, 90, 0));
  GameObject* c = GameObject::Create(scene, "c");
  c->transform().SetPosition({1, 2, 3});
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
  EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(SceneTest, SiblingOrderAndBringToFront) {
  GameObject* p = GameObject::Create(scene, "p");
  GameObject* a = GameObject::Create(scene, "a", &p->transform());
  GameObject* b = GameObject::Create(scene, "b", &p->transform());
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
  Scene::SetSceneLoader({});
}

TEST_F(SceneTest, ComponentsAddedDuringUpdateStartNextFrame) {
  struct Spawner : Component {
    bool done = false;
    void Update() override {
      if (done) return;
      done = true;
      gameObject()->AddComponent<Recorder>("late");
    }
  };
  GameObject* o = GameObject::Create(scene, "o");
  o->AddComponent<Spawner>();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"late:Awake", "late:OnEnable"}));
  Frame();
  EXPECT_EQ(calls.back(), "late:Update");
}

TEST_F(SceneTest, RemovingAComponentAtRunTime) {
  GameObject* o = GameObject::Create(scene, "o");
  Ref<Recorder> r(o->AddComponent<Recorder>());
  Frame();
  scene.Destroy(r.Get());
  EXPECT_EQ(o->GetComponent<Recorder>(), nullptr);  // gone for lookups at once
  Frame();
  EXPECT_FALSE(r);
  EXPECT_EQ(calls.back(), "r:OnDestroy");
}

}  // namespace
