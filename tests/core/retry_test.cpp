// The bounded waits of the flows: an answer ends the wait, the budget ends it, and the
// operator's stop ends it at once, also in the middle of a long interval.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

#include "platform/clock.h"
#include "utils/flow/retry.h"

namespace korvane::testing {
namespace {

// A virtual clock on which the operator presses 停止 once `stop_at` seconds have passed.
class StoppingClock final : public platform::Clock {
public:
    StoppingClock(std::atomic<bool>& stop, double stop_at) : stop_(stop), stop_at_(stop_at) {}
    double steady_seconds() const override { return inner_.steady_seconds(); }
    platform::LocalTime local_now() const override { return inner_.local_now(); }
    void sleep(double seconds) override {
        inner_.sleep(seconds);
        if (inner_.steady_seconds() >= stop_at_) stop_ = true;
    }

private:
    platform::VirtualClock inner_;
    std::atomic<bool>& stop_;
    double stop_at_;
};

constexpr double kNever = 1e9;

TEST(RetryUntil, EndsAtTheAnswerTheBudgetOrTheStop) {
    struct Case {
        const char* what;
        double budget, interval;
        double answer_at;  // the answer shows from this second on
        double stop_at;
        bool answered;
        double ends_at;
        int tries;
    };
    const Case cases[] = {
        {"answer on the first try", 10, 0.5, 0, kNever, true, 0, 1},
        {"answer after a while", 10, 0.5, 1.2, kNever, true, 1.5, 4},
        {"budget spent: the last try at the budget", 2, 0.5, kNever, kNever, false, 2, 5},
        {"an interval longer than what is left", 1, 0.75, kNever, kNever, false, 1, 3},
        {"budget of 0 tries once", 0, 0.5, kNever, kNever, false, 0, 1},
        {"stop in the middle of a long interval", 60, 5, kNever, 0.95, false, 1.0, 1},
        {"stop before the answer shows", 60, 0.5, 3, 0.95, false, 1.0, 2},
        {"stop set before the call", 60, 5, kNever, 0, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> stop{c.stop_at <= 0};
        StoppingClock clock(stop, c.stop_at);
        int tries = 0;
        const bool answered = flow::retry_until(clock, c.budget, c.interval, &stop, [&] {
            ++tries;
            return clock.steady_seconds() >= c.answer_at;
        });
        EXPECT_EQ(answered, c.answered);
        EXPECT_NEAR(clock.steady_seconds(), c.ends_at, 1e-9);
        EXPECT_EQ(tries, c.tries);
    }
}

TEST(RetryTimes, AStopEndsTheWaitBetweenAttemptsAtOnce) {
    std::atomic<bool> stop{false};
    StoppingClock clock(stop, 0.25);
    int tries = 0;
    const std::optional<int> answer = flow::retry_times(clock, 10, 3.0, &stop, [&]() -> std::optional<int> {
        ++tries;
        return std::nullopt;
    });
    EXPECT_FALSE(answer);
    EXPECT_EQ(tries, 1);
    EXPECT_NEAR(clock.steady_seconds(), 0.3, 1e-9);  // the end of the slice in which the stop came
}

TEST(RetryTimes, WithoutAStopFlagEveryAttemptIsMade) {
    platform::VirtualClock clock;
    int tries = 0;
    const bool answer = flow::retry_times(clock, 4, 0.5, nullptr, [&] { return ++tries == 9; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(tries, 4);
    EXPECT_NEAR(clock.steady_seconds(), 1.5, 1e-9);
}

}  // namespace
}  // namespace korvane::testing
