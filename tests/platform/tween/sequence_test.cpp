/*
 * Builds sequences from steps, drives them with whole frames and compares positions, callbacks and
 * handle states with the expected timeline. The cases cover the order of steps, long frames,
 * loops, killing and targets that die midway. They also show the ownership rule: a tween given to
 * a sequence is run and ended by it, and its own handle can no longer kill it.
 */
#include <string>
#include <vector>

#include "tween_fixture.h"

namespace zen::test {
namespace {

TEST_F(TweenTest, SequenceRunsAppendedStepsInOrderWithJoinAndInsertTiming) {
  std::vector<std::string> log;
  auto mark = [&](const char* what) { return [&log, what] { log.push_back(what); }; };
  GameObject* c = GameObject::Create("c");
  Sequence s = Tweens::NewSequence();
  // The resulting timeline has a and b from 0 to 1, c from 1 to 2, the inserted call at 0.5 and
  // the last callback at 2. Join starts with the step before it, and Insert takes an absolute
  // time, so neither makes the sequence longer than 2.
  s.Append(
       Tweens::LocalMoveX(A(), 4, 1).SetEase(Ease::Linear).OnStart(mark("a start")).OnComplete(mark("a end")))
      .Join(Tweens::Scale(B(), 3, 1).SetEase(Ease::Linear).OnStart(mark("b start")))
      .Append(Tweens::LocalMoveX(&c->transform(), 10, 1).SetEase(Ease::Linear).OnStart(mark("c start")))
      .Insert(0.5f, Tweens::DelayedCall(0, mark("inserted")))
      .AppendCallback(mark("last"));
  bool done = false;
  s.OnComplete([&] { done = true; });
  EXPECT_FLOAT_EQ(s.duration(), 2);

  Run(0.5f);
  EXPECT_NEAR(A()->localPosition().x, 2, 1e-4f);  // a and b run together
  EXPECT_NEAR(B()->localScale().x, 2, 1e-4f);
  c->transform().SetLocalPosition({6, 0, 0});  // c takes its start value only when it starts
  Run(1);
  EXPECT_EQ(A()->localPosition().x, 4);
  EXPECT_NEAR(c->transform().localPosition().x, 8, 1e-4f);  // half way from 6 to 10
  Run(0.5f);
  EXPECT_EQ(c->transform().localPosition().x, 10);
  EXPECT_TRUE(done);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "b start", "inserted", "a end", "c start", "last"}));
}

TEST_F(TweenTest, StepsOnOneValueChainEvenWhenOneFrameCrossesThemAll) {
  // The coin shake: local x to -9, then 9, then 0, each 0.1 s.
  std::vector<float> ends;
  Sequence s = Tweens::NewSequence(A());
  for (float x : {-9.f, 9.f, 0.f})
    s.Append(
        Tweens::LocalMoveX(A(), x, 0.1f).OnComplete([&, this] { ends.push_back(A()->localPosition().x); }));
  // One frame of 0.32 s passes all three steps, 0.3 s in total. Each step still has to finish on
  // its own end value before the next one starts, or the recorded ends would not be -9, 9 and 0.
  world.Frame(0.32f);
  EXPECT_EQ(ends, (std::vector<float>{-9, 9, 0}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, KillingASequenceKillsItsChildren) {
  Sequence s = Tweens::NewSequence(A());
  Tween child = Tweens::LocalMoveX(B(), 4, 1).SetEase(Ease::Linear);
  s.Append(child).AppendInterval(1);
  Run(0.25f);
  child.Kill();  // refused: it belongs to the sequence
  EXPECT_TRUE(child.IsActive());
  // The sequence has A as its target while the child moves B, so the kill finds the sequence
  // through A. The child ends with it and is not counted, hence 1.
  EXPECT_EQ(Tweens::Kill(A()), 1);
  EXPECT_FALSE(child.IsActive());
  Run(1);
  // B stays where 0.25 s of the linear move to 4 had brought it: 4 * 0.25 = 1.
  EXPECT_NEAR(B()->localPosition().x, 1, 1e-4f);
  EXPECT_EQ(system().activeCount(), 0u);
}

TEST_F(TweenTest, ALoopingSequenceReplaysItsStepsFromTheirStartValues) {
  int calls = 0;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::LocalMoveX(A(), 2, 0.5f).SetEase(Ease::Linear)).AppendCallback([&] { ++calls; });
  s.SetLoops(3);
  Run(0.75f);
  // A loop lasts 0.5 s, so 0.75 s is half way through the second. The value 1 shows that the step
  // runs from 0 again and not from the 2 it had reached.
  EXPECT_NEAR(A()->localPosition().x, 1, 1e-4f);  // second loop, half way again
  Run(1);
  EXPECT_EQ(A()->localPosition().x, 2);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, ASequenceRefusesTweensThatAlreadyRanOrBelongElsewhere) {
  Log::SetEcho(false);
  Tween running = Tweens::LocalMoveX(A(), 1, 1);
  // Running it for some frames is what makes this tween unfit for a sequence.
  Run(0.25f);
  Sequence s = Tweens::NewSequence();
  s.Append(running);
  Tween owned = Tweens::LocalMoveX(B(), 1, 1);
  Sequence other = Tweens::NewSequence();
  other.Append(owned);
  s.Append(owned);
  Log::SetEcho(true);
  // Both appends were refused and added no time, while the sequence that already owned the second
  // tween keeps its one second.
  EXPECT_FLOAT_EQ(s.duration(), 0);
  EXPECT_FLOAT_EQ(other.duration(), 1);
  EXPECT_TRUE(Log::Contains("only a fresh tween"));
}

TEST_F(TweenTest, AChildWhoseTargetDiesIsSkippedAndTheSequenceGoesOn) {
  bool done = false;
  Sequence s = Tweens::NewSequence();
  s.Append(Tweens::LocalMoveX(A(), 5, 0.5f)).Append(Tweens::LocalMoveX(B(), 5, 0.5f)).OnComplete([&] {
    done = true;
  });
  Run(0.25f);
  // The first step loses its target half way through. The second step and OnComplete must still be
  // reached by 1.25 s.
  DestroyImmediate(a);
  Run(1);
  EXPECT_TRUE(done);
  EXPECT_EQ(B()->localPosition().x, 5);
}

}  // namespace
}  // namespace zen::test
