// The props' own behaviour: the key's turn, the nail board's two-frame
// flicker, the chest lid, the flower, the kinds set at creation and the
// template names of the new prop components.
#include <gtest/gtest.h>

#include "engine/resources/component_registry.h"
#include "game/actors/chest.h"
#include "game/actors/flower.h"
#include "game/actors/key.h"
#include "game/actors/nail_board.h"
#include "game/actors/tree.h"
#include "game/actors/trunk.h"
#include "game/map/map_fixture.h"

namespace {

using namespace engine;
using namespace dapple;

// Builds props by hand on bare objects, without templates, and steps frames to watch how they
// turn, flicker, open or vanish. Timed behaviour is checked by the frame at which something
// changes or by the angle reached after a given time. The nail board tests share a helper that
// wires up three look objects and a recorder that notes each change of the visible one. A board's
// flicker runs as a routine and starts when the board becomes active, so the order in which it is
// assembled matters.
class PropsBehaviourTest : public map_test::MapFixture {
 protected:
  static constexpr double kTick = 1.0 / 60.0;

  void TearDown() override {
    // Stops routines such as the flicker before the base fixture takes down the objects they act
    // on.
    RoutineScheduler::Main().StopAll();
    MapFixture::TearDown();
  }
  void TickFor(double seconds) {
    // Rounds to the nearest frame, because a quotient such as 14.9999 would otherwise be cut to 14
    // and lose a frame.
    const int frames = static_cast<int>(seconds / kTick + 0.5);
    for (int i = 0; i < frames; ++i) Frame(kTick);
  }

  struct Board {
    NailBoard* board;
    GameObject* looks[3];  // upright, uprightTall, crushed
  };
  Board MakeBoard() {
    GameObject* o = GameObject::Create(scene, "nail_board");
    Board b{};
    const char* names[3] = {"upright", "uprightTall", "crushed"};
    for (int i = 0; i < 3; ++i) b.looks[i] = GameObject::Create(scene, names[i], &o->transform());
    b.looks[1]->SetActive(false);
    b.looks[2]->SetActive(false);
    // Looks first, so the flicker starts with them in place.
    o->SetActive(false);
    b.board = o->AddComponent<NailBoard>();
    b.board->upright = b.looks[0];
    b.board->uprightTall = b.looks[1];
    b.board->crushed = b.looks[2];
    // Activation starts the flicker, and by now the three look pointers it switches between are
    // set.
    o->SetActive(true);
    return b;
  }
  // Which look shows: 0, 1 or 2; -1 when not exactly one.
  static int Shown(const Board& b) {
    int shown = -1;
    for (int i = 0; i < 3; ++i) {
      if (!b.looks[i]->activeSelf()) continue;
      // A second visible look gives -1, the same result as none at all, so callers need only one
      // check for a broken state.
      if (shown != -1) return -1;
      shown = i;
    }
    return shown;
  }
  // Frames at which the shown look changed during `seconds`.
  std::vector<int> Swaps(const Board& b, double seconds) {
    std::vector<int> frames;
    int last = Shown(b);
    const int count = static_cast<int>(seconds / kTick + 0.5);
    for (int f = 1; f <= count; ++f) {
      Frame(kTick);
      const int now = Shown(b);
      EXPECT_NE(now, -1) << "exactly one look at frame " << f;
      // Frames are numbered from 1, so an entry of 30 means that the change was seen after the
      // thirtieth frame, 0.5 s in.
      if (now != last) frames.push_back(f);
      last = now;
    }
    return frames;
  }
};

TEST_F(PropsBehaviourTest, KeysTurnHalfARoundASecondOnTheirOwnAxis) {
  GameObject* o = GameObject::Create(scene, "key");
  o->transform().SetLocalRotation(math::AngleAxis(30.0f, math::kRight));  // a tilted key keeps its tilt
  const Quat start = o->transform().localRotation();
  o->AddComponent<Key>();
  TickFor(0.5);
  // Half a second at 180 degrees per second is 90 degrees. The turn is multiplied on the right,
  // which makes it a turn about the key's own tilted axis; on the left it would be about the
  // parent's.
  const Quat expected = start * math::AngleAxis(90.0f, math::kUp);
  EXPECT_LT(math::Angle(o->transform().localRotation(), expected), 0.5f);
}

TEST_F(PropsBehaviourTest, FrameSwapCyclesTheUprightLooksAndLeavesACrushedBoardAlone) {
  Board b = MakeBoard();
  RoutineScheduler::Main().StopAll();  // the table below drives the swaps by hand
  struct Row {
    int before;
    int after;
  };
  // The two upright looks change places, while a crushed board has to come out of the call
  // unchanged.
  for (const Row& row : {Row{0, 1}, Row{1, 0}, Row{2, 2}}) {
    for (int i = 0; i < 3; ++i) b.looks[i]->SetActive(i == row.before);
    b.board->FrameSwap();
    EXPECT_EQ(Shown(b), row.after) << "from look " << row.before;
  }
}

TEST_F(PropsBehaviourTest, AnUprightBoardFlickersTwiceASecondAfterARandomStart) {
  Board b = MakeBoard();
  const std::vector<int> swaps = Swaps(b, 3.5);
  // With the first swap as late as frame 61, the 210 frames still hold swaps at 61, 91, 121, 151
  // and 181, which makes five.
  ASSERT_GE(swaps.size(), 5u);
  EXPECT_LE(swaps.front(), 61) << "the first swap within a second";
  // Half a second is 30 frames; the tolerance of one allows for the frame on which a wait happens
  // to end.
  for (size_t i = 1; i < swaps.size(); ++i) EXPECT_NEAR(swaps[i] - swaps[i - 1], 30, 1) << i;
}

TEST_F(PropsBehaviourTest, ACrushedBoardNeverSwapsUntilItIsUprightAgain) {
  Board b = MakeBoard();
  b.board->SetCrushed(true);
  EXPECT_TRUE(Swaps(b, 2.0).empty());
  EXPECT_EQ(Shown(b), 2);
  b.board->SetCrushed(false);
  EXPECT_EQ(Shown(b), 0);
  // 120 frames at one swap every 30 give about four; asking for three leaves room for where in its
  // period the flicker resumes.
  EXPECT_GE(Swaps(b, 2.0).size(), 3u) << "the flicker goes on";
}

TEST_F(PropsBehaviourTest, APooledBoardFlickersAgainWhenItComesBack) {
  Board b = MakeBoard();
  b.board->gameObject()->SetActive(false);  // waiting in its pool
  TickFor(1.0);
  b.board->gameObject()->SetActive(true);
  // The first swap may again take up to a second: one at frame 60 is followed by 90 and 120, just
  // the three required.
  EXPECT_GE(Swaps(b, 2.0).size(), 3u);
}

TEST_F(PropsBehaviourTest, TheChestLidOpensClosesAndResets) {
  GameObject* o = GameObject::Create(scene, "chest");
  // The chest is not handed its lid, so it has to find it among its children; that is why the lid
  // exists before the component is added.
  GameObject* lid = GameObject::Create(scene, "top", &o->transform());
  Chest* chest = o->AddComponent<Chest>();
  EXPECT_EQ(chest->actorType, ActorType::Chest);
  struct Row {
    const char* what;
    void (Chest::*move)();
    float degrees;  // around the lid's local x axis
  };
  for (const Row& row : {Row{"Open", &Chest::Open, -120}, Row{"Close", &Chest::Close, 90},
                         Row{"OpenBig", &Chest::OpenBig, -150}}) {
    // Each row starts from the reset lid, so the angles do not build on each other. Close
    // therefore ends at +90 from rest and not at 0.
    chest->ResetTop();
    (chest->*row.move)();
    TickFor(0.25);
    // At half of the 0.5 s turn the lid must still be away from its end angle, which rules out a
    // jump straight to it.
    EXPECT_GT(math::Angle(lid->transform().localRotation(), math::AngleAxis(row.degrees, math::kRight)), 1.0f)
        << row.what << " takes half a second";
    TickFor(0.3);
    EXPECT_LT(math::Angle(lid->transform().localRotation(), math::AngleAxis(row.degrees, math::kRight)), 0.5f)
        << row.what;
  }
  chest->ResetTop();
  EXPECT_LT(math::Angle(lid->transform().localRotation(), math::Identity()), 0.01f);

  // A chest without a lid opens without moving anything.
  GameObject* bare = GameObject::Create(scene, "bare_chest");
  bare->AddComponent<Chest>()->Open();
  TickFor(0.6);
}

TEST_F(PropsBehaviourTest, FlowersTakeTheirKindWhenInitialisedAndGoWhenPicked) {
  GameObject* o = GameObject::Create(scene, "flower_01_full");
  Flower* flower = o->AddComponent<Flower>();
  // Unlike the tree, trunk and chest, a flower has no kind until Init has run.
  EXPECT_EQ(flower->actorType, ActorType::None);
  flower->Init();
  EXPECT_EQ(flower->actorType, ActorType::Flower);
  const Ref<GameObject> ref(o);
  flower->SetPicked();
  Frame(kTick);
  EXPECT_FALSE(ref.Alive());
}

TEST_F(PropsBehaviourTest, TreesTrunksAndChestsSetTheirKindsAtCreation) {
  // Built without a game object or Init, so the kind can only come from construction.
  EXPECT_EQ(Tree().actorType, ActorType::Tree);
  EXPECT_EQ(Trunk().actorType, ActorType::Trunk);
  EXPECT_EQ(Chest().actorType, ActorType::Chest);
  // Pins the numbers themselves, so an enumerator inserted ahead of these four fails here instead
  // of silently shifting them.
  EXPECT_EQ(static_cast<int>(ActorType::Trunk), 9);
  EXPECT_EQ(static_cast<int>(ActorType::Tree), 10);
  EXPECT_EQ(static_cast<int>(ActorType::Chest), 14);
  EXPECT_EQ(static_cast<int>(ActorType::Flower), 15);
  for (const char* name : {"Chest", "Flower", "Tree", "Trunk"}) {
    const auto* info = ComponentRegistry::Main().Find(name);
    ASSERT_NE(info, nullptr) << name;
    // Besides being registered by name, each component must list its kind among its registered
    // fields.
    EXPECT_EQ(info->fields.count("actorType"), 1u) << name;
  }
}

}  // namespace
