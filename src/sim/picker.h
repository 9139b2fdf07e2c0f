#pragma once
// The client's picker: a window with a search box, the candidates matching the search text
// as check boxes (shown while the text is not empty), an optional "已选择N个联系人" count, and
// a confirm and a cancel button. It serves the forward dialog and the add-member window, and
// the tag and visibility pickers. Confirm does nothing while nothing is picked.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/shell.h"

namespace korvane::sim {

struct PickerCandidate {
    std::string name;
    bool locked = false;  // shown ticked and cannot be picked (already a member)
};

struct PickerLayout {
    NodeProps window;          // the picker's own window
    NodeProps search;          // the search box
    NodeProps results;         // the container the check boxes go into
    long row_left = 0, row_right = 0, row_top = 0, row_bottom = 0;  // rows fill this band
    long row_height = 40;
    std::optional<Rect> count;  // where the count shows; none: no count
    NodeProps button_bar;       // holds confirm and cancel
    NodeProps confirm;
    NodeProps cancel;
};

class Picker {
public:
    using Candidates = std::function<std::vector<PickerCandidate>(const std::string& query)>;
    using Confirm = std::function<void(const std::set<std::string>& picked)>;

    // open_window makes the picker's window (inside a main window, or a top-level one).
    Picker(std::function<MemoryNodePtr(NodeProps)> open_window, Candidates candidates, Confirm confirm);

    void open(const PickerLayout& layout);
    void close();
    bool is_open() const { return window_ != nullptr; }
    const std::set<std::string>& picked() const { return picked_; }

private:
    void show_results(const std::string& query);
    void toggle(const std::string& name);

    std::function<MemoryNodePtr(NodeProps)> open_window_;
    Candidates candidates_;
    Confirm confirm_;
    PickerLayout layout_;
    MemoryNodePtr window_;
    MemoryNodePtr results_;
    MemoryNodePtr count_;
    std::set<std::string> picked_;
};

}  // namespace korvane::sim
