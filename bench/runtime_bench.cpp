// Runtime figures: Update dispatch against a plain virtual loop, events, routines, frame allocations.
#include <vector>

#include "bench.h"
#include "platform/scene/time.h"
#include "platform/scene/world.h"

namespace {

struct Ticker : zen::Behaviour {
  int n = 0;
  void Update() override { benchmark::DoNotOptimize(++n); }
};

struct Waiter : zen::Behaviour {
  zen::Routine Loop() {
    for (;;) co_await zen::NextFrame{};
  }
};

}  // namespace

ZEN_FIGURE(runtime_update) {
  constexpr int kCount = 10000;
  zen::Time::Reset();
  zen::World w;
  // The baseline: a plain loop of virtual calls over the same components.
  std::vector<zen::Component*> plain;
  for (int i = 0; i < kCount; ++i) plain.push_back(zen::GameObject::Create("t")->AddComponent<Ticker>());
  w.Frame(0);  // Start
  // Nothing else is ticked, so a frame is the Update dispatch plus the fixed bookkeeping.
  zen::Time::SetTimeScale(0);
  double ours = 0, base = 0;
  for (int round = 0; round < 5; ++round) {
    ours += zen::bench::MedianSeconds(21, [&] { w.Frame(1.f / 60.f); });
    base += zen::bench::MedianSeconds(21, [&] {
      for (auto& p : plain) p->Update();
    });
  }
  zen::Time::SetTimeScale(1);
  zen::bench::Report("runtime.update_10k.us", ours / 5 * 1e6, "us");
  zen::bench::Report("runtime.update_10k.ratio", ours / base, "x");
}

ZEN_FIGURE(runtime_event) {
  zen::Event<void(int)> e;
  int sum = 0;
  for (int i = 0; i < 1000; ++i) e.Add([&sum](int v) { sum += v; });
  double t = zen::bench::MedianSeconds(51, [&] { e.Invoke(1); });
  benchmark::DoNotOptimize(sum);
  zen::bench::Report("runtime.event_1k.us", t * 1e6, "us");
}

ZEN_FIGURE(runtime_routines) {
  zen::Time::Reset();
  zen::World w;
  for (int i = 0; i < 10000; ++i) {
    auto* c = zen::GameObject::Create("r")->AddComponent<Waiter>();
    c->StartCoroutine(c->Loop());
  }
  w.Frame(1.f / 60.f);
  // A frame with nothing ticked but the routines: resuming all 10,000 dominates it.
  double t = zen::bench::MedianSeconds(31, [&] { w.Frame(1.f / 60.f); });
  zen::bench::Report("runtime.routines_10k.us", t * 1e6, "us");
}

ZEN_FIGURE(runtime_frame_allocs) {
  zen::Time::Reset();
  zen::World w;
  for (int i = 0; i < 1000; ++i) {
    zen::GameObject* go = zen::GameObject::Create("unit");
    go->AddComponent<Ticker>();
    auto* r = go->AddComponent<Waiter>();
    r->StartCoroutine(r->Loop());
  }
  for (int i = 0; i < 120; ++i) w.Frame(1.f / 60.f);  // warm-up
  long long before = zen::bench::AllocationCount();
  w.Frame(1.f / 60.f);
  zen::bench::Report("runtime.frame_allocs", double(zen::bench::AllocationCount() - before), "allocs");
}
