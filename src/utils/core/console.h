#pragma once
// Console lines: diagnostics that go to standard output only, never to the message log.
// Tests swap the sink with ConsoleCapture to read what a routine wrote.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace korvane {

using LineSink = std::function<void(const std::string&)>;

// Writes one console line (a line break is added). Thread-safe.
void console_line(const std::string& text);

// A store's line: a failure or warning ("❌", "⚠️") goes to `log`, the message log of the step
// that met it, when it gave one; every other line, and every line without a log, to the console.
void store_line(const LineSink& log, const std::string& text);

// Replaces the console sink; returns the previous one. An empty sink restores standard output.
LineSink set_console_sink(LineSink sink);

// Collects console lines while alive, then restores the previous sink.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<std::string> lines() const;
    bool contains(const std::string& line) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    LineSink previous_;
};

}  // namespace korvane
