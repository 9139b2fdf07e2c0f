// The desktop lease's rules: waiters are served in the order they came, a waiter gives up
// when asked, and a holder that asks again on its own thread nests instead of waiting.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "utils/flow/desktop_lease.h"

namespace korvane::testing {
namespace {

using flow::DesktopLease;

void wait_for(const std::function<bool()>& condition) {
    while (!condition()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(DesktopLease, WaitersAreServedInTheOrderTheyCame) {
    DesktopLease lease;
    auto first = lease.acquire([] { return true; });
    ASSERT_TRUE(first);
    std::mutex mutex;
    std::vector<int> served;
    std::atomic<int> waiting{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            bool counted = false;
            const auto unit = lease.acquire([&] {
                // Counted on the first poll: by then this thread holds its place in the queue.
                if (!counted) ++waiting;
                counted = true;
                return true;
            }, 1);
            std::lock_guard<std::mutex> lock(mutex);
            served.push_back(i);
        });
        // The next thread comes only once this one is queued.
        wait_for([&] { return waiting.load() == i + 1; });
    }
    first.reset();
    for (auto& t : threads) t.join();
    EXPECT_EQ(served, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(lease.holder());
}

TEST(DesktopLease, AWaiterThatIsStoppedGivesUpAndTheNextOneIsServed) {
    DesktopLease lease;
    auto held = lease.acquire([] { return true; });
    std::atomic<bool> stop{false};
    std::atomic<bool> gave_up{false};
    std::thread stopped([&] { gave_up = !lease.acquire(stop); });
    std::atomic<bool> later_served{false};
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        later_served = lease.acquire([] { return true; }).has_value();
    });
    stop = true;
    stopped.join();
    EXPECT_TRUE(gave_up);
    held.reset();
    later.join();
    EXPECT_TRUE(later_served) << "a waiter that gave up must leave the queue";
}

TEST(DesktopLease, ANestedRequestOnTheHoldingThreadNestsAndReleasesWithTheOuterHold) {
    DesktopLease lease;
    auto outer = lease.acquire([] { return true; });
    ASSERT_TRUE(outer);
    {
        auto inner = lease.acquire([] { return false; });  // would give up if it had to wait
        ASSERT_TRUE(inner) << "the holder waited for itself";
    }
    EXPECT_EQ(lease.holder(), std::this_thread::get_id()) << "the inner release freed the outer hold";
    std::atomic<bool> other{false};
    std::thread t([&] { other = lease.acquire([] { return true; }).has_value(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(other) << "another thread got the lease while it was held";
    outer.reset();
    t.join();
    EXPECT_TRUE(other);
}

}  // namespace
}  // namespace korvane::testing
