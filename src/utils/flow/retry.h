#pragma once
// The one shape of every bounded wait in the flows: try, and while the answer is empty
// (false, null, nothing) wait `interval` seconds on the clock and try again, until the
// answer is there, the budget of seconds has passed, or the stop flag is set.

#include <atomic>
#include <type_traits>

#include "platform/clock.h"

namespace korvane::flow {

// Returns the last answer of fn: a truthy one, or the empty one of the final try.
// fn is always tried at least once; a budget of 0 tries exactly once.
template <class Fn>
auto retry_until(platform::Clock& clock, double budget, double interval, const std::atomic<bool>* stop, Fn&& fn)
    -> std::decay_t<decltype(fn())> {
    const double start = clock.steady_seconds();
    for (;;) {
        auto answer = fn();
        if (answer) return answer;
        if ((stop != nullptr && stop->load()) || clock.steady_seconds() - start >= budget) return answer;
        clock.sleep(interval);
    }
}

// Counted form: at most `attempts` tries with `interval` seconds between them.
template <class Fn>
auto retry_times(platform::Clock& clock, int attempts, double interval, const std::atomic<bool>* stop, Fn&& fn)
    -> std::decay_t<decltype(fn())> {
    for (int attempt = 1;; ++attempt) {
        auto answer = fn();
        if (answer || attempt >= attempts || (stop != nullptr && stop->load())) return answer;
        clock.sleep(interval);
    }
}

}  // namespace korvane::flow
