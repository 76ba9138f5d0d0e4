// Tween service: timing at fixed frame times, delays, time scale, kinds of
// tweens, killing and completing, target lifetime, handles and capacity.
#include "engine/tween/tween_service.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tween_fixture.h"

namespace engine {
namespace {

// ----- Timing ----------------------------------------------------------------

TEST_F(TweenTest, MoveLandsExactlyOnTheEndOnTheLastFrame) {
  // Each row has frames = duration / frame, rounded up to one when a single frame is longer than
  // the tween. Sums of steps such as 1/60 or 0.02 are not exact in float, so the rows pin down the
  // very frame on which the end has to be recognised.
  const struct {
    float duration, frame;
    int frames;  // frames until the end
  } table[] = {
      {1.0f, 1.0f / 60.0f, 60}, {0.25f, 1.0f / 60.0f, 15}, {0.5f, 1.0f / 30.0f, 15},
      {0.3f, 0.02f, 15},        {2.0f, 1.0f / 60.0f, 120}, {0.1f, 0.25f, 1},  // one long frame covers it all
  };
  for (const auto& row : table) {
    SCOPED_TRACE("duration " + std::to_string(row.duration) + " frame " + std::to_string(row.frame));
    GameObject* o = Make("mover", Vec3(1, 2, 3));
    const Vec3 end(4.25f, -1.5f, 7.125f);
    int completions = 0;
    TweenHandle h = Tweens().Move(o->transform(), end, row.duration).OnComplete([&] { ++completions; });
    // One frame short of the end. For the last row this is no frame at all, and the object is
    // still at its start.
    Frames(row.frames - 1, row.frame);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(h.IsActive());
    EXPECT_NE(o->transform().position(), end);
    Frames(1, row.frame);
    EXPECT_EQ(o->transform().position(), end);  // exactly, not nearly
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(h.IsActive());  // auto-killed
    // Further frames must not fire the completion again.
    Frames(5, row.frame);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndSettable) {
  GameObject* a = Make("a");
  Tweens().MoveX(a->transform(), 1.0f, 1.0f);
  Frames(30);
  // OutQuad at the half is 1 - 0.5² = 0.75.
  EXPECT_NEAR(a->transform().position().x, 0.75f, 1e-4f);

  // Affects the tweens created after this call: b takes Linear without asking, while c overrides
  // it by name.
  Tweens().SetDefaultEase(Ease::Linear);
  GameObject* b = Make("b");
  Tweens().MoveX(b->transform(), 1.0f, 1.0f);
  GameObject* c = Make("c");
  Tweens().MoveX(c->transform(), 1.0f, 1.0f).SetEase("InQuad");
  Frames(30);
  EXPECT_NEAR(b->transform().position().x, 0.5f, 1e-4f);
  EXPECT_NEAR(c->transform().position().x, 0.25f, 1e-4f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenItEnds) {
  GameObject* o = Make("o");
  int completions = 0;
  Tweens().MoveX(o->transform(), 10.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  Frames(15);
  EXPECT_EQ(o->transform().position().x, 0.0f);
  // Something else moves the object during the delay: the tween starts from there.
  o->transform().SetPosition(Vec3(6, 0, 0));
  Frames(15);  // delay over, nothing played yet
  EXPECT_NEAR(o->transform().position().x, 6.0f, 1e-4f);
  Frames(15);
  // Half way from 6 to 10. A start read at creation would have given 5.
  EXPECT_NEAR(o->transform().position().x, 8.0f, 1e-3f);
  EXPECT_EQ(completions, 0);
  Frames(15);
  EXPECT_EQ(o->transform().position().x, 10.0f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, TimeScaleZeroFreezesButUnscaledTweensRun) {
  GameObject* scaled = Make("scaled");
  GameObject* unscaled = Make("unscaled");
  TweenHandle a = Tweens().MoveX(scaled->transform(), 1.0f, 0.5f);
  // SetUpdate(true) puts this tween on the second argument of Tick, the unscaled time.
  TweenHandle b = Tweens().MoveX(unscaled->transform(), 1.0f, 0.5f).SetUpdate(true);
  // The scaled step is 0 and the unscaled one a normal frame, so one second passes for b and none
  // for a.
  for (int i = 0; i < 60; ++i) Tweens().Tick(0.0f, kFrame);  // paused game
  EXPECT_EQ(scaled->transform().position().x, 0.0f);
  EXPECT_TRUE(a.IsActive());
  EXPECT_EQ(a.Elapsed(), 0.0f);
  EXPECT_EQ(unscaled->transform().position().x, 1.0f);
  EXPECT_FALSE(b.IsActive());
  // Delays are scaled time as well.
  GameObject* delayed = Make("delayed");
  Tweens().MoveX(delayed->transform(), 1.0f, 0.1f).SetDelay(0.1f);
  for (int i = 0; i < 60; ++i) Tweens().Tick(0.0f, kFrame);
  EXPECT_EQ(delayed->transform().position().x, 0.0f);
  // Half a second of scaled time finishes both: one needs 0.5 s, the other 0.1 s of delay and 0.1
  // s of motion.
  Frames(30);
  EXPECT_EQ(scaled->transform().position().x, 1.0f);
  EXPECT_EQ(delayed->transform().position().x, 1.0f);
}

TEST_F(TweenTest, CreatedDuringATickStartsWithTheNextOne) {
  GameObject* o = Make("o");
  GameObject* p = Make("p");
  TweenHandle second;
  // Lasts a single frame, so its completion runs inside the first tick and creates the second
  // tween while that tick is under way.
  Tweens().MoveX(o->transform(), 1.0f, kFrame).OnComplete([&] {
    second = Tweens().MoveX(p->transform(), 1.0f, 2 * kFrame).SetEase(Ease::Linear);
  });
  Frames(1);
  ASSERT_TRUE(second.IsActive());
  // The tick that created it must not advance it; otherwise it would already be a frame ahead.
  EXPECT_EQ(second.Elapsed(), 0.0f);
  Frames(1);
  // One of its two frames has been played.
  EXPECT_NEAR(p->transform().position().x, 0.5f, 1e-4f);
}

// ----- Kinds of tweens -------------------------------------------------------

TEST_F(TweenTest, LocalAndAxisMovesUnderAParent) {
  GameObject* parent = Make("parent", Vec3(10, 0, 0));
  // With the parent at x = 10 and scaled by 2, world and local values differ: world is (10, 0, 0)
  // + 2 * local. Mixing up the two spaces would therefore show.
  parent->transform().SetLocalScale(Vec3(2));
  GameObject* child = GameObject::Create(scene_, "child", &parent->transform());
  child->transform().SetLocalPosition(Vec3(1, 1, 1));
  Tweens().MoveLocal(child->transform(), Vec3(0, 3, 0), 0.5f);
  Frames(30);
  EXPECT_EQ(child->transform().localPosition(), Vec3(0, 3, 0));
  Tweens().MoveY(child->transform(), 1.0f, 0.5f);  // world y
  // Runs at the same time as the world y move on the same object, so each must write its own axis
  // and leave the other's progress alone.
  Tweens().MoveLocalZ(child->transform(), -2.0f, 0.5f);
  Frames(30);
  // Local x = 0 gives world 10, world y was asked for directly, and local z = -2 gives -4.
  EXPECT_VEC3_NEAR(child->transform().position(), Vec3(10, 1, -4), 1e-5f);
  EXPECT_NEAR(child->transform().localPosition().x, 0.0f, 1e-6f);
  Tweens().Move(child->transform(), Vec3(12, 0, 0), 0.25f);
  Frames(15);
  EXPECT_VEC3_NEAR(child->transform().position(), Vec3(12, 0, 0), 1e-5f);
}

TEST_F(TweenTest, RelativeMoveAddsToTheStart) {
  GameObject* o = Make("o", Vec3(1, 1, 1));
  Tweens().Move(o->transform(), Vec3(0, 0, 2), 0.5f).SetRelative();
  Frames(30);
  // The given vector is an offset here: (1, 1, 1) + (0, 0, 2).
  EXPECT_VEC3_NEAR(o->transform().position(), Vec3(1, 1, 3), 1e-6f);
}

TEST_F(TweenTest, JumpArcsAndLandsOnTheEnd) {
  GameObject* o = Make("jumper");
  const Vec3 end(0, 0, 1);
  // One hop of height 0.5 over 1 s, with a linear ease so that time and progress match.
  TweenHandle h = Tweens().Jump(o->transform(), end, 0.5f, 1, 1.0f).SetEase(Ease::Linear);
  float highest = 0;
  float lastPercentage = -1;
  // Stops one frame before the end, where the tween is still alive and its percentage can be read.
  for (int i = 0; i < 59; ++i) {
    Frames(1);
    highest = std::max(highest, o->transform().position().y);
    const float percentage = h.ElapsedPercentage();
    // Starting from -1 lets the first frame pass; after that the percentage must rise on each
    // frame, on the way down as well as up.
    EXPECT_GT(percentage, lastPercentage);
    lastPercentage = percentage;
  }
  EXPECT_NEAR(lastPercentage, 59.0f / 60.0f, 1e-4f);
  // The top is at the middle of the hop, which frame 30 hits.
  EXPECT_NEAR(highest, 0.5f, 1e-3f);
  Frames(1);
  EXPECT_EQ(o->transform().position(), end);

  // Two hops: down to the line in the middle, up again.
  GameObject* twice = Make("twice");
  Tweens().Jump(twice->transform(), Vec3(2, 0, 0), 1.0f, 2, 1.0f).SetEase(Ease::Linear);
  Frames(15);
  // Each hop takes 0.5 s, so after 0.25 s the first is at its full height of 1.
  EXPECT_NEAR(twice->transform().position().y, 1.0f, 1e-3f);
  Frames(15);
  EXPECT_NEAR(twice->transform().position().y, 0.0f, 1e-3f);
  EXPECT_NEAR(twice->transform().position().x, 1.0f, 1e-3f);
}

TEST_F(TweenTest, ScaleUniformVectorAndAxis) {
  GameObject* o = Make("o");
  // The three scales run one after the other on the same object, each starting from where the last
  // one ended.
  Tweens().Scale(o->transform(), 2.0f, 0.5f);
  Frames(30);
  EXPECT_EQ(o->transform().localScale(), Vec3(2));
  Tweens().Scale(o->transform(), Vec3(1, 3, 0.5f), 0.5f);
  Frames(30);
  EXPECT_EQ(o->transform().localScale(), Vec3(1, 3, 0.5f));
  Tweens().ScaleY(o->transform(), 0.0f, 0.5f);
  Frames(30);
  // An axis scale changes y alone; x and z keep what the vector scale left.
  EXPECT_EQ(o->transform().localScale(), Vec3(1, 0, 0.5f));
}

TEST_F(TweenTest, RotateTakesTheShortestWay) {
  GameObject* o = Make("o");
  // 270 degrees about y is reached fastest by turning -90.
  const Quat end = math::AngleAxis(270.0f, math::kUp);
  Tweens().Rotate(o->transform(), end, 1.0f).SetEase(Ease::Linear);
  Frames(30);
  // Half of the 90 degree turn; the long way round would be at 135 degrees.
  EXPECT_NEAR(math::Angle(o->transform().rotation(), math::Identity()), 45.0f, 0.1f);
  // The angle above has no sign, so this comparison fixes the direction as well.
  EXPECT_NEAR(math::Angle(o->transform().rotation(), math::AngleAxis(-45.0f, math::kUp)), 0.0f, 0.1f);
  Frames(30);
  EXPECT_NEAR(math::Angle(o->transform().rotation(), end), 0.0f, 0.01f);

  GameObject* parent = Make("parent");
  // Turning the parent makes the local and world rotations of the child differ, so the check below
  // holds only if the local one is driven.
  parent->transform().SetRotation(math::AngleAxis(90.0f, math::kUp));
  GameObject* child = GameObject::Create(scene_, "child", &parent->transform());
  Tweens().RotateLocal(child->transform(), math::AngleAxis(30.0f, math::kRight), 0.5f);
  Frames(30);
  EXPECT_NEAR(math::Angle(child->transform().localRotation(), math::AngleAxis(30.0f, math::kRight)), 0.0f, 0.01f);
}

TEST_F(TweenTest, LocalEulerRotationFastAndBeyond360) {
  GameObject* fast = Make("fast");
  fast->transform().SetLocalEulerAngles(Vec3(0, 350, 0));
  // From 350 to 10 the short way is 20 degrees, with 0 in the middle.
  Tweens().RotateLocalEuler(fast->transform(), Vec3(0, 10, 0), 1.0f).SetEase(Ease::Linear);
  Frames(30);
  // Through 0, not back the long way through 180.
  EXPECT_NEAR(math::Angle(fast->transform().localRotation(), math::Identity()), 0.0f, 0.05f);
  Frames(30);
  EXPECT_NEAR(fast->transform().localEulerAngles().y, 10.0f, 0.05f);

  GameObject* spin = Make("spin");
  // In this mode the angles are taken as given. By the shortest way, 0 to 360 would be no turn at
  // all.
  Tweens().RotateLocalEuler(spin->transform(), Vec3(0, 360, 0), 1.0f, RotateMode::FastBeyond360)
      .SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(spin->transform().localEulerAngles().y, 180.0f, 0.05f);  // a full turn is on its way
  Frames(30);
  // A full turn ends in the orientation it began with, so the frame at 180 degrees above is what
  // proves that it turned.
  EXPECT_NEAR(math::Angle(spin->transform().localRotation(), math::Identity()), 0.0f, 0.05f);
}

TEST_F(TweenTest, LookAtTurnsTheForwardAxisToThePoint) {
  GameObject* o = Make("o", Vec3(1, 0, 1));
  // The point lies 4 units along +x from the object at the same height, so forward has to end as
  // the right axis.
  Tweens().LookAt(o->transform(), Vec3(5, 0, 1), 0.5f);
  Frames(30);
  EXPECT_VEC3_NEAR(o->transform().forward(), math::kRight, 1e-4f);
}

TEST_F(TweenTest, ShakeEndsExactlyAtTheStart) {
  for (bool fadeOut : {true, false}) {
    SCOPED_TRACE(fadeOut ? "fade-out" : "no fade-out");
    // Values such as 0.3 and 29.7 have no exact float form. Adding offsets and taking them away
    // again could leave a rounding error, which the exact comparison at the end would catch.
    GameObject* o = Make("shaken", Vec3(0.3f, 0.5f, 29.7f));
    const Vec3 start = o->transform().localPosition();
    Tweens().ShakePosition(o->transform(), 0.5f, 0.2f, 20, 90.0f, fadeOut);
    float largest = 0;
    for (int i = 0; i < 29; ++i) {
      Frames(1);
      const float offset = glm::length(o->transform().localPosition() - start);
      largest = std::max(largest, offset);
      // The strength limits the length of the whole offset, not each axis separately; the small
      // extra allows for rounding.
      EXPECT_LE(offset, 0.2f + 1e-5f);
    }
    EXPECT_GT(largest, 0.05f);  // it did shake
    Frames(1);
    // Both modes have to land on the start, even the one whose shaking does not fade towards the
    // end.
    EXPECT_EQ(o->transform().localPosition(), start);
  }
}

TEST_F(TweenTest, ShakeWithAZeroStrengthAxisLeavesThatAxisAlone) {
  GameObject* o = Make("o", Vec3(1, 2, 3));
  Tweens().ShakePosition(o->transform(), 0.5f, Vec3(0.5f, 0, 0), 10);
  bool movedX = false;
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    // Checked exactly and on each frame, because an axis that only returned at the end would still
    // have been disturbed.
    EXPECT_EQ(o->transform().position().y, 2.0f);
    EXPECT_EQ(o->transform().position().z, 3.0f);
    // Collected over the frames, since x is back at 1 by the last one.
    movedX = movedX || o->transform().position().x != 1.0f;
  }
  EXPECT_TRUE(movedX);
}

TEST_F(TweenTest, ShakeIsReproducibleWithTheSameSeed) {
  std::vector<Vec3> runs[2];
  for (auto& run : runs) {
    // random_ is the global source the fixture installs, and the shake draws from it. Seeding it
    // again before each run replays the same numbers.
    random_.Seed(7);
    GameObject* o = Make("o");
    Tweens().ShakePosition(o->transform(), 0.3f, 1.0f);
    // 18 frames are the full 0.3 s, so the first shake is finished before the second run begins.
    for (int i = 0; i < 18; ++i) {
      Frames(1);
      run.push_back(o->transform().position());
    }
  }
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(TweenTest, PunchScaleSpringsBackToTheOriginalScale) {
  GameObject* o = Make("punched");
  o->transform().SetLocalScale(Vec3(1.5f));
  Tweens().PunchScale(o->transform(), Vec3(0.3f), 0.4f, 10, 1.0f);
  // Both start beyond the possible range, so the first frame replaces them.
  float largest = 0, smallest = 10;
  // 23 of the 24 frames; the last one is left for the exact check.
  for (int i = 0; i < 23; ++i) {
    Frames(1);
    largest = std::max(largest, o->transform().localScale().x);
    smallest = std::min(smallest, o->transform().localScale().x);
  }
  EXPECT_GT(largest, 1.6f);
  EXPECT_LT(smallest, 1.45f);  // elasticity 1 swings past the original
  // The original 1.5 plus the full punch of 0.3.
  EXPECT_LE(largest, 1.8f + 1e-5f);
  Frames(1);
  EXPECT_EQ(o->transform().localScale(), Vec3(1.5f));

  GameObject* p = Make("p", Vec3(0, 1, 0));
  // Elasticity 0 this time; the return to the start must be just as exact.
  Tweens().PunchPosition(p->transform(), Vec3(0, 0.5f, 0), 0.3f, 5, 0.0f);
  Frames(18);
  EXPECT_EQ(p->transform().localPosition(), Vec3(0, 1, 0));
}

TEST_F(TweenTest, ValueTweensThroughGetterAndSetter) {
  float number = 2.0f;
  Vec3 vector(0);
  Color color(1, 0, 0, 1);
  Color faded(0.2f, 0.4f, 0.6f, 1.0f);
  Tweens().To([&] { return number; }, [&](float v) { number = v; }, 10.0f, 0.5f).SetEase(Ease::Linear);
  Tweens().To([&] { return vector; }, [&](const Vec3& v) { vector = v; }, Vec3(1, 2, 3), 0.5f);
  Tweens().To([&] { return color; }, [&](const Color& c) { color = c; }, Color(0, 0, 1, 0.5f), 0.5f);
  // No target object is given, so this fade depends on its getter and setter alone.
  Tweens().FadeTo(nullptr, [&] { return faded; }, [&](const Color& c) { faded = c; }, 0.0f, 0.5f);
  Frames(15);
  // Half way from 2 to 10.
  EXPECT_NEAR(number, 6.0f, 1e-4f);
  faded.r = 0.9f;  // changed by someone else mid-fade: the fade only owns alpha
  Frames(15);
  EXPECT_EQ(number, 10.0f);
  EXPECT_EQ(vector, Vec3(1, 2, 3));
  EXPECT_EQ(color, Color(0, 0, 1, 0.5f));
  // The red written from outside survives and alpha alone reaches 0, so the fade has to read the
  // colour afresh through the getter before each write.
  EXPECT_EQ(faded, Color(0.9f, 0.4f, 0.6f, 0.0f));

  float counter = 5.0f;
  Tweens().To([&] { return counter; }, [&](float v) { counter = v; }, 3.0f, 0.1f).SetRelative();
  Frames(6);
  // Relative values add to the start as well: 5 + 3.
  EXPECT_EQ(counter, 8.0f);
}

TEST_F(TweenTest, MissingGetterOrSetterWarnsAndReturnsAStaleHandle) {
  LogCapture log;
  // An empty function stands for the missing getter. The call has to refuse it up front, without
  // taking a slot, because calling an empty std::function throws.
  TweenHandle h = Tweens().To(std::function<float()>(), [](float) {}, 1.0f, 1.0f);
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_EQ(Tweens().activeTweenCount(), 0);
}

// ----- Kill, complete, keep alive ---------------------------------------------

TEST_F(TweenTest, KillStopsWithoutCompletion) {
  GameObject* o = Make("o");
  int completions = 0, kills = 0;
  TweenHandle h = Tweens().MoveX(o->transform(), 1.0f, 1.0f).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
  Frames(30);
  // Taken before the kill, so that the exact comparison later shows the object frozen where it
  // was.
  const float where = o->transform().position().x;
  EXPECT_TRUE(Tweens().Kill(h));
  Frames(60);
  EXPECT_EQ(o->transform().position().x, where);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(kills, 1);
  // A second kill reports false and must not fire OnKill again.
  EXPECT_FALSE(Tweens().Kill(h));  // already gone
  EXPECT_EQ(kills, 1);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndFirst) {
  GameObject* o = Make("o");
  int completions = 0;
  // The long delay keeps the tween waiting when it is killed, so completing has to skip the rest
  // of the delay as well as the motion.
  TweenHandle h = Tweens().MoveX(o->transform(), 3.0f, 1.0f).SetDelay(5.0f).OnComplete([&] { ++completions; });
  Frames(2);
  h.Kill(true);
  EXPECT_EQ(o->transform().position().x, 3.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, CompleteFiresCompletionOnce) {
  GameObject* o = Make("o");
  int completions = 0, kills = 0;
  TweenHandle h = Tweens().MoveX(o->transform(), 2.0f, 1.0f).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
  Frames(10);
  EXPECT_TRUE(Tweens().Complete(h));
  EXPECT_EQ(o->transform().position().x, 2.0f);
  // Auto-kill has already freed the tween, so its handle is stale and both ways of completing it
  // do nothing.
  EXPECT_FALSE(Tweens().Complete(h));
  h.Complete();
  Frames(60);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(kills, 1);  // auto-kill after completion

  // Kept alive: a second Complete is refused, completion still once.
  int kept = 0;
  TweenHandle k = Tweens().MoveX(o->transform(), 0.0f, 1.0f).SetAutoKill(false).OnComplete([&] { ++kept; });
  EXPECT_TRUE(Tweens().Complete(k));
  // Refused for another reason than above: the handle is still valid, but the tween is already
  // complete.
  EXPECT_FALSE(Tweens().Complete(k));
  Frames(10);
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(k.IsActive());
}

TEST_F(TweenTest, KeptAliveAfterCompletionForQueries) {
  GameObject* o = Make("o");
  TweenHandle h = Tweens().MoveX(o->transform(), 1.0f, 0.5f).SetAutoKill(false);
  Frames(15);
  // A share of the time, not of the eased path; the position at this point is already at 0.75.
  EXPECT_NEAR(h.ElapsedPercentage(), 0.5f, 1e-4f);
  EXPECT_FALSE(h.IsComplete());
  EXPECT_TRUE(h.IsPlaying());
  Frames(30);
  EXPECT_TRUE(h.IsActive());
  EXPECT_TRUE(h.IsComplete());
  EXPECT_FALSE(h.IsPlaying());
  EXPECT_EQ(h.ElapsedPercentage(), 1.0f);
  // 45 frames are 0.75 s, yet the elapsed time stops at the duration of 0.5 s.
  EXPECT_FLOAT_EQ(h.Elapsed(), 0.5f);
  // A kept tween goes on counting as active until it is killed explicitly.
  EXPECT_EQ(Tweens().activeTweenCount(), 1);
  h.Kill();
  EXPECT_FALSE(h.IsActive());
  EXPECT_EQ(Tweens().activeTweenCount(), 0);
}

TEST_F(TweenTest, PauseAndPlay) {
  GameObject* o = Make("o");
  TweenHandle h = Tweens().MoveX(o->transform(), 1.0f, 1.0f).SetEase(Ease::Linear);
  Frames(15);
  h.Pause();
  // One second of frames, long enough to finish the tween if the pause did not hold.
  Frames(60);
  EXPECT_NEAR(o->transform().position().x, 0.25f, 1e-4f);
  EXPECT_FALSE(h.IsPlaying());
  h.Play();
  // Together with the first 15 these make the 60 frames of the full duration; the paused ones do
  // not count.
  Frames(45);
  EXPECT_EQ(o->transform().position().x, 1.0f);
}

TEST_F(TweenTest, KillAllByTargetSparesOtherTargets) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  int completions = 0;
  Tweens().MoveX(a->transform(), 1.0f, 1.0f).OnComplete([&] { ++completions; });
  Tweens().Scale(a->transform(), 2.0f, 1.0f).OnComplete([&] { ++completions; });
  float value = 0;
  // A value tween moves no object of its own; passing a as its target is what makes KillAll(a)
  // find it.
  Tweens().To(a, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
  TweenHandle other = Tweens().MoveX(b->transform(), 1.0f, 1.0f);
  EXPECT_TRUE(Tweens().IsTweening(a));
  EXPECT_EQ(Tweens().KillAll(a), 3);
  EXPECT_FALSE(Tweens().IsTweening(a));
  EXPECT_TRUE(other.IsActive());
  Frames(60);
  EXPECT_EQ(completions, 0);
  // Killed before the first frame, so the object never moved.
  EXPECT_EQ(a->transform().position().x, 0.0f);
  EXPECT_EQ(b->transform().position().x, 1.0f);

  // With completion: every tween of the target lands on its end.
  Tweens().MoveX(a->transform(), 5.0f, 1.0f).OnComplete([&] { ++completions; });
  EXPECT_EQ(Tweens().KillAll(a, true), 1);
  EXPECT_EQ(a->transform().position().x, 5.0f);
  EXPECT_EQ(completions, 1);
  // The cast gives the null pointer the type of a target; a null target matches nothing.
  EXPECT_EQ(Tweens().KillAll(static_cast<const Object*>(nullptr)), 0);
}

TEST_F(TweenTest, KillAllKillsEverything) {
  GameObject* a = Make("a");
  int kills = 0;
  Tweens().MoveX(a->transform(), 1.0f, 1.0f).OnKill([&] { ++kills; });
  Tweens().CreateSequence().Append(Tweens().MoveY(a->transform(), 1.0f, 1.0f)).OnKill([&] { ++kills; });
  // The sequence counts as one, and the move inside it is neither counted nor reported separately.
  EXPECT_EQ(Tweens().KillAll(), 2);
  EXPECT_EQ(kills, 2);
  EXPECT_EQ(Tweens().activeTweenCount(), 0);
  EXPECT_EQ(Tweens().activeSequenceCount(), 0);
}

// ----- Callbacks that kill or create -----------------------------------------

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
  GameObject* a = Make("a");
  GameObject* b = Make("b");
  GameObject* c = Make("c");
  TweenHandle longOne = Tweens().MoveX(b->transform(), 1.0f, 1.0f);
  TweenHandle replacement;
  int bCompleted = 0;
  longOne.OnComplete([&] { ++bCompleted; });
  // In one callback during the tick, another running tween is killed and a new one created, so
  // both changes reach the service while it is going through its tweens.
  Tweens().MoveX(a->transform(), 1.0f, 0.1f).OnComplete([&] {
    Tweens().Kill(longOne);
    replacement = Tweens().MoveX(c->transform(), 2.0f, 0.1f);
  });
  // A tween that kills itself from its own update.
  int updates = 0;
  // Declared before the tween is made, so the lambda can hold it by reference; it is assigned by
  // the time the first update runs.
  TweenHandle self;
  self = Tweens().MoveY(c->transform(), 1.0f, 1.0f).OnUpdate([&] {
    if (++updates == 3) self.Kill();
  });
  // Six frames are the 0.1 s after which the first move completes and triggers the changes.
  Frames(6);
  EXPECT_FALSE(longOne.IsActive());
  EXPECT_TRUE(replacement.IsActive());
  EXPECT_FALSE(self.IsActive());
  EXPECT_EQ(updates, 3);
  // The replacement starts with the tick after its creation and needs six frames of its own.
  Frames(6);
  EXPECT_EQ(c->transform().position().x, 2.0f);
  EXPECT_EQ(bCompleted, 0);
  Frames(60);
  EXPECT_EQ(updates, 3);
}

TEST_F(TweenTest, KillAllFromACallbackDuringATick) {
  GameObject* a = Make("a");
  std::vector<TweenHandle> handles;
  int completions = 0;
  for (int i = 0; i < 10; ++i) {
    // Durations run from 0.5 to 1.4 s, so the first finishes alone while the other nine are still
    // running.
    handles.push_back(Tweens().MoveX(a->transform(), 1.0f, 0.5f + 0.1f * i).OnComplete([&] {
      ++completions;
      Tweens().KillAll(a);  // the first to finish takes the others with it
    }));
  }
  // Within this second several of the others would have completed too, had the kill not reached
  // them.
  Frames(60);
  EXPECT_EQ(completions, 1);
  for (const TweenHandle& h : handles) EXPECT_FALSE(h.IsActive());
  // The pool is usable afterwards and slots are reused.
  TweenHandle next = Tweens().MoveX(a->transform(), 0.0f, 0.1f);
  EXPECT_TRUE(next.IsActive());
  Frames(6);
  EXPECT_EQ(a->transform().position().x, 0.0f);
}

TEST_F(TweenTest, OnKillMayStartANewTween) {
  GameObject* a = Make("a");
  TweenHandle follow;
  // The new tween is made while the old one is being taken down. It must get a valid slot of its
  // own and not be swept away with the old one.
  TweenHandle h = Tweens().MoveX(a->transform(), 1.0f, 1.0f).OnKill([&] {
    follow = Tweens().MoveY(a->transform(), 1.0f, 0.1f);
  });
  h.Kill();
  EXPECT_TRUE(follow.IsActive());
  Frames(6);
  EXPECT_EQ(a->transform().position().y, 1.0f);
}

// ----- Target lifetime -------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetKillsTheTweenSilently) {
  GameObject* doomed = Make("doomed");
  Transform& transform = doomed->transform();
  int callbacks = 0;
  TweenHandle move = Tweens().Move(transform, Vec3(5), 1.0f).OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; })
                         .OnUpdate([&] { ++callbacks; });
  // Complete after six frames and then merely kept, so it is idle when its target is destroyed.
  TweenHandle kept = Tweens().Scale(transform, 2.0f, 0.1f).SetAutoKill(false);
  Frames(10);
  const int before = callbacks;
  scene_.Destroy(doomed);
  Frames(1);  // destroyed objects linger until the end of the frame
  scene_.EndFrame();
  Frames(1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(kept.IsActive());  // completed-and-kept tweens die with their target too
  EXPECT_EQ(callbacks, before + 1);  // the update of the frame before the end of frame, nothing after
  EXPECT_EQ(Tweens().activeTweenCount(), 0);
  // Nothing is compared here: ticking on must simply not touch the object that is gone.
  Frames(60);
}

TEST_F(TweenTest, DestroyedComponentTargetKillsValueTween) {
  struct Holder : Component {
    float value = 0;
  };
  GameObject* o = Make("o");
  Holder* holder = o->AddComponent<Holder>();
  // The target is the component, while the lambdas hold a bare pointer to it. Only the target link
  // tells the service when that pointer stops being valid.
  TweenHandle h = Tweens().To(holder, [holder] { return holder->value; }, [holder](float v) { holder->value = v; }, 1.0f, 1.0f);
  Frames(5);
  // Removes the component alone; the game object that carried it lives on.
  scene_.Destroy(holder);
  scene_.EndFrame();
  Frames(5);  // would write through a dangling pointer if it ran
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, SetTargetTiesATargetlessTweenToAnObject) {
  GameObject* owner = Make("owner");
  float value = 0;
  // Made without a target, so KillAll(owner) can find it only through SetTarget.
  TweenHandle h = Tweens().To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetTarget(owner);
  EXPECT_EQ(Tweens().KillAll(owner), 1);
  EXPECT_FALSE(h.IsActive());
}

// ----- Handles and capacity --------------------------------------------------

TEST_F(TweenTest, StaleHandlesAreHarmless) {
  GameObject* o = Make("o");
  TweenHandle none;
  EXPECT_FALSE(none.IsActive());
  // Each setter on an empty handle does nothing and still returns a handle, so the chain runs to
  // its end.
  none.SetEase(Ease::InBack).SetDelay(1).SetLoops(3).OnComplete([] { FAIL(); }).Kill();
  EXPECT_EQ(none.Elapsed(), 0.0f);
  EXPECT_EQ(none.ElapsedPercentage(), 0.0f);
  EXPECT_FALSE(none.IsComplete());

  TweenHandle old = Tweens().MoveX(o->transform(), 1.0f, 1.0f);
  old.Kill();
  // The freed slot goes to the next tween; the old handle must not reach it.
  TweenHandle fresh = Tweens().MoveX(o->transform(), 2.0f, 0.5f);
  // The slot number is the same, and the generation alone tells the two handles apart.
  EXPECT_EQ(fresh.index, old.index);
  EXPECT_NE(fresh.generation, old.generation);
  old.SetDelay(10).OnComplete([] { FAIL() << "stale handle reached a new tween"; }).Pause();
  EXPECT_FALSE(Tweens().Kill(old));
  EXPECT_FALSE(Tweens().Complete(old));
  EXPECT_TRUE(fresh.IsActive());
  // Would not be enough if the delay of 10 s or the pause had reached the new tween.
  Frames(30);
  EXPECT_EQ(o->transform().position().x, 2.0f);
  EXPECT_FALSE(fresh.IsActive());
}

TEST_F(TweenTest, CapacityGrowsWithOneWarning) {
  Tweens().SetCapacity(4, 2);
  GameObject* o = Make("o");
  LogCapture log;
  std::vector<TweenHandle> handles;
  for (int i = 0; i < 4; ++i) handles.push_back(Tweens().MoveX(o->transform(), 1.0f, 0.5f));
  // Filling the pool to its last slot is no reason to warn; the fifth tween below is the first
  // that does not fit.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
  for (int i = 0; i < 4; ++i) handles.push_back(Tweens().MoveY(o->transform(), 1.0f, 0.5f));
  EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.Contains("tweens"));
  // Doubled from 4 to 8, which holds all the tweens, so there is one warning and not four.
  EXPECT_EQ(Tweens().tweenCapacity(), 8);
  for (int i = 0; i < 3; ++i) Tweens().CreateSequence();
  // Sequences have a pool of their own: the third one exceeds its 2 slots and warns once more.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
  EXPECT_TRUE(log.Contains("sequences"));
  // Handles given out before the growth must still find their tweens.
  for (const TweenHandle& h : handles) EXPECT_TRUE(h.IsActive());
  Frames(30);
  EXPECT_EQ(o->transform().position(), Vec3(1, 1, 0));
}

TEST_F(TweenTest, ManyMoreTweensThanSlotsStillRun) {
  Tweens().SetCapacity(10, 2);
  LogCapture log;
  std::vector<GameObject*> objects;
  for (int i = 0; i < 600; ++i) {
    objects.push_back(Make("o"));
    Tweens().MoveX(objects.back()->transform(), static_cast<float>(i), 0.25f);
  }
  EXPECT_EQ(Tweens().activeTweenCount(), 600);
  Frames(15);
  for (int i = 0; i < 600; ++i) ASSERT_EQ(objects[i]->transform().position().x, static_cast<float>(i));
  EXPECT_EQ(Tweens().activeTweenCount(), 0);
  // From 10 slots it takes 20, 40, 80, 160, 320 and 640 to hold 600 tweens: six doublings.
  EXPECT_LE(log.Count(LogLevel::Warning), 6u);  // one per doubling
}

}  // namespace
}  // namespace engine
