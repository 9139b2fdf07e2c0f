#pragma once
// The Win32 window the adapter's tests drive: an edit, a button that counts its clicks in
// its own caption, a list box of 200 lines, a multi-line and a read-only edit, and a status
// line that reports the last input-language request (the layout handle asked for, which
// the window then switches to) or context-menu request (a right click). Everything a test checks is readable from another process
// (WM_GETTEXT, list box messages).

#include <windows.h>

#include <string>
#include <thread>

namespace korvane::testwin {

constexpr wchar_t kClassName[] = L"KorvaneTestWindow";
constexpr int kEditId = 101;
constexpr int kButtonId = 102;
constexpr int kListId = 103;
constexpr int kStatusId = 104;
constexpr int kNotesId = 105;     // multi-line edit
constexpr int kReadOnlyId = 106;  // read-only edit
constexpr int kListLines = 200;
// Client area of this size right of the controls is painted in pure red.
constexpr RECT kRedArea = {250, 100, 370, 200};
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Creates the window (registering its class once) on the calling thread.
HWND create_test_window(const std::wstring& title, int x, int y);

// Runs the window on the calling thread until it is closed (the second process does this).
int run_test_window(const std::wstring& title, int x, int y);

// The window on a thread of this process, with its own message loop.
class ThreadedTestWindow {
public:
    ThreadedTestWindow(const std::wstring& title, int x, int y);
    ~ThreadedTestWindow();
    ThreadedTestWindow(const ThreadedTestWindow&) = delete;
    ThreadedTestWindow& operator=(const ThreadedTestWindow&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    std::thread thread_;
    HWND hwnd_ = nullptr;
};

}  // namespace korvane::testwin
