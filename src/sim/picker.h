#pragma once
// The client's picker: a window with a search box, the candidates matching the search text
// as check boxes (shown while the text is not empty), an optional "已选择N个联系人" count, and
// a confirm and a cancel button. It serves the forward dialog and the add-member window, and
// the tag and visibility pickers. Confirm does nothing while nothing is picked. A layout may
// give its rows another control type, list every candidate while the search is empty, and
// leave the buttons out (the tag picker: its owner closes it). The search box follows a value
// set on it and typed text (appended to what it holds).

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/shell.h"

namespace korvane::sim {

struct PickerCandidate {
    PickerCandidate(std::string name, bool locked = false, std::string picks = {})
        : name(std::move(name)), locked(locked), picks(std::move(picks)) {}

    std::string name;
    bool locked;          // shown ticked and cannot be picked (already a member)
    std::string picks;    // what a click picks; empty: the name (an entry that creates a tag picks the new tag)
};

struct PickerLayout {
    NodeProps window;          // the picker's own window
    NodeProps search;          // the search box
    NodeProps results;         // the container the check boxes go into
    long row_left = 0, row_right = 0, row_top = 0, row_bottom = 0;  // rows fill this band
    long row_height = 40;
    platform::ControlType row_type = platform::ControlType::CheckBox;
    std::string row_class = "mmui::XCheckBox";
    bool list_when_empty = false;  // candidates shown also while the search box is empty
    std::optional<Rect> count;     // where the count shows; none: no count
    // How long the window takes to show, and a search to show its results; none: at once.
    double show_after = 0;
    std::function<double()> lookup;
    // The results shown stay until the next search's show, also when the search is emptied;
    // otherwise they go at once.
    bool results_stay = false;
    std::function<double()> count_after;  // the count to show a click; none: at once
    // How long the window takes to close after confirm or cancel; none: at once.
    std::function<double()> closing;
    NodeProps button_bar;          // holds confirm and cancel; a bar without a class: no buttons
    NodeProps confirm;
    NodeProps cancel;

    // The rows fill this rectangle.
    void rows_fill(const Rect& band) {
        row_left = band.left;
        row_right = band.right;
        row_top = band.top;
        row_bottom = band.bottom;
    }
};

class Picker {
public:
    using Candidates = std::function<std::vector<PickerCandidate>(const std::string& query)>;
    using Confirm = std::function<void(const std::set<std::string>& picked)>;
    // Told of every click on a row: what it picks and whether that is picked now.
    using Toggled = std::function<void(const std::string& picks, bool picked)>;
    // Told before the search box's text changes the results.
    using Searched = std::function<void()>;

    // open_window makes the picker's window (inside a main window, or a top-level one).
    Picker(std::function<MemoryNodePtr(NodeProps)> open_window, Candidates candidates, Confirm confirm);

    void open(const PickerLayout& layout, std::set<std::string> picked = {});
    void on_toggle(Toggled hook) { toggled_ = std::move(hook); }
    void on_search(Searched hook) { searched_ = std::move(hook); }
    // Undoes a click the owner did not take: the row is as before it.
    void untoggle(const std::string& picks, bool picked);
    void close();
    bool is_open() const { return window_ != nullptr; }
    // Open, or closed by one of its buttons and still closing.
    bool is_showing() const { return is_open() || (closing_ != nullptr && closing_->is_alive()); }
    const std::set<std::string>& picked() const { return picked_; }

private:
    void show_results(const std::string& query);
    void toggle(const std::string& name);
    // Closes as its buttons do: after the layout's closing time.
    void close_by_button();

    std::function<MemoryNodePtr(NodeProps)> open_window_;
    Candidates candidates_;
    Confirm confirm_;
    Toggled toggled_;
    Searched searched_;
    PickerLayout layout_;
    MemoryNodePtr window_;
    MemoryNodePtr closing_;
    MemoryNodePtr results_;
    MemoryNodePtr count_;
    std::set<std::string> picked_;
};

}  // namespace korvane::sim
