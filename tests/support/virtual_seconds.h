#pragma once
// Time measured on the virtual clock, exact to its microsecond: the clock adds up its sleeps in
// doubles, so 10 sleeps of 0.2 s read 2.0000000000000284 s apart. A bound "within N seconds"
// holds for a span of exactly N.

#include <cmath>

namespace korvane::testing {

inline double virtual_span(double from, double to) { return std::round((to - from) * 1e6) / 1e6; }

}  // namespace korvane::testing
