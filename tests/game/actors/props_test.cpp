// The props the map places: kinds set at creation, the nail board's looks,
// the key's trigger, and the template names they are registered under.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_registration.h"
#include "engine/resources/component_registry.h"
#include "engine/scene/scene.h"
#include "game/actors/actor_registration.h"
#include "game/actors/booster.h"
#include "game/actors/key.h"
#include "game/actors/lotus_leaf.h"
#include "game/actors/nail_board.h"
#include "game/actors/shooter_flower.h"

namespace {

using namespace engine;
using namespace dapple;

// The fixture makes its own scene active before each test and clears it afterwards, so objects
// made by one test are gone before the next one starts.
class PropsTest : public ::testing::Test {
 protected:
  void SetUp() override { Scene::SetActive(&scene); }
  void TearDown() override { scene.Clear(); }
  Scene scene;
};

// Each component is built as a bare temporary, with no game object and no Init, so the kind read
// back can only come from construction. The numeric values are pinned as well: renumbering the
// enum fails here even when every prop still carries the right name.
TEST_F(PropsTest, EachPropSetsItsKindAtCreation) {
  struct Row {
    ActorType kind;
    int value;
    ActorType made;
  };
  for (const Row& row : {Row{ActorType::NailBoard, 11, NailBoard().actorType}, Row{ActorType::Key, 12, Key().actorType},
                         Row{ActorType::Booster, 13, Booster().actorType},
                         Row{ActorType::LotusLeaf, 16, LotusLeaf().actorType},
                         Row{ActorType::ShooterFlower, 6, ShooterFlower().actorType}}) {
    EXPECT_EQ(row.made, row.kind) << ToString(row.kind);
    EXPECT_EQ(static_cast<int>(row.kind), row.value) << ToString(row.kind);
  }
  EXPECT_EQ(Actor().actorType, ActorType::None);
  EXPECT_EQ(LotusLeaf().maxSpawn, 3);
}

// The three looks are separate child objects, and activeSelf reads the flag of each one. Switching
// has to turn one on and also turn the others off.
TEST_F(PropsTest, NailBoardShowsExactlyOneLook) {
  GameObject* o = GameObject::Create(scene, "nail_board");
  auto* board = o->AddComponent<NailBoard>();
  GameObject* looks[3];
  const char* names[3] = {"upright", "uprightTall", "crushed"};
  for (int i = 0; i < 3; ++i) looks[i] = GameObject::Create(scene, names[i], &o->transform());
  board->upright = looks[0];
  board->uprightTall = looks[1];
  board->crushed = looks[2];
  board->SetCrushed(true);
  EXPECT_FALSE(looks[0]->activeSelf());
  EXPECT_FALSE(looks[1]->activeSelf());
  EXPECT_TRUE(looks[2]->activeSelf());
  EXPECT_TRUE(board->isCrushed());
  board->SetCrushed(false);
  // Undoing the crush brings back the plain upright look. The tall one stays off in both states
  // here.
  EXPECT_TRUE(looks[0]->activeSelf());
  EXPECT_FALSE(looks[1]->activeSelf());
  EXPECT_FALSE(looks[2]->activeSelf());
  EXPECT_FALSE(board->isCrushed());
  // A board whose template lacks a look still switches the others.
  board->crushed = nullptr;
  // The board was upright just before, so seeing that look go off proves that a null look is
  // skipped without ending the switch early.
  board->SetCrushed(true);
  EXPECT_FALSE(looks[0]->activeSelf());
}

TEST_F(PropsTest, KeyInitSwitchesItsTriggerBackOn) {
  GameObject* o = GameObject::Create(scene, "key");
  auto* trigger = o->AddComponent<BoxCollider>();
  trigger->SetIsTrigger(true);
  auto* key = o->AddComponent<Key>();
  // Disabled only after the Key has been added, so that Init alone can be what turns it back on.
  trigger->SetEnabled(false);
  key->Init();
  EXPECT_TRUE(trigger->enabled());
}

TEST_F(PropsTest, PropsAreRegisteredForTemplates) {
  RegisterActorComponents();
  for (const char* name : {"Actor", "NailBoard", "Key", "LotusLeaf", "ShooterFlower", "Booster"}) {
    const auto* info = ComponentRegistry::Main().Find(name);
    // This must be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(info, nullptr) << name;
    EXPECT_EQ(info->fields.count("actorType"), 1u) << name;
  }
  // Used without a null check: the loop above has already stopped the test if this name, or
  // LotusLeaf, is not registered.
  const auto* board = ComponentRegistry::Main().Find("NailBoard");
  for (const char* field : {"upright", "uprightTall", "crushed"}) EXPECT_EQ(board->fields.count(field), 1u) << field;
  const auto* leaf = ComponentRegistry::Main().Find("LotusLeaf");
  for (const char* field : {"frogInterval", "frogTime", "active", "maxSpawn"}) EXPECT_EQ(leaf->fields.count(field), 1u);
}

}  // namespace
