// The Windows desktop on a real Windows machine, where UI Automation answers: what neither
// the seam's fake nor Wine can show. Run windows_desktop_check.exe on an operator's kind of
// desktop (README, "Checking the Windows adapter on Windows"); under Wine it skips.
//
// Everything runs as the program does: on a worker thread that owns no windows, in the
// multithreaded apartment, per-monitor DPI aware, against windows of other processes.
#include <chrono>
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
        for (const char* image : {"korvane_check_target.exe", "korvane_check_hung.exe"})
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

}  // namespace
}  // namespace korvane::wintest
