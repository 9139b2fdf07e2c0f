#pragma once
// Folding of the message log's repeated lines. Monitoring writes much the same lines on every
// pass; the message log shows such a line once, with a count ("… ×42") and the time it was
// last written, while the log file keeps every line. A line folds into the entry of the same
// text among the last kReach entries shown, so the lines of a pass fold into the previous
// pass's; lines never fold across a barrier (the operator's next action), so a new run's
// lines never land above an earlier run's end.

#include <cstddef>
#include <deque>
#include <string>

namespace korvane {

class LineFolder {
public:
    // How far back a line looks for its repeat: a pass of every step over a few clients.
    static constexpr std::size_t kReach = 64;

    // Where a line goes: a new entry at the end (count 1) or an earlier entry whose count it
    // raises. Entries are numbered from 0 in the order they were added.
    struct Placement {
        std::size_t entry = 0;
        long count = 1;
        bool folded() const { return count > 1; }
    };

    Placement add(const std::string& text);
    // Lines added after this never fold into the entries before it.
    void barrier() { recent_.clear(); }
    // The entries shown so far.
    std::size_t entries() const { return entries_; }

    // The text an entry shows: the line, and " ×N" once it was written N > 1 times.
    static std::string shown(const std::string& text, long count);

private:
    struct Recent {
        std::string text;
        std::size_t entry;
        long count;
    };
    std::deque<Recent> recent_;  // the last entries within reach, oldest first
    std::size_t entries_ = 0;
};

}  // namespace korvane
