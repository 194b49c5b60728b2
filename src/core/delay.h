// A shared, immutable delay for timed routines: any number of routines may await the same one at once.
#pragma once

#include "platform/scene/routine.h"

/// A delay in scaled game seconds; `co_await PV::wait_1s;` waits that long.
struct Delay {
  float seconds = 0;
  /// Each await makes its own engine wait, so the shared value is never changed.
  zen::WaitForSeconds operator co_await() const { return zen::WaitForSeconds(seconds); }
};
