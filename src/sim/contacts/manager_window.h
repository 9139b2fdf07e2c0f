#pragma once
// The contacts manager window "通讯录管理" that the contacts page's manager button opens: a
// filter list of class "mmui::ContactsManagerControlView" whose list item "标签" folds and
// unfolds the tag section, one cell "mmui::ContactsManagerControlLabelCell" per tag of the
// account, a page of rows in view at a time (Page Down and Page Up scroll it, and the client
// draws the new page after its time), and the Button "关闭".

#include <string>
#include <vector>

#include "sim/shell.h"

namespace korvane::sim {

class ManagerWindow {
public:
    static constexpr const char* kFilterClass = "mmui::ContactsManagerControlView";
    static constexpr const char* kLabelClass = "mmui::ContactsManagerControlLabelCell";
    static constexpr long kRowsInView = 10;

    explicit ManagerWindow(ClientShell& client) : client_(client) {}

    void open();
    void close();
    bool is_open() const;
    bool tags_unfolded() const { return unfolded_; }
    long first_row() const { return first_row_; }
    // A tag shown twice in a row, as a list may repeat a cell at a page boundary.
    void set_repeated_tag(const std::string& tag) { repeated_ = tag; }

private:
    // Lays the rows out; the rows shown now stay until the new ones show, `redraw` seconds later.
    void render(double redraw = 0);
    std::vector<std::pair<std::string, const char*>> rows() const;

    ClientShell& client_;
    MemoryNodePtr window_;
    MemoryNodePtr filter_;
    bool unfolded_ = false;
    long first_row_ = 0;
    std::string repeated_;
};

}  // namespace korvane::sim
