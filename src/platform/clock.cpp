#include "platform/clock.h"

#include <cmath>
#include <thread>

namespace korvane::platform {

namespace {
// Local times are kept as UTC calendar arithmetic so the virtual clock is independent of
// the machine's time zone; the real clock converts with the zone.
std::time_t utc_timegm(std::tm* tm) {
#if defined(_WIN32)
    return _mkgmtime(tm);
#else
    return timegm(tm);
#endif
}
}  // namespace

std::time_t to_time_t(const LocalTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    return utc_timegm(&tm);
}

LocalTime from_time_t(std::time_t t, int microsecond) {
    std::tm tm{};
#if defined(_WIN32)
    gmtime_s(&tm, &t);
#else
    gmtime_r(&t, &tm);
#endif
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,         tm.tm_sec,     microsecond, tm.tm_wday};
}

double RealClock::steady_seconds() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

LocalTime RealClock::local_now() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto micros = duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000;
    std::tm tm{};
#if defined(_WIN32)
    localtime_s(&tm, &t);
#else
    localtime_r(&t, &tm);
#endif
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min,         tm.tm_sec,     static_cast<int>(micros), tm.tm_wday};
}

void RealClock::sleep(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

VirtualClock::VirtualClock(LocalTime start) : local_base_(to_time_t(start)), micro_base_(start.microsecond) {}

double VirtualClock::steady_seconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return steady_;
}

LocalTime VirtualClock::local_now() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const double elapsed = steady_ - steady_base_ + micro_base_ / 1e6;
    const double whole = std::floor(elapsed);
    const int micros = static_cast<int>(std::lround((elapsed - whole) * 1e6)) % 1000000;
    return from_time_t(local_base_ + static_cast<std::time_t>(whole), micros);
}

void VirtualClock::sleep(double seconds) {
    if (seconds <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    steady_ += seconds;
    slept_ += seconds;
}

void VirtualClock::advance(double seconds) {
    if (seconds <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    steady_ += seconds;
}

void VirtualClock::set_local_time(const LocalTime& t) {
    std::lock_guard<std::mutex> lock(mutex_);
    local_base_ = to_time_t(t);
    micro_base_ = t.microsecond;
    steady_base_ = steady_;
}

double VirtualClock::slept_seconds() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return slept_;
}

}  // namespace korvane::platform
