#pragma once
// The one shape of every bounded wait in the flows: try, and while the answer is empty
// (false, null, nothing) wait `interval` seconds on the clock and try again, until the
// answer is there, the budget of seconds has passed, or the stop flag is set.

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "platform/clock.h"

namespace korvane::flow {

// The longest slice a wait sleeps before it looks at the stop flag again.
inline constexpr double kStopCheckSlice = 0.1;
// How often a wait for the client's UI (a window, a list, a value) looks again.
inline constexpr double kSettlePoll = 0.2;
// What is left of a wait below this is rounding, not time to sleep.
inline constexpr double kClockEpsilon = 1e-9;

// Sleeps `seconds` in slices, testing the stop flag before each; false when it was set.
inline bool sleep_unless_stopped(platform::Clock& clock, double seconds, const std::atomic<bool>* stop) {
    const double until = clock.steady_seconds() + seconds;
    for (;;) {
        if (stop != nullptr && stop->load()) return false;
        const double left = until - clock.steady_seconds();
        if (left <= kClockEpsilon) return true;
        clock.sleep(stop != nullptr ? std::min(left, kStopCheckSlice) : left);
    }
}

// Returns the last answer of fn: a truthy one, or the empty one of the final try.
// fn is always tried at least once; a budget of 0 tries exactly once. A stop set during a
// wait ends it at once, with the empty answer of the last try.
template <class Fn>
auto retry_until(platform::Clock& clock, double budget, double interval, const std::atomic<bool>* stop, Fn&& fn)
    -> std::decay_t<decltype(fn())> {
    const double start = clock.steady_seconds();
    for (;;) {
        auto answer = fn();
        if (answer) return answer;
        const double left = budget - (clock.steady_seconds() - start);
        if (left <= kClockEpsilon) return answer;
        if (!sleep_unless_stopped(clock, std::min(interval, left), stop)) return answer;
    }
}

// Counted form: at most `attempts` tries with `interval` seconds between them.
template <class Fn>
auto retry_times(platform::Clock& clock, int attempts, double interval, const std::atomic<bool>* stop, Fn&& fn)
    -> std::decay_t<decltype(fn())> {
    for (int attempt = 1;; ++attempt) {
        auto answer = fn();
        if (answer || attempt >= attempts) return answer;
        if (!sleep_unless_stopped(clock, interval, stop)) return answer;
    }
}

}  // namespace korvane::flow
