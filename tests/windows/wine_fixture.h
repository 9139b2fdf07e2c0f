#pragma once
// What the Win32 tests share: the two test windows (one on a thread of this process, one in
// a second process started through the adapter), waiting, and reading other windows' text.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/ui_element.h"

namespace korvane::wintest {

struct DrivenWindow {
    HWND hwnd = nullptr;
    HWND edit = nullptr;
    HWND button = nullptr;
    HWND list = nullptr;
    HWND status = nullptr;
    HWND notes = nullptr;      // multi-line edit
    HWND read_only = nullptr;  // read-only edit
    std::wstring title;
    POINT home{};  // where the tests put it before driving it
};

enum class Where { InProcess, OtherProcess };
std::string where_name(const ::testing::TestParamInfo<Where>& info);

const DrivenWindow& in_process_window();
const DrivenWindow& other_process_window();
const DrivenWindow& test_window(Where where);
// A test window of any process, once it is shown; null if none appears within 10 s.
HWND wait_for_test_window(const std::wstring& title);

// Folder of the running test program, UTF-8, with a trailing backslash.
std::string program_folder();
std::string helper_program();

// Text of a window of any process (WM_GETTEXT, which crosses processes).
std::wstring window_text(HWND window);
std::string utf8(const std::wstring& text);
std::wstring wide(const std::string& text);
bool wait_until(const std::function<bool()>& condition, double seconds = 3.0);
RECT window_rect(HWND window);
POINT centre_of(HWND window);

// Makes the window the foreground window and waits until that lasts, with the pointer
// resting on an empty part of it. Without a window manager the X server confirms focus
// changes a moment later and Wine may re-activate or drop the foreground then (a window
// closed by an earlier test hands the focus on late); input sent before that is lost.
bool bring_forward(platform::Desktop& desktop, const DrivenWindow& window);

// A Desktop from the adapter on the real clock.
struct AdapterDesktop {
    platform::RealClock clock;
    std::unique_ptr<platform::Desktop> desktop;
    AdapterDesktop();
};

}  // namespace korvane::wintest
