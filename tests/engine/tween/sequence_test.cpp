// Sequences and loops: order on the timeline, Join and Insert, callbacks and
// intervals, restart / yoyo / endless loops, and sequences as one unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tween_fixture.h"

namespace engine {
namespace {

// Checks the timeline second by second: the appended entries follow each other, and the events
// vector records the order in which the tween, callback and sequence completions arrive.
TEST_F(TweenTest, AppendedTweensRunInOrderAndChainTheirStarts) {
  GameObject* o = Make("o");
  std::vector<std::string> events;
  SequenceHandle s = Tweens().CreateSequence();
  s.Append(Tweens().MoveX(o->transform(), 1.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("x"); }))
      .Append(Tweens().MoveZ(o->transform(), 2.0f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { events.push_back("z"); }))
      .AppendCallback([&] { events.push_back("callback"); })
      .AppendInterval(0.5f)
      .AppendCallback([&] { events.push_back("after interval"); });
  s.OnComplete([&] { events.push_back("sequence"); });
  // Two moves of 0.5 s and the 0.5 s interval add up to 1.5 s; callbacks take no time.
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);

  Frames(15);
  EXPECT_VEC3_NEAR(o->transform().position(), Vec3(0.5f, 0, 0), 1e-4f);
  Frames(30);  // 0.75 s: x done, z half way
  // z has played 0.25 s of its 0.5 s, so it is half way to 2.
  EXPECT_VEC3_NEAR(o->transform().position(), Vec3(1, 0, 1), 1e-4f);
  EXPECT_EQ(events, std::vector<std::string>({"x"}));
  Frames(15);  // 1.0 s
  EXPECT_EQ(o->transform().position(), Vec3(1, 0, 2));
  // The z tween ends at the same moment the callback is due, and its own completion has to come
  // first.
  EXPECT_EQ(events, std::vector<std::string>({"x", "z", "callback"}));
  // Stops at frame 89 of 90, about 1.483 s, to show that the interval holds back whatever follows
  // it.
  Frames(29);
  EXPECT_EQ(events.size(), 3u);
  Frames(1);
  // On the final frame the callback at 1.5 s runs before the completion of the sequence itself.
  EXPECT_EQ(events, std::vector<std::string>({"x", "z", "callback", "after interval", "sequence"}));
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(Tweens().activeTweenCount(), 0);
}

TEST_F(TweenTest, JoinRunsWithThePreviousAndInsertAtItsTime) {
  GameObject* o = Make("o");
  // Resulting timeline: MoveX 0 to 1 s, Scale 0 to 0.5 s, MoveZ 0.25 to 0.5 s, then MoveY and
  // ScaleX both 1 to 1.5 s. The second Append starts after the longer MoveX, not after the shorter
  // joined Scale, and Insert does not lengthen the sequence.
  SequenceHandle s = Tweens().CreateSequence();
  s.Append(Tweens().MoveX(o->transform(), 1.0f, 1.0f).SetEase(Ease::Linear))
      .Join(Tweens().Scale(o->transform(), 3.0f, 0.5f).SetEase(Ease::Linear))
      .Append(Tweens().MoveY(o->transform(), 1.0f, 0.5f).SetEase(Ease::Linear))
      .Join(Tweens().ScaleX(o->transform(), 1.0f, 0.5f).SetEase(Ease::Linear))
      .Insert(0.25f, Tweens().MoveZ(o->transform(), 4.0f, 0.25f).SetEase(Ease::Linear));
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Frames(15);  // 0.25 s
  EXPECT_NEAR(o->transform().position().x, 0.25f, 1e-4f);
  // Half of the joined scale from 1 to 3.
  EXPECT_NEAR(o->transform().localScale().x, 2.0f, 1e-4f);
  // MoveZ begins at exactly this time, so it has nothing played yet.
  EXPECT_NEAR(o->transform().position().z, 0.0f, 1e-4f);
  Frames(15);  // 0.5 s
  EXPECT_NEAR(o->transform().localScale().y, 3.0f, 1e-4f);
  EXPECT_EQ(o->transform().position().z, 4.0f);
  Frames(45);  // 1.25 s
  EXPECT_NEAR(o->transform().position().y, 0.5f, 1e-4f);
  // ScaleX reads its start when its turn comes, which is the 3 left by the earlier Scale; half way
  // to 1 is 2.
  EXPECT_NEAR(o->transform().localScale().x, 2.0f, 1e-4f);
  Frames(15);
  EXPECT_EQ(o->transform().position(), Vec3(1, 1, 4));
  // Only x went back to 1, because ScaleX leaves the other two axes at 3.
  EXPECT_EQ(o->transform().localScale(), Vec3(1, 3, 3));
}

TEST_F(TweenTest, TweenDelayCountsOnTheTimeline) {
  GameObject* o = Make("o");
  bool done = false;
  SequenceHandle s = Tweens().CreateSequence();
  s.Append(Tweens().MoveX(o->transform(), 1.0f, 0.5f).SetDelay(0.5f)).AppendCallback([&] { done = true; });
  // The delay takes up timeline room like an interval would: 0.5 s of waiting plus 0.5 s of
  // moving.
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  Frames(29);
  EXPECT_EQ(o->transform().position().x, 0.0f);
  EXPECT_FALSE(done);
  // Brings the total to 60 frames, where the move ends and the callback placed right behind it
  // becomes due.
  Frames(31);
  EXPECT_EQ(o->transform().position().x, 1.0f);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, SequenceDelayAndCallbacksAtTimeZero) {
  std::vector<int> order;
  SequenceHandle s = Tweens().CreateSequence();
  s.AppendCallback([&] { order.push_back(1); }).AppendCallback([&] { order.push_back(2); }).InsertCallback(0.2f, [&] {
    order.push_back(3);
  });
  // The sequence delay shifts the whole timeline: entries at time 0 are due after 6 frames and the
  // one at 0.2 s after 18.
  s.SetDelay(0.1f);
  Frames(5);
  EXPECT_TRUE(order.empty());
  Frames(2);
  // Seven frames in, the delay is over. Callbacks that share a time run in the order they were
  // appended.
  EXPECT_EQ(order, std::vector<int>({1, 2}));
  Frames(12);
  EXPECT_EQ(order, std::vector<int>({1, 2, 3}));
  // With no tweens in it, the sequence lasts until its last callback and then ends by itself.
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, TweensInASequenceBelongToIt) {
  GameObject* o = Make("o");
  LogCapture log;
  TweenHandle inner = Tweens().MoveX(o->transform(), 1.0f, 1.0f);
  SequenceHandle s = Tweens().CreateSequence();
  // From here on the sequence drives the tween, and the tween's own handle may no longer kill,
  // complete or loop it.
  s.Append(inner);
  EXPECT_FALSE(Tweens().Kill(inner));
  EXPECT_FALSE(Tweens().Complete(inner));
  inner.SetLoops(3);
  // One warning for each refused call: Kill, Complete and SetLoops.
  EXPECT_EQ(log.Count(LogLevel::Warning), 3u);
  // KillAll by the inner tween's target leaves the sequence alone ...
  EXPECT_EQ(Tweens().KillAll(o), 0);
  // ... a second sequence cannot take it, and a started tween cannot be added.
  SequenceHandle other = Tweens().CreateSequence();
  other.Append(inner);
  // A length of 0 shows that the tween was not taken over a second time.
  EXPECT_EQ(other.Duration(), 0.0f);
  TweenHandle running = Tweens().MoveY(o->transform(), 1.0f, 1.0f);
  Frames(1);
  other.Append(running);
  EXPECT_EQ(other.Duration(), 0.0f);
  // Killing the sequence takes its tweens.
  s.Kill();
  EXPECT_FALSE(inner.IsActive());
  // This one stayed outside the killed sequence, so it keeps running.
  EXPECT_TRUE(running.IsActive());
}

TEST_F(TweenTest, StartedSequenceRefusesChanges) {
  GameObject* o = Make("o");
  SequenceHandle s = Tweens().CreateSequence();
  s.Append(Tweens().MoveX(o->transform(), 1.0f, 1.0f));
  // A single frame is enough for the sequence to count as started, after which its timeline is
  // fixed.
  Frames(1);
  LogCapture log;
  s.Append(Tweens().MoveY(o->transform(), 1.0f, 1.0f)).AppendInterval(1.0f);
  // Append and AppendInterval warn separately, and the duration stays at that of the first move.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
}

TEST_F(TweenTest, KillingASequenceNeverCompletesIt) {
  GameObject* o = Make("o");
  int completions = 0;
  SequenceHandle s = Tweens().CreateSequence();
  // One counter collects the completion of the tween, the timeline callback and the completion of
  // the sequence, so a single 0 below covers all three.
  s.Append(Tweens().MoveX(o->transform(), 1.0f, 1.0f).OnComplete([&] { ++completions; }))
      .AppendCallback([&] { ++completions; });
  s.OnComplete([&] { ++completions; });
  // Half of the move. The 60 frames after the kill would be plenty to finish it if anything were
  // still running.
  Frames(30);
  s.Kill();
  Frames(60);
  EXPECT_EQ(completions, 0);
  EXPECT_LT(o->transform().position().x, 1.0f);
}

TEST_F(TweenTest, CompletingASequencePlacesEverythingAtTheEnd) {
  GameObject* o = Make("o");
  int completions = 0;
  SequenceHandle s = Tweens().CreateSequence();
  s.Append(Tweens().MoveX(o->transform(), 1.0f, 1.0f))
      .Append(Tweens().MoveX(o->transform(), 3.0f, 1.0f))
      .Join(Tweens().MoveZ(o->transform(), -1.0f, 0.5f));
  s.OnComplete([&] { ++completions; });
  // Completed before any frame has run, so each tween is started and finished here. The two x
  // moves must be applied in timeline order, or x would end at 1 instead of 3.
  s.Complete();
  EXPECT_EQ(o->transform().position(), Vec3(3, 0, -1));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ACallbackMayKillItsOwnSequence) {
  GameObject* o = Make("o");
  bool laterRan = false;
  SequenceHandle s = Tweens().CreateSequence();
  // The lambda holds s by reference and kills it at 0.25 s, while the sequence is in the middle of
  // its tick. The next callback is due at that same time and must still be skipped.
  s.Append(Tweens().MoveX(o->transform(), 1.0f, 0.25f))
      .AppendCallback([&] { s.Kill(); })
      .AppendCallback([&] { laterRan = true; })
      .Append(Tweens().MoveX(o->transform(), 5.0f, 0.25f));
  Frames(60);
  EXPECT_FALSE(s.IsActive());
  EXPECT_FALSE(laterRan);
  // Exactly the end of the first move: the move to 5 never started.
  EXPECT_EQ(o->transform().position().x, 1.0f);
  EXPECT_EQ(Tweens().activeTweenCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetInsideASequenceKillsTheSequence) {
  GameObject* keeper = Make("keeper");
  GameObject* doomed = Make("doomed");
  int callbacks = 0;
  SequenceHandle s = Tweens().CreateSequence();
  s.Append(Tweens().MoveX(keeper->transform(), 1.0f, 0.5f))
      .Append(Tweens().MoveX(doomed->transform(), 1.0f, 0.5f))
      .AppendCallback([&] { ++callbacks; });
  // OnKill shares the counter, because a sequence that dies with a target has to stay silent there
  // too.
  s.OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
  // Only about 0.17 s in, so the doomed object's own move has not begun. Losing a target that is
  // still waiting its turn ends the whole sequence as well.
  Frames(10);
  scene_.Destroy(doomed);
  scene_.EndFrame();
  Frames(60);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(Tweens().activeTweenCount(), 0);
}

// ----- Loops -----------------------------------------------------------------

TEST_F(TweenTest, RestartLoopsRunFromTheStartEachTime) {
  GameObject* o = Make("o");
  int completions = 0;
  TweenHandle h = Tweens().MoveX(o->transform(), 1.0f, 0.5f).SetEase(Ease::Linear).SetLoops(3).OnComplete([&] {
    ++completions;
  });
  // The duration counts all the loops: 3 * 0.5 s.
  EXPECT_FLOAT_EQ(h.Duration(), 1.5f);
  Frames(45);  // 0.75 s: half way through the second loop
  EXPECT_NEAR(o->transform().position().x, 0.5f, 1e-4f);
  EXPECT_EQ(h.CompletedLoops(), 1);
  // Measured over all loops this is 0.75 of 1.5 s, and within the current loop 0.25 of 0.5 s; both
  // come to one half here.
  EXPECT_NEAR(h.ElapsedPercentage(), 0.5f, 1e-4f);
  EXPECT_NEAR(h.ElapsedPercentage(false), 0.5f, 1e-4f);
  Frames(25);  // 1.1667 s
  // 70 frames are 1.1667 s, which is 0.1667 s into the third loop, or a third of it.
  EXPECT_NEAR(o->transform().position().x, 1.0f / 3.0f, 1e-3f);
  EXPECT_EQ(completions, 0);
  Frames(20);
  // The last restart loop stays at the end value instead of jumping back, and completion fires
  // once for the whole tween, not once per loop.
  EXPECT_EQ(o->transform().position().x, 1.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, YoyoLoopsComeBack) {
  GameObject* o = Make("o");
  Tweens().MoveX(o->transform(), 2.0f, 0.5f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  Frames(15);
  EXPECT_NEAR(o->transform().position().x, 1.0f, 1e-4f);
  Frames(30);  // 0.75 s: half way back
  EXPECT_NEAR(o->transform().position().x, 1.0f, 1e-4f);
  Frames(15);
  // Two yoyo loops go out and come back, so the finished tween rests exactly on its start.
  EXPECT_EQ(o->transform().position().x, 0.0f);
  // An odd number of yoyo loops ends at the end value.
  Tweens().MoveX(o->transform(), 2.0f, 0.5f).SetLoops(3, LoopType::Yoyo);
  Frames(90);
  EXPECT_EQ(o->transform().position().x, 2.0f);
  // The ease runs backwards on the way back: OutQuad out, mirrored home.
  GameObject* eased = Make("eased");
  Tweens().MoveX(eased->transform(), 1.0f, 0.5f).SetEase(Ease::OutQuad).SetLoops(2, LoopType::Yoyo);
  Frames(45);
  // Half way back the ease is read at 0.5 again, giving 0.75. Easing the return as a fresh OutQuad
  // would give 0.25.
  EXPECT_NEAR(eased->transform().position().x, 0.75f, 1e-4f);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  GameObject* o = Make("o");
  int completions = 0;
  TweenHandle h = Tweens().ScaleY(o->transform(), 2.0f, 0.5f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { ++completions; });
  // 1800 frames of 0.5 s loops also show that adding up small steps does not make the position
  // drift beyond the tolerance.
  Frames(60 * 30);  // half a minute
  EXPECT_TRUE(h.IsActive());
  EXPECT_EQ(completions, 0);
  EXPECT_NEAR(o->transform().localScale().y, 1.0f, 1e-3f);  // 60 whole loops: back home
  Frames(15);
  EXPECT_NEAR(o->transform().localScale().y, 1.5f, 1e-3f);
  // With no total to measure against, the percentage is that of the current loop: 0.25 of 0.5 s.
  EXPECT_NEAR(h.ElapsedPercentage(), 0.5f, 1e-3f);
  // Completing an endless tween lands on the end value of a forward loop.
  h.Complete();
  EXPECT_EQ(o->transform().localScale().y, 2.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, RestartingSequenceRewindsItsTweens) {
  GameObject* o = Make("o");
  int ticks = 0;
  SequenceHandle s = Tweens().CreateSequence();
  // Sits at time 0 of a loop that lasts 1 s, so it must fire again at the start of each loop.
  s.AppendCallback([&] { ++ticks; })
      .Append(Tweens().MoveX(o->transform(), 1.0f, 0.5f).SetEase(Ease::Linear))
      .Append(Tweens().MoveZ(o->transform(), 1.0f, 0.5f).SetEase(Ease::Linear));
  s.SetLoops(3);
  Frames(15);
  EXPECT_EQ(ticks, 1);
  Frames(60);  // 1.25 s: second loop, first move half way, the second rewound
  EXPECT_EQ(ticks, 2);
  EXPECT_VEC3_NEAR(o->transform().position(), Vec3(0.5f, 0, 0), 1e-4f);
  Frames(105);
  // At 3 s the last loop ends without being rewound: there is no fourth tick, and both moves stay
  // at their ends.
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(o->transform().position(), Vec3(1, 0, 1));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, YoyoSequencePlaysBackwards) {
  GameObject* o = Make("o");
  int forwardCallbacks = 0;
  SequenceHandle s = Tweens().CreateSequence();
  s.Append(Tweens().MoveX(o->transform(), 1.0f, 0.5f).SetEase(Ease::Linear))
      .AppendCallback([&] { ++forwardCallbacks; })
      .Append(Tweens().MoveZ(o->transform(), 1.0f, 0.5f).SetEase(Ease::Linear));
  // Each pass lasts 1 s. The way back undoes the entries from the last to the first, so x stays at
  // 1 until z has returned to 0.
  s.SetLoops(2, LoopType::Yoyo);
  Frames(60);
  EXPECT_EQ(o->transform().position(), Vec3(1, 0, 1));
  Frames(15);  // 1.25 s: undoing the second move
  EXPECT_VEC3_NEAR(o->transform().position(), Vec3(1, 0, 0.5f), 1e-4f);
  Frames(30);  // 1.75 s: undoing the first
  EXPECT_VEC3_NEAR(o->transform().position(), Vec3(0.5f, 0, 0), 1e-4f);
  Frames(15);
  EXPECT_EQ(o->transform().position(), Vec3(0, 0, 0));
  EXPECT_EQ(forwardCallbacks, 1);  // callbacks run on the way forward only
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, EndlessSequenceKeepsLooping) {
  GameObject* o = Make("o");
  int passes = 0;
  SequenceHandle s = Tweens().CreateSequence();
  s.Append(Tweens().MoveY(o->transform(), 0.5f, 0.25f)).Append(Tweens().MoveY(o->transform(), 0.0f, 0.25f))
      .AppendCallback([&] { ++passes; });
  s.SetLoops(-1);
  Frames(60 * 10);
  // One loop is 0.5 s, so 10 s hold 20 of them. The callback lies at the very end of the loop, and
  // the one due on the last frame counts too.
  EXPECT_EQ(passes, 20);
  EXPECT_TRUE(s.IsActive());
  EXPECT_EQ(Tweens().activeSequenceCount(), 1);
}

TEST_F(TweenTest, NestedSequencePlaysInsideItsParent) {
  GameObject* o = Make("o");
  SequenceHandle inner = Tweens().CreateSequence();
  inner.Append(Tweens().MoveX(o->transform(), 1.0f, 0.25f).SetEase(Ease::Linear))
      .Append(Tweens().MoveX(o->transform(), 0.0f, 0.25f).SetEase(Ease::Linear));
  // Set before the append, while the inner sequence is still free to change, so that the parent
  // reserves 2 * 0.5 s for it.
  inner.SetLoops(2);
  SequenceHandle outer = Tweens().CreateSequence();
  outer.AppendInterval(0.5f).Append(inner).Append(Tweens().MoveZ(o->transform(), 2.0f, 0.5f));
  // The interval of 0.5 s, the inner loops of 1 s and the last move of 0.5 s.
  EXPECT_FLOAT_EQ(outer.Duration(), 2.0f);
  // The inner sequence starts at 0.5 s, so it is 0.25 s into its own time here and 0.75 s after
  // the next 30 frames.
  Frames(45);  // 0.75 s: inner first loop, top of the first move
  EXPECT_NEAR(o->transform().position().x, 1.0f, 1e-4f);
  Frames(30);  // 1.25 s: inner second loop, top again
  EXPECT_NEAR(o->transform().position().x, 1.0f, 1e-4f);
  Frames(45);
  EXPECT_EQ(o->transform().position(), Vec3(0, 0, 2));
  EXPECT_FALSE(outer.IsActive());
}

}  // namespace
}  // namespace engine
