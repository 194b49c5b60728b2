// zentrilo-bench: runs the registered figures (all, or those whose name starts with --filter).
#include <LinearMath/btAlignedAllocator.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "bench.h"

namespace {
// Constant initialisation makes the counter ready before any static constructor can call operator
// new. Relaxed order is enough because only the total matters.
std::atomic<long long> g_allocs{0};
// Bullet allocates through its own allocator, not operator new: counted apart.
std::atomic<long long> g_bulletAllocs{0};
void* BulletAlloc(size_t n) {
  g_bulletAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n);
}
void BulletFree(void* p) { std::free(p); }

// Allocation call stacks of a traced stretch (ZEN_BENCH_ALLOC_TRACE=FILE): written to FILE as
// "count module+offset ..." lines, for addr2line, when the stretch ends.
constexpr int kTraceDepth = 14, kTraceMax = 4096;
// Traces live in fixed static storage, so keeping one needs no heap allocation of its own.
struct Trace {
  void* frames[kTraceDepth];
  int depth;
};
Trace g_traces[kTraceMax];
int g_traceCount = 0;
bool g_tracing = false;
// backtrace may itself allocate, which would re-enter operator new and RecordTrace; this flag
// stops that recursion on the same thread.
thread_local bool t_inTrace = false;

void RecordTrace() {
  // Once 4096 traces are held, later ones are dropped, while g_allocs goes on counting.
  if (!g_tracing || t_inTrace || g_traceCount >= kTraceMax) return;
  t_inTrace = true;
  Trace& t = g_traces[g_traceCount++];
  t.depth = backtrace(t.frames, kTraceDepth);
  t_inTrace = false;
}

struct Figure {
  const char* name;
  void (*fn)();
};
// ZEN_FIGURE registrars run during static initialisation, in no fixed order between source files.
// Building the vector on first use guarantees it exists for whichever comes first.
std::vector<Figure>& Figures() {
  static std::vector<Figure> f;
  return f;
}
}  // namespace

void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  RecordTrace();
  // malloc(0) may return null, but operator new must not, so a zero size asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Goes straight to malloc rather than through the single-object form, so an array counts once.
void* operator new[](std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  RecordTrace();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace zen::bench {

void Report(const char* name, double value, const char* unit) {
  // Four significant digits: 0.0123456 prints as 0.01235 and 12346 as 1.235e+04.
  std::printf("%s: %.4g %s\n", name, value, unit);
  std::fflush(stdout);
}

// Keeps the pointer, not a copy; ZEN_FIGURE passes a string literal, which lives as long as the
// program.
FigureRegistrar::FigureRegistrar(const char* name, void (*fn)()) { Figures().push_back({name, fn}); }

double MedianSeconds(int runs, const std::function<void()>& fn) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) t.push_back(Seconds(fn));
  std::sort(t.begin(), t.end());
  // 31 runs give index 15, the true middle; an even count gives the upper of the two middle
  // values. runs must be at least 1.
  return t[t.size() / 2];
}

long long AllocationCount() { return g_allocs.load(std::memory_order_relaxed); }
long long BulletAllocationCount() { return g_bulletAllocs.load(std::memory_order_relaxed); }

void TraceAllocations(bool on) {
  static const char* file = std::getenv("ZEN_BENCH_ALLOC_TRACE");
  if (!file) return;
  if (on) {
    void* warm[2];
    t_inTrace = true;
    backtrace(warm, 2);  // loads the unwinder, which allocates, before the stretch
    t_inTrace = false;
    g_traceCount = 0;
    g_tracing = true;
    return;
  }
  // Stops recording before the file is opened, so allocations made while writing stay out of the
  // trace.
  g_tracing = false;
  std::FILE* out = std::fopen(file, "a");
  if (!out) return;
  for (int i = 0; i < g_traceCount; ++i) {
    std::fprintf(out, "trace");
    // Frame 0 lies in the recording code itself and says nothing about the caller.
    for (int f = 1; f < g_traces[i].depth; ++f) {
      Dl_info info{};
      void* a = g_traces[i].frames[f];
      // A return address points just past its call, so one is subtracted to make the offset fall
      // inside the calling instruction. Addresses with no known module are printed raw.
      if (dladdr(a, &info) && info.dli_fname)
        std::fprintf(out, " %s+0x%lx", info.dli_fname, (unsigned long)((char*)a - (char*)info.dli_fbase) - 1);
      else
        std::fprintf(out, " ?%p", a);
    }
    std::fprintf(out, "\n");
  }
  std::fclose(out);
}

}  // namespace zen::bench

int main(int argc, char** argv) {
  btAlignedAllocSetCustom(BulletAlloc, BulletFree);  // before any physics world exists
  std::string filter;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--filter") && i + 1 < argc)
      filter = argv[++i];
    else if (!std::strncmp(argv[i], "--filter=", 9))
      filter = argv[i] + 9;
    else if (!std::strcmp(argv[i], "--list"))
      list = true;
    else if (!std::strcmp(argv[i], "--help")) {
      std::printf(
          "usage: zentrilo-bench [--filter PREFIX] [--list]\n"
          "Prints one \"name: value unit\" line per figure. PREFIX matches the figure group\n"
          "(e.g. runtime, physics) or the start of a printed name (e.g. physics.step).\n");
      return 0;
    }
  }
  auto& figs = Figures();
  // Registration order varies with linking; sorting fixes it and puts battle_step before
  // battle_step_mixed, which reuses its result.
  std::sort(figs.begin(), figs.end(),
            [](const Figure& a, const Figure& b) { return std::strcmp(a.name, b.name) < 0; });
  int ran = 0;
  for (auto& f : figs) {
    std::string n = f.name;
    std::string dotted = n;
    std::replace(dotted.begin(), dotted.end(), '_', '.');
    // The filter may begin the figure's name, begin its dotted form, or extend the dotted form:
    // "audio.mix_64" starts with "audio.mix" and so selects audio_mix. A selected figure runs
    // whole, printing all its results.
    if (!filter.empty() && n.rfind(filter, 0) != 0 && dotted.rfind(filter, 0) != 0 &&
        filter.rfind(dotted.substr(0, filter.size()), 0) != 0)
      continue;
    if (list) {
      std::printf("%s\n", f.name);
      continue;
    }
    f.fn();
    ++ran;
  }
  // A filter that selects nothing fails the run, so a mistyped name is not taken for success; with
  // --list it just prints nothing.
  if (!list && ran == 0) {
    std::fprintf(stderr, "zentrilo-bench: no figure matches \"%s\"\n", filter.c_str());
    return 1;
  }
  return 0;
}
