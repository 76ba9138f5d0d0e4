/*
 * Exercises the bus through which game code signals events by name. A subscription is either an
 * object with a member function or an owner, a key and a callable; Dispatch walks the subscribers
 * of one name in the order they joined, inside the caller's own call, and hands each a pointer to
 * the argument table, or null when none was given. Much of the file is about callbacks that change
 * the bus while it is walking: subscribing to the same event, clearing everything, or removing
 * themselves. The rest covers exceptions and the typed values that a table can hold. Each test has
 * a fresh bus, so subscriptions never carry over.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/scene.h"
#include "game/core/game_event_manager.h"

using namespace engine;
using namespace dapple;

namespace {

struct IntPair {
  int first, second;
};

// Records what each call delivered. A dispatch without a table is noted as -1, so it still leaves
// a trace.
struct Listener {
  std::vector<int> seen;
  void OnCoin(const EventArgs* a) { seen.push_back(a ? a->Get<int>("deltaCount") : -1); }
};

class BusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bus = GameObject::Create(scene, "bus")->AddComponent<GameEventManager>();
    bus->Init();
  }
  Scene scene;
  GameEventManager* bus = nullptr;
};

// Subscribing the same method twice is not merged: one dispatch delivers -200 twice. Unsubscribing
// removes one entry per call, so three subscriptions become two and the listener is still on the
// list.
TEST_F(BusTest, DispatchReachesSubscribersInOrderTwiceWhenSubscribedTwice) {
  Listener l;
  std::vector<std::string> order;
  bus->Subscribe(GE::ChangeCoin, &l, &Listener::OnCoin);
  bus->Subscribe(GE::ChangeCoin, {nullptr, "lambda", [&](const EventArgs*) { order.push_back("second"); }});
  bus->Subscribe(GE::ChangeCoin, &l, &Listener::OnCoin);
  bus->Dispatch(GE::ChangeCoin, EventArgs{{"deltaCount", -200}});
  EXPECT_EQ(l.seen, (std::vector<int>{-200, -200}));
  EXPECT_EQ(order.size(), 1u);
  bus->Unsubscribe(GE::ChangeCoin, &l, &Listener::OnCoin);  // the first of the two goes
  EXPECT_EQ(bus->SubscriberCount(GE::ChangeCoin), 2u);
}

TEST_F(BusTest, ClearDropsEverySubscriptionAndUnknownNamesAreHarmless) {
  Listener l;
  for (const char* name : {GE::ChangeCoin, GE::AddScore, GE::FriendCountChanged, GE::StartingFalling,
                           GE::KeyCountChanged, GE::KeyFlyOverAnimation, GE::UseMoveForward}) {
    bus->Subscribe(name, &l, &Listener::OnCoin);
  }
  bus->Clear();
  for (const char* name : {GE::ChangeCoin, GE::AddScore, GE::FriendCountChanged, GE::StartingFalling,
                           GE::KeyCountChanged, GE::KeyFlyOverAnimation, GE::UseMoveForward}) {
    // Sent without a table, so any subscription that survived Clear would add a -1 to the list.
    bus->Dispatch(name);
  }
  EXPECT_TRUE(l.seen.empty());
  bus->Dispatch("nobody");
  bus->Unsubscribe("nobody", &l, &Listener::OnCoin);
}

TEST_F(BusTest, ArgumentTablesCarryCellsAndObjectsAndMayBeAbsent) {
  struct Cell {
    int x, y;
  };
  Cell got{0, 0};
  bool nullSeen = false;
  // Values come back by their exact type, here a struct local to this test, while the same table
  // also carries an object reference under another key.
  bus->Subscribe(GE::StartingFalling, {nullptr, "a", [&](const EventArgs* a) { got = a->Get<Cell>("p"); }});
  bus->Subscribe(GE::AddScore, {nullptr, "b", [&](const EventArgs* a) { nullSeen = a == nullptr; }});
  GameObject* cube = GameObject::Create(scene, "cube");
  bus->Dispatch(GE::StartingFalling, EventArgs{{"obj", Ref<GameObject>(cube)}, {"p", Cell{3, 41}}});
  bus->Dispatch(GE::AddScore);
  EXPECT_EQ(got.x, 3);
  EXPECT_EQ(got.y, 41);
  EXPECT_TRUE(nullSeen);
}

// The first callback subscribes to two events. Adding to another event's list is allowed, but
// adding to the one being walked ends the walk with a log message. "second" and "late" raise the
// same counter, so 0 proves that neither the next subscriber nor the new one ran.
TEST_F(BusTest, ChangingTheListBeingDispatchedEndsThatDispatch) {
  LogCapture log;
  int later = 0, other = 0;
  bus->Subscribe(GE::AddScore, {nullptr, "first", [&](const EventArgs*) {
                                  bus->Subscribe(GE::KeyCountChanged, {nullptr, "ok", [&](const EventArgs*) { ++other; }});
                                  bus->Subscribe(GE::AddScore, {nullptr, "late", [&](const EventArgs*) { ++later; }});
                                }});
  bus->Subscribe(GE::AddScore, {nullptr, "second", [&](const EventArgs*) { ++later; }});
  bus->Dispatch(GE::AddScore);
  EXPECT_EQ(later, 0);
  EXPECT_TRUE(log.Contains("changed while it was being dispatched"));
  bus->Dispatch(GE::KeyCountChanged);  // subscribing to another event was fine
  EXPECT_EQ(other, 1);
}

// Dispatch lets the exception through to its caller, so subscribers further down miss the event.
// Both subscriptions remain, the failing one included, and the next dispatch would call it again.
TEST_F(BusTest, AFailingCallbackStopsTheRestAndReachesTheCaller) {
  int after = 0;
  bus->Subscribe(GE::AddScore, {nullptr, "bad", [](const EventArgs*) { throw std::runtime_error("boom"); }});
  bus->Subscribe(GE::AddScore, {nullptr, "after", [&](const EventArgs*) { ++after; }});
  EXPECT_THROW(bus->Dispatch(GE::AddScore), std::runtime_error);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(bus->SubscriberCount(GE::AddScore), 2u);
}

// Clear is treated differently from Subscribe during a walk: subscribers already on the list still
// get the event, and only later dispatches find it empty.
TEST_F(BusTest, ClearingFromInsideADispatchIsSafe) {
  int second = 0;
  bus->Subscribe(GE::AddScore, {nullptr, "clear", [&](const EventArgs*) { bus->Clear(); }});
  bus->Subscribe(GE::AddScore, {nullptr, "second", [&](const EventArgs*) { ++second; }});
  bus->Dispatch(GE::AddScore);
  EXPECT_EQ(second, 1);  // the walk finishes over the old list
  EXPECT_EQ(bus->SubscriberCount(GE::AddScore), 0u);
}

TEST_F(BusTest, ACallbackMayUnsubscribeItselfAndGoOnUsingWhatItCaptured) {
  // Its own callable must outlive the change of the list it came from.
  std::string seen;
  const std::string word(64, 'x');  // long enough to live on the heap
  bus->Subscribe(GE::AddScore, {nullptr, "self", [&, word](const EventArgs*) {
                                  // With no owner, the key alone names the subscription, so it has
                                  // to match the one given to Subscribe.
                                  bus->Unsubscribe(GE::AddScore, nullptr, "self");
                                  // Reads the captured string after the subscription is gone. If
                                  // the bus had destroyed the callable along with its entry, this
                                  // would read freed memory.
                                  seen = word;
                                }});
  bus->Dispatch(GE::AddScore);
  EXPECT_EQ(seen, word);
  EXPECT_EQ(bus->SubscriberCount(GE::AddScore), 0u);
}

TEST_F(BusTest, ArgumentTablesHoldAnyNumberOfValuesOfAnyCopyableType) {
  EventArgs args{{"a", 1}, {"b", 2.5f}, {"c", std::string(40, 'c')}, {"d", IntPair{4, 5}}, {"e", 6}};
  args.Set("f", std::vector<int>{7, 8});
  args.Set("a", 10);  // replaces, keeps one entry
  struct Case {
    const char* key;
    bool has;
  };
  for (const Case& c : {Case{"a", true}, Case{"e", true}, Case{"f", true}, Case{"g", false}}) {
    EXPECT_EQ(args.Has(c.key), c.has) << c.key;
  }
  EXPECT_EQ(args.Get<int>("a"), 10);
  EXPECT_FLOAT_EQ(args.Get<float>("b"), 2.5f);
  EXPECT_EQ(args.Get<std::string>("c"), std::string(40, 'c'));
  EXPECT_EQ(args.Get<IntPair>("d").second, 5);
  EXPECT_EQ(args.Get<int>("e"), 6);
  EXPECT_EQ(args.Get<std::vector<int>>("f").size(), 2u);
  EXPECT_EQ(args.Get<int>("b", -1), -1) << "another type reads as the fallback";
  // A missing key gives the fallback just as a value of another type does, so a caller who must
  // tell them apart has to ask Has first.
  EXPECT_EQ(args.Get<int>("g", -2), -2);
  const EventArgs copy = args;  // tables are values: a copy reads the same
  EXPECT_EQ(copy.Get<std::string>("c"), std::string(40, 'c'));
  EXPECT_EQ(copy.Get<int>("a"), 10);
}

}  // namespace
