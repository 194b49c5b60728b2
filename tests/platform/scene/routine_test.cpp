/*
 * Drives coroutines frame by frame and checks when a wait resumes and what ends a routine. The
 * fixture resets the static clock, and tests then create a component, start its routines with
 * StartCoroutine and advance the world with Frames at 1/60 s per frame. The routines leave their
 * progress in the shared log or in plain counters, which the tests compare between frames.
 * World::routineCount shows whether a finished or stopped routine is really gone.
 */
#include <gtest/gtest.h>

#include "platform/scene/time.h"
#include "recorder.h"

namespace zen::test {
namespace {

struct Runner : Behaviour {
  CallLog* log = nullptr;
  // Chains a timed wait, a frame wait and a nested routine. Awaiting Child runs it at once up to
  // its own first wait, and Steps goes on in the same frame in which Child ends.
  Routine Steps() {
    log->Add("begin");
    co_await WaitForSeconds(0.1f);
    log->Add("after 0.1s");
    co_await NextFrame{};
    log->Add("next frame");
    co_await Child();
    log->Add("after child");
  }
  Routine Child() {
    log->Add("child");
    co_await WaitForFixedUpdate{};
    log->Add("child after fixed step");
  }
  // Counts before it waits, so a successful start already makes ticks 1, and a value of 0 proves
  // that the body never ran.
  Routine Forever() {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Routine EndOfFrameMark() {
    co_await WaitForEndOfFrame{};
    endOfFrameAt = Time::frameCount();
  }
  Routine Realtime(float s) {
    co_await WaitForSecondsRealtime(s);
    realtimeDone = true;
  }
  int ticks = 0;
  // Stays -1 until the routine resumes, a value the frame counter cannot be mistaken for.
  int64_t endOfFrameAt = -1;
  bool realtimeDone = false;
};

class Routines : public ::testing::Test {
 protected:
  // Time is static and carries over from test to test, so frame counts and waits would otherwise
  // start from an earlier test's clock.
  void SetUp() override { Time::Reset(); }
  CallLog log;  // outlives the world, whose teardown still reports callbacks
  World world;
  Runner* MakeRunner() {
    auto* r = GameObject::Create("runner")->AddComponent<Runner>();
    // Steps and Child dereference this pointer, so it has to be set before they are started.
    r->log = &log;
    return r;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame(1.f / 60.f);
  }
};

TEST_F(Routines, RunSynchronouslyToTheFirstWaitThenFollowTheClock) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Steps());
  EXPECT_EQ(log.Joined(), "begin");
  Frames(5);  // 5/60 s < 0.1 s
  EXPECT_EQ(log.Joined(), "begin");
  Frames(1);  // 0.1 s reached
  EXPECT_EQ(log.Joined(), "begin after 0.1s");
  // One frame yields two entries: the frame wait ends, and the awaited child runs up to its
  // fixed-step wait without another frame passing.
  Frames(1);
  EXPECT_EQ(log.Joined(), "begin after 0.1s next frame child");
  Frames(2);  // a fixed step happens within two frames of 1/60 s
  EXPECT_EQ(log.Joined(), "begin after 0.1s next frame child child after fixed step after child");
  EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(Routines, StoppedByStopAllDeactivationAndDestruction) {
  struct Case {
    const char* how;
  } cases[] = {{"stop"}, {"deactivate"}, {"destroy"}, {"disable"}};
  // The cases share one world, so each must leave no routine behind or the count check of the next
  // one fails too.
  for (auto& c : cases) {
    Runner* r = MakeRunner();
    r->StartCoroutine(r->Forever());
    Frames(3);
    int before = r->ticks;
    std::string how = c.how;
    if (how == "stop") r->StopAllCoroutines();
    if (how == "deactivate") r->gameObject().SetActive(false);
    // The runner is gone once the following frames have run, so the checks below must not touch r
    // in this case.
    if (how == "destroy") Destroy(&r->gameObject());
    if (how == "disable") r->SetEnabled(false);
    Frames(3);
    if (how == "disable") {
      EXPECT_GT(r->ticks, before) << "disabling a component does not stop its routines";
      // The routine is still running here, so only destroying its object brings the routine count
      // back to zero.
      DestroyImmediate(&r->gameObject());
    } else if (how != "destroy") {
      EXPECT_EQ(r->ticks, before) << how;
      r->gameObject().SetActive(true);
      Frames(2);
      EXPECT_EQ(r->ticks, before) << how << ": a stopped routine does not come back";
      DestroyImmediate(&r->gameObject());
    }
    EXPECT_EQ(world.routineCount(), 0u) << how;
  }
}

TEST_F(Routines, SecondsFreezeAtTimeScaleZeroButRealtimeRuns) {
  Runner* r = MakeRunner();
  r->StartCoroutine(r->Steps());
  r->StartCoroutine(r->Realtime(0.1f));
  Time::SetTimeScale(0);
  // 30 frames are 0.5 s of unscaled time, well past the 0.1 s real-time wait, while scaled time
  // stands still.
  Frames(30);
  EXPECT_EQ(log.Joined(), "begin");
  EXPECT_TRUE(r->realtimeDone);
  Time::SetTimeScale(1);
  // 7 frames give about 0.117 s, enough for the scaled wait. Later steps may have logged by then,
  // so only the start of the text is compared.
  Frames(7);
  EXPECT_EQ(log.Joined().rfind("begin after 0.1s", 0), 0u);
}

TEST_F(Routines, EndOfFrameResumesInTheSameFrame) {
  Runner* r = MakeRunner();
  Frames(1);
  r->StartCoroutine(r->EndOfFrameMark());
  // Read between frames. The next frame raises the counter by one, so a resume within that frame
  // records started + 1 and one delayed by a frame would record started + 2.
  int64_t started = Time::frameCount();
  Frames(1);
  EXPECT_EQ(r->endOfFrameAt, started + 1);
}

TEST_F(Routines, WaitUntilAndStopOfOneRoutine) {
  struct Waiter : Behaviour {
    bool ready = false, done = false, other = false;
    Routine A() {
      co_await WaitUntil([this] { return ready; });
      done = true;
    }
    Routine B() {
      co_await WaitForSeconds(0.05f);
      other = true;
    }
  };
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  w->StartCoroutine(w->A());
  RoutineHandle b = w->StartCoroutine(w->B());
  // B is already suspended in its wait. The 5 frames below last about 0.083 s, longer than its
  // 0.05 s, so it would have set other if the stop had failed.
  w->StopCoroutine(b);
  Frames(5);
  EXPECT_FALSE(w->done);
  EXPECT_FALSE(w->other);
  w->ready = true;
  Frames(1);
  EXPECT_TRUE(w->done);
}

TEST_F(Routines, RoutineThatDestroysItsOwnObjectEndsSafely) {
  struct Suicide : Behaviour {
    Routine Go() {
      co_await NextFrame{};
      // The component is destroyed while its own routine is executing. From here on the body must
      // not use this, and the coroutine frame has to last until the next suspension.
      DestroyImmediate(&gameObject());
      co_await NextFrame{};
      ADD_FAILURE() << "must not resume after its owner is gone";
    }
  };
  auto* s = GameObject::Create("s")->AddComponent<Suicide>();
  s->StartCoroutine(s->Go());
  Frames(4);
  EXPECT_EQ(world.routineCount(), 0u);
  EXPECT_EQ(GameObject::Find("s"), nullptr);
}

TEST_F(Routines, StartingOnAnInactiveObjectIsRefused) {
  Runner* r = MakeRunner();
  r->gameObject().SetActive(false);
  Log::SetEcho(false);
  // The returned handle tests false, and ticks shows that the body did not run even to its first
  // wait.
  EXPECT_FALSE(r->StartCoroutine(r->Forever()));
  Log::SetEcho(true);
  EXPECT_EQ(r->ticks, 0);
}

}  // namespace
}  // namespace zen::test
