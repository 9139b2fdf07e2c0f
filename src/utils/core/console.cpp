#include "utils/core/console.h"

#include <algorithm>
#include <cstdio>

namespace korvane {

namespace {
std::mutex& sink_mutex() {
    static std::mutex m;
    return m;
}
LineSink& current_sink() {
    static LineSink sink;
    return sink;
}
}  // namespace

void console_line(const std::string& text) {
    std::lock_guard<std::mutex> lock(sink_mutex());
    if (current_sink()) {
        current_sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void store_line(const LineSink& log, const std::string& text) {
    const bool failure = text.rfind("❌", 0) == 0 || text.rfind("⚠️", 0) == 0;
    if (failure && log)
        log(text);
    else
        console_line(text);
}

LineSink set_console_sink(LineSink sink) {
    std::lock_guard<std::mutex> lock(sink_mutex());
    LineSink old = std::move(current_sink());
    current_sink() = std::move(sink);
    return old;
}

ConsoleCapture::ConsoleCapture() {
    previous_ = set_console_sink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

ConsoleCapture::~ConsoleCapture() { set_console_sink(std::move(previous_)); }

std::vector<std::string> ConsoleCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

bool ConsoleCapture::contains(const std::string& line) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void ConsoleCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

}  // namespace korvane
