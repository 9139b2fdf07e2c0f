#include "wine_fixture.h"

#include <chrono>
#include <thread>

#include "platform/windows/utf16.h"
#include "platform/windows/windows_desktop.h"
#include "test_window.h"

namespace korvane::wintest {

namespace {

DrivenWindow parts_of(HWND hwnd, const std::wstring& title, POINT home) {
    DrivenWindow w;
    w.hwnd = hwnd;
    w.edit = GetDlgItem(hwnd, testwin::kEditId);
    w.button = GetDlgItem(hwnd, testwin::kButtonId);
    w.list = GetDlgItem(hwnd, testwin::kListId);
    w.status = GetDlgItem(hwnd, testwin::kStatusId);
    w.notes = GetDlgItem(hwnd, testwin::kNotesId);
    w.read_only = GetDlgItem(hwnd, testwin::kReadOnlyId);
    w.title = title;
    w.home = home;
    return w;
}

struct Windows {
    std::unique_ptr<testwin::ThreadedTestWindow> local;
    DrivenWindow local_parts;
    bool other_started = false;
    DrivenWindow other_parts;
};

Windows& windows() {
    static Windows w;
    return w;
}

class CloseWindows final : public ::testing::Environment {
public:
    void TearDown() override {
        windows().local.reset();
        if (windows().other_started) {
            AdapterDesktop d;
            d.desktop->kill_processes("korvane_test_window.exe");
        }
    }
};
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new CloseWindows);

}  // namespace

std::string where_name(const ::testing::TestParamInfo<Where>& info) {
    return info.param == Where::InProcess ? "InProcess" : "OtherProcess";
}

AdapterDesktop::AdapterDesktop() : desktop(platform::windows::make_windows_desktop(clock)) {}

const DrivenWindow& in_process_window() {
    Windows& w = windows();
    if (!w.local) {
        const std::wstring title = L"Korvane 测试窗口 A";
        w.local = std::make_unique<testwin::ThreadedTestWindow>(title, 40, 40);
        w.local_parts = parts_of(w.local->hwnd(), title, {40, 40});
    }
    return w.local_parts;
}

const DrivenWindow& other_process_window() {
    Windows& w = windows();
    if (!w.other_started) {
        w.other_started = true;
        const std::wstring title = L"Korvane 测试窗口 B";
        AdapterDesktop d;
        d.desktop->start_program(helper_program(), {utf8(title), "500", "40"});
        w.other_parts = parts_of(wait_for_test_window(title), title, {500, 40});
    }
    return w.other_parts;
}

HWND wait_for_test_window(const std::wstring& title) {
    // Shown once complete; FindWindow alone would also find it while its controls are made.
    HWND found = nullptr;
    wait_until(
        [&] {
            found = FindWindowW(testwin::kClassName, title.c_str());
            return found && IsWindowVisible(found);
        },
        10.0);
    return found;
}

const DrivenWindow& test_window(Where where) {
    return where == Where::InProcess ? in_process_window() : other_process_window();
}

std::string program_folder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return utf8(p.substr(0, p.find_last_of(L"\\/") + 1));
}

std::string helper_program() { return program_folder() + KORVANE_TEST_WINDOW_EXE; }

std::wstring window_text(HWND window) {
    wchar_t buffer[512] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000,
                             &copied))
        return L"(no answer)";
    return std::wstring(buffer, copied);
}

std::string utf8(const std::wstring& text) {
    return platform::windows::utf16_to_utf8(std::u16string(text.begin(), text.end()));
}

std::wstring wide(const std::string& text) {
    const std::u16string u = platform::windows::utf8_to_utf16(text);
    return std::wstring(u.begin(), u.end());
}

bool wait_until(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool bring_forward(platform::Desktop& desktop, const DrivenWindow& w) {
    const auto h = reinterpret_cast<platform::NativeHandle>(w.hwnd);
    POINT rest{testwin::kRedArea.left + 10, testwin::kRedArea.top + 10};
    ClientToScreen(w.hwnd, &rest);
    for (int attempt = 0; attempt < 5; ++attempt) {
        desktop.set_foreground(h);
        if (!wait_until([&] { return desktop.foreground_window() == h; })) continue;
        desktop.move_pointer({rest.x, rest.y});
        Sleep(300);
        if (desktop.foreground_window() == h) return true;
    }
    return false;
}

RECT window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

POINT centre_of(HWND window) {
    const RECT r = window_rect(window);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace korvane::wintest
