#pragma once
// What every adapter of the desktop port promises, as one set of cases run against each
// adapter. A host builds the same small window tree in its adapter's own way and reports
// what the window itself saw (text in its edit, clicks on its buttons, its focus), so a case
// checks the adapter's effect and never the adapter's own account of it.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui_element.h"

namespace korvane::contract {

using platform::ControlType;
using platform::NativeHandle;

// The window every case drives: a top-level window with, in this order, an edit, a button,
// a list and a panel holding a second button. Positions are in the window's client area.
inline const std::string kWindowTitle = "Korvane 契约窗口";
inline const std::string kWindowClass = "KorvaneContractWindow";
inline const std::string kOtherTitle = "Korvane 契约窗口 2";
inline const std::string kTemporaryTitle = "Korvane 契约临时窗口";
constexpr long kWindowWidth = 420;
constexpr long kWindowHeight = 320;
// A point of the client area that no control covers.
constexpr long kEmptyX = 390;
constexpr long kEmptyY = 250;
constexpr int kListLines = 30;

struct ControlSpec {
    const char* id;  // automation ID (the dialog control ID on Win32)
    const char* class_name;
    ControlType type;
    const char* name;
    long x, y, width, height;
    const char* parent_id;  // null: a child of the window
};

inline const ControlSpec kControls[] = {
    {"201", "Edit", ControlType::Edit, "", 10, 10, 300, 24, nullptr},
    {"202", "Button", ControlType::Button, "确定", 10, 44, 120, 30, nullptr},
    {"203", "ListBox", ControlType::List, "", 10, 84, 200, 120, nullptr},
    {"204", "KorvanePanel", ControlType::Pane, "面板", 220, 84, 160, 90, nullptr},
    {"205", "Button", ControlType::Button, "发送", 230, 104, 100, 30, "204"},
};

// One adapter's side of the contract.
class DesktopHost {
public:
    virtual ~DesktopHost() = default;
    virtual platform::Desktop& desktop() = 0;

    virtual NativeHandle window() = 0;        // the window of kWindowTitle
    virtual NativeHandle other_window() = 0;  // a plain window of kOtherTitle beside it
    // Puts the window back where the cases expect it (its home place and size, the edit
    // empty, the list of kListLines at its top, the controls shown with their names) and in the foreground, with the pointer on an empty part of it.
    virtual bool reset() = 0;

    // What the window saw.
    virtual std::string edit_text() = 0;
    virtual int clicks_on(const std::string& button_id) = 0;
    // Automation ID of the window's control with the keyboard focus; empty for none.
    virtual std::string focused_id() = 0;
    virtual bool topmost(NativeHandle window) = 0;
    // Hides or shows one of the window's controls.
    virtual void show_control(const std::string& id, bool shown) = 0;
    // Gives one of the window's controls another name (its text).
    virtual void rename_control(const std::string& id, const std::string& name) = 0;
    // The window scrolls its list to its end, or back to its top.
    virtual void scroll_list(bool to_end) = 0;
    // The window's list holds that many lines from now (kListLines after reset; 7 show at once).
    virtual void set_list_lines(int lines) = 0;
    // Minimises the window, or restores it.
    virtual void minimise(bool minimised) = 0;
    // The operator works in a window, holding the foreground so that no other process can take
    // it; false where the host cannot make the system refuse (Wine hands the foreground to any
    // caller).
    virtual bool hold_foreground(NativeHandle window) = 0;

    // The window's process stops answering (busy or hung), or answers again; false where the
    // host cannot make a window not answer (the Win32 window tree reads no message queue).
    virtual bool make_busy(bool busy) = 0;

    // Another program (the other window's) copies text, owning the clipboard then; its id.
    virtual void other_program_copies(const std::string& text) = 0;
    virtual long other_program_pid() = 0;
    // Another program keeps the clipboard open, or lets it go.
    virtual void other_program_holds_clipboard(bool holds) = 0;

    // A window of kTemporaryTitle that close_temporary_window closes again.
    virtual NativeHandle open_temporary_window() = 0;
    virtual void close_temporary_window() = 0;

    // A program that start_program starts: it shows a window titled by its first argument.
    virtual std::string program_path() = 0;
    virtual std::string program_image() = 0;

    // Waits for a condition: the in-memory desktop acts at once, a real one through queues.
    virtual bool eventually(const std::function<bool()>& condition, double seconds = 3.0) = 0;
};

struct HostMaker {
    const char* name;
    std::function<std::unique_ptr<DesktopHost>()> make;
};

std::string host_name(const ::testing::TestParamInfo<HostMaker>& info);
inline void PrintTo(const HostMaker& maker, std::ostream* out) { *out << maker.name; }

class DesktopContract : public ::testing::TestWithParam<HostMaker> {
protected:
    void SetUp() override;
    platform::Desktop& desktop() { return host->desktop(); }
    platform::UiElement window_element();
    platform::UiElement control(const std::string& id);

    std::unique_ptr<DesktopHost> host;
};

}  // namespace korvane::contract
