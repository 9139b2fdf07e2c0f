#pragma once
// The clock port: every fixed wait, every time budget and every reading of the local
// time goes through one Clock, so tests can run minutes of waits in milliseconds.

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>

namespace korvane::platform {

// Broken-down local time, as the flows compare it with the wall clock.
struct LocalTime {
    int year = 1970;
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    int weekday = 4;  // 0 = Sunday; 1970-01-01 was a Thursday
};

class Clock {
public:
    using Duration = std::chrono::duration<double>;  // seconds

    virtual ~Clock() = default;
    // Monotonic seconds since an arbitrary origin; for budgets and waits.
    virtual double steady_seconds() const = 0;
    // The local wall-clock time now.
    virtual LocalTime local_now() const = 0;
    // Blocks (or, virtually, advances) for the given seconds; negative counts as 0.
    virtual void sleep(double seconds) = 0;
};

class RealClock final : public Clock {
public:
    double steady_seconds() const override;
    LocalTime local_now() const override;
    void sleep(double seconds) override;
};

// A clock whose sleep advances its time at once. Thread-safe.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(LocalTime start = LocalTime{2024, 3, 5, 9, 0, 0, 0, 2});

    double steady_seconds() const override;
    LocalTime local_now() const override;
    void sleep(double seconds) override;

    // Moves time forward without a sleep, as a slow read of the tree does.
    void advance(double seconds);
    void set_local_time(const LocalTime& t);
    // Total seconds slept through sleep() since construction.
    double slept_seconds() const;

private:
    mutable std::mutex mutex_;
    double steady_ = 0.0;
    double slept_ = 0.0;
    std::time_t local_base_ = 0;   // seconds of the local time at steady_base_
    double steady_base_ = 0.0;
    int micro_base_ = 0;
};

// Local time from a calendar value; normalises out-of-range fields as mktime does.
std::time_t to_time_t(const LocalTime& t);
LocalTime from_time_t(std::time_t t, int microsecond = 0);

}  // namespace korvane::platform
