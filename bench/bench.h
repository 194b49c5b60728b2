// The figures harness of zentrilo-bench: each figure is a function that measures something and
// reports one "name: value unit" line per result. `--filter PREFIX` runs figures by name prefix.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>

namespace zen::bench {

/// Prints "name: value unit" and records it for the run's summary.
void Report(const char* name, double value, const char* unit);

/// Registers a figure; used through ZEN_FIGURE.
struct FigureRegistrar {
  FigureRegistrar(const char* name, void (*fn)());
};

/// Seconds elapsed while running fn once.
template <class F>
double Seconds(F&& fn) {
  auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

/// Median of `runs` timings of fn, in seconds: robust against a noisy neighbour.
double MedianSeconds(int runs, const std::function<void()>& fn);

/// Heap allocations counted by the harness's operator new since the program started.
long long AllocationCount();
/// Allocations made by Bullet through its own allocator since the program started.
long long BulletAllocationCount();

/// With ZEN_BENCH_ALLOC_TRACE=FILE set, records the call stack of every allocation between
/// TraceAllocations(true) and TraceAllocations(false) and appends them to FILE; otherwise nothing.
void TraceAllocations(bool on);

}  // namespace zen::bench

#define ZEN_FIGURE(name)                                                                \
  static void zen_figure_##name();                                                      \
  static ::zen::bench::FigureRegistrar zen_figure_reg_##name(#name, zen_figure_##name); \
  static void zen_figure_##name()
