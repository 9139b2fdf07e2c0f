// The Windows desktop on a real Windows machine, where UI Automation answers: what neither
// the seam's fake nor Wine can show. Run windows_desktop_check.exe on an operator's kind of
// desktop (README, "Checking the Windows adapter on Windows"); under Wine it skips.
//
// Everything runs as the program does: on a worker thread that owns no windows, in the
// multithreaded apartment, per-monitor DPI aware, against windows of other processes.
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "platform/windows/windows_desktop.h"
#include "test_window.h"
#include "wine_fixture.h"

namespace korvane::wintest {
namespace {

using platform::Conditions;
using platform::ControlType;
using platform::ElementUnavailable;
using platform::UiElement;

// Runs the body on a fresh worker that entered the desktop, and rethrows its failure here.
void on_worker(platform::Desktop& desktop, const std::function<void()>& body) {
    std::string failure;
    std::thread worker([&] {
        auto scope = desktop.enter_thread();
        try {
            body();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    worker.join();
    if (!failure.empty()) FAIL() << failure;
}

class RealDesktop : public ::testing::Test {
protected:
    AdapterDesktop d;

    void SetUp() override {
        std::string refused;
        std::thread probe([&] {
            auto scope = d.desktop->enter_thread();
            try {
                d.desktop->root();
            } catch (const ElementUnavailable& e) {
                refused = e.what();
            }
        });
        probe.join();
        if (refused.find("0x80040154") != std::string::npos)
            GTEST_SKIP() << "no UI Automation client on this system (as under Wine): " << refused;
        ASSERT_TRUE(refused.empty()) << refused;
    }

    // A test window in a process of its own under another image name, so that ending it
    // leaves the other windows alone.
    HWND start_window(const std::string& image, const std::wstring& title, const char* mode = "") {
        const std::string program = program_folder() + image;
        CopyFileW(wide(helper_program()).c_str(), wide(program).c_str(), FALSE);
        std::vector<std::string> args{utf8(title), "200", "120"};
        if (*mode) args.push_back(mode);
        if (!d.desktop->start_program(program, args)) return nullptr;
        return wait_for_test_window(title);
    }

    void TearDown() override {
        for (const char* image : {"korvane_check_target.exe", "korvane_check_hung.exe", "korvane_check_operator.exe",
                                  "korvane_check_unaware.exe"})
            d.desktop->kill_processes(image);
    }
};

TEST_F(RealDesktop, FindsDrivesAndLosesAnotherProcesssWindow) {
    EXPECT_TRUE(platform::windows::per_monitor_dpi_aware());
    const std::wstring title = L"Korvane 检查窗口";
    HWND target = start_window("korvane_check_target.exe", title);
    ASSERT_TRUE(target);
    // A window above it in z-order that answers no message: searched first, and passed over.
    HWND hung = start_window("korvane_check_hung.exe", L"Korvane 无响应窗口", "hang");
    ASSERT_TRUE(hung);
    const HWND notes = GetDlgItem(target, testwin::kNotesId);

    on_worker(*d.desktop, [&] {
        const UiElement root = UiElement::desktop_root(*d.desktop);
        // Unbounded from the root, as the flows look the client's controls up.
        const auto started = std::chrono::steady_clock::now();
        const UiElement window = root.find_first(ControlType::Window, Conditions{utf8(title), {}, {}});
        ASSERT_TRUE(window.wait_exists(UiElement::kSearchTimeout, 0.2)) << "not found within the budget";
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_LT(took, UiElement::kSearchTimeout) << "seconds for the lookup";
        EXPECT_EQ(window.NativeWindowHandle(), reinterpret_cast<platform::NativeHandle>(target));

        // The window's DPI is its screen's scaling (144 at 150 %), by which the flows scale
        // their fixed distances; the window stands on the primary monitor.
        HDC screen = GetDC(nullptr);
        const int screen_dpi = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
        EXPECT_EQ(window.Dpi(), static_cast<unsigned>(screen_dpi));

        // A multi-line edit has no Value pattern: the text is pasted.
        const UiElement edit = window.find_first(ControlType::Edit, Conditions{{}, {}, std::to_string(testwin::kNotesId)});
        edit.set_text_value("第一行 \U0001F600");
        EXPECT_TRUE(wait_until([&] { return utf8(window_text(notes)) == "第一行 \U0001F600"; }))
            << utf8(window_text(notes));

        // The input language of the window's thread, read back.
        ASSERT_TRUE(d.desktop->post_input_language_request(window.NativeWindowHandle(), 0x0409));
        const DWORD thread = GetWindowThreadProcessId(target, nullptr);
        EXPECT_TRUE(wait_until([&] { return LOWORD(reinterpret_cast<ULONG_PTR>(GetKeyboardLayout(thread))) == 0x0409; }));

        // Minimised, nothing of it can be clicked.
        const UiElement button =
            window.find_first(ControlType::Button, Conditions{{}, {}, std::to_string(testwin::kButtonId)});
        ASSERT_TRUE(button.wait_exists(2, 0.2));
        ShowWindowAsync(target, SW_MINIMIZE);
        ASSERT_TRUE(wait_until([&] { return IsIconic(target) != FALSE; }));
        EXPECT_THROW(button.click_centre(), ElementUnavailable);
        ShowWindowAsync(target, SW_RESTORE);

        // Killed, its elements are unavailable.
        ASSERT_EQ(d.desktop->kill_processes("korvane_check_target.exe"), 1);
        EXPECT_FALSE(window.wait_exists(0, 0));
        EXPECT_THROW(window.BoundingRectangle(), ElementUnavailable);
        EXPECT_THROW(button.click_centre(), ElementUnavailable);
    });

    // Nodes stay on the thread that found them.
    platform::NodePtr elsewhere;
    on_worker(*d.desktop, [&] { elsewhere = d.desktop->root(); });
    on_worker(*d.desktop, [&] { EXPECT_THROW(elsewhere->children(), ElementUnavailable); });
}

// What the foreground rule, occlusion, the shared clipboard and another DPI awareness do on a
// real desktop: the operator's window (another process) in front of the client's and over it.
TEST_F(RealDesktop, InputNeverReachesTheOperatorsWindowAndTheClipboardIsGivenBack) {
    const std::wstring title = L"Korvane 检查窗口";
    HWND target = start_window("korvane_check_target.exe", title);
    ASSERT_TRUE(target);
    // Started later, the operator's window takes the foreground and lies over the target.
    HWND mine = start_window("korvane_check_operator.exe", L"Korvane 操作员窗口");
    ASSERT_TRUE(mine);
    RECT t{};
    GetWindowRect(target, &t);
    SetWindowPos(mine, HWND_TOP, t.left, t.top, t.right - t.left, t.bottom - t.top, SWP_SHOWWINDOW);
    SetForegroundWindow(mine);
    const HWND my_notes = GetDlgItem(mine, testwin::kNotesId);
    const HWND notes = GetDlgItem(target, testwin::kNotesId);

    on_worker(*d.desktop, [&] {
        const UiElement root = UiElement::desktop_root(*d.desktop);
        const UiElement window = root.find_first(ControlType::Window, Conditions{utf8(title), {}, {}});
        ASSERT_TRUE(window.wait_exists(UiElement::kSearchTimeout, 0.2));
        const UiElement button = window.find_first(ControlType::Button, Conditions{{}, {}, std::to_string(testwin::kButtonId)});
        const UiElement edit = window.find_first(ControlType::Edit, Conditions{{}, {}, std::to_string(testwin::kNotesId)});
        // Covered by the operator's window: the click is refused, nothing lands on theirs.
        EXPECT_THROW(button.click_centre(), platform::ClickRefused);
        // Keys: Windows may refuse this background program the foreground; either the keys
        // reach the target or nothing is typed at all, never into the operator's window.
        try {
            edit.press_keys("前台");
            EXPECT_TRUE(wait_until([&] { return utf8(window_text(notes)).find("前台") != std::string::npos; }));
        } catch (const platform::NotInForeground& e) {
            std::printf("foreground refused, as Windows may: %s\n", e.what());
        }
        EXPECT_EQ(window_text(my_notes), L"") << "keys reached the operator's window";

        // Another process copies (clip.exe): the clipboard is theirs, with a new number; a
        // paste gives their text back afterwards.
        const std::uint64_t before = d.desktop->clipboard_sequence();
        ASSERT_TRUE(d.desktop->start_program("C:\\Windows\\System32\\cmd.exe", {"/c", "echo operator-text| clip"}));
        ASSERT_TRUE(wait_until([&] { return d.desktop->clipboard_sequence() != before; }, 10));
        const auto theirs = d.desktop->clipboard_text();
        ASSERT_TRUE(theirs && theirs->rfind("operator-text", 0) == 0) << theirs.value_or("(none)");
        SetForegroundWindow(target);
        try {
            edit.paste_text(" 粘贴");
            EXPECT_TRUE(wait_until([&] { return utf8(window_text(notes)).find("粘贴") != std::string::npos; }));
        } catch (const platform::NotInForeground& e) {
            std::printf("foreground refused, as Windows may: %s\n", e.what());
        }
        EXPECT_EQ(d.desktop->clipboard_text(), theirs) << "the operator's text is back";

        // This program runs at the operator's level, and so does the client it started.
        EXPECT_EQ(d.desktop->own_integrity(), platform::Integrity::Medium) << "run the check not as administrator";
        EXPECT_EQ(d.desktop->process_integrity(window.ProcessId()), d.desktop->own_integrity());
        EXPECT_FALSE(d.desktop->session_locked());
    });
}

// A client that is not DPI aware reports 96 while the system stretches it: at 125 % or 150 %
// its scale is what it shows, the screen's scaling.
TEST_F(RealDesktop, AWindowThatIsNotDpiAwareIsScaledByWhatItShows) {
    HWND unaware = start_window("korvane_check_unaware.exe", L"Korvane 未感知缩放窗口", "unaware");
    ASSERT_TRUE(unaware);
    HDC screen = GetDC(nullptr);
    const int screen_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(unaware)), DPI_AWARENESS_UNAWARE);
    const unsigned dpi = d.desktop->window_dpi(reinterpret_cast<platform::NativeHandle>(unaware));
    EXPECT_NEAR(static_cast<double>(dpi), screen_dpi, 2.0);
    if (screen_dpi == 96) std::printf("the screen is at 100 %%: run again at 125 %% or 150 %% to see the stretch\n");
}

}  // namespace
}  // namespace korvane::wintest
