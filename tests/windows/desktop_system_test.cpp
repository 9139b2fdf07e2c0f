// Clipboard, processes, screen capture and COM apartments of the Windows desktop.
#include <objbase.h>
#include <shellapi.h>

#include <cstdio>
#include <thread>

#include "platform/windows/command_line.h"
#include "platform/windows/windows_desktop.h"
#include "test_window.h"
#include "wine_fixture.h"

namespace korvane::wintest {
namespace {

TEST(Clipboard, TextRoundTrips) {
    AdapterDesktop d;
    const std::string cases[] = {"plain", "微信 \U0001F600\r\nzwei Zeilen", "", std::string(20000, 'x')};
    for (const std::string& text : cases) {
        ASSERT_TRUE(d.desktop->set_clipboard_text(text));
        EXPECT_EQ(d.desktop->clipboard_text(), text) << text.substr(0, 20);
    }
}

// What clipboard history, the cloud clipboard and clipboard monitors read beside our text:
// each privacy format present and saying 0 (no).
TEST(Clipboard, OurTextIsMarkedForNoHistoryNoCloudNoMonitors) {
    AdapterDesktop d;
    ASSERT_TRUE(d.desktop->set_clipboard_text("客户的消息"));
    ASSERT_TRUE(OpenClipboard(nullptr));
    for (const wchar_t* name :
         {L"ExcludeClipboardContentFromMonitorProcessing", L"CanIncludeInClipboardHistory", L"CanUploadToCloudClipboard"}) {
        SCOPED_TRACE(utf8(name));
        HANDLE data = GetClipboardData(RegisterClipboardFormatW(name));
        ASSERT_NE(data, nullptr);
        ASSERT_GE(GlobalSize(data), sizeof(DWORD));
        const auto* value = static_cast<const DWORD*>(GlobalLock(data));
        EXPECT_EQ(*value, 0u);
        GlobalUnlock(data);
    }
    CloseClipboard();
}

// The level input compares: this program's, a process it started (the same), and none for a
// process that is not there.
TEST(Processes, IntegrityLevelsAreRead) {
    AdapterDesktop d;
    const platform::Integrity own = d.desktop->own_integrity();
    EXPECT_NE(own, platform::Integrity::Unknown);
    EXPECT_EQ(d.desktop->process_integrity(static_cast<long>(GetCurrentProcessId())), own);
    EXPECT_EQ(d.desktop->process_integrity(0x7FFFFFF0), platform::Integrity::Unknown);
}

// A copy of the window program under another image name, so that force-ending it leaves
// the second-process window of the other tests alone.
std::string copy_helper_as(const std::string& image) {
    const std::string target = program_folder() + image;
    CopyFileW(wide(helper_program()).c_str(), wide(target).c_str(), FALSE);
    return target;
}

TEST(Processes, StartedListedAndForceEndedByImageName) {
    AdapterDesktop d;
    const std::string program = copy_helper_as("korvane_victim.exe");
    const std::wstring title = L"Korvane 进程 \"测试\"";
    ASSERT_TRUE(d.desktop->start_program(program, {utf8(title), "60", "420"}));
    HWND window = wait_for_test_window(title);  // the quoted title arrived intact
    ASSERT_TRUE(window);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);

    const auto listed = d.desktop->list_processes("KORVANE_VICTIM.EXE");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].pid, static_cast<long>(pid));
    EXPECT_EQ(listed[0].image_name, "korvane_victim.exe");

    EXPECT_EQ(d.desktop->kill_processes("Korvane_Victim.exe"), 1);
    EXPECT_TRUE(wait_until([&] { return !IsWindow(window); }));
    EXPECT_TRUE(d.desktop->list_processes("korvane_victim.exe").empty());
    EXPECT_EQ(d.desktop->kill_processes("korvane_victim.exe"), 0);
}

TEST(Processes, EmptyImageNameListsAllButEndsNone) {
    AdapterDesktop d;
    bool self = false;
    for (const auto& p : d.desktop->list_processes(""))
        self = self || p.pid == static_cast<long>(GetCurrentProcessId());
    EXPECT_TRUE(self);
    EXPECT_EQ(d.desktop->kill_processes(""), 0);
}

TEST(Processes, OpenPathRunsThroughTheShellAndMissingPathsFail) {
    AdapterDesktop d;
    const std::string program = copy_helper_as("korvane_opened.exe");
    ASSERT_TRUE(d.desktop->open_path(program));
    HWND window = wait_for_test_window(L"Korvane test window");
    EXPECT_TRUE(window);
    EXPECT_EQ(d.desktop->kill_processes("korvane_opened.exe"), 1);

    EXPECT_FALSE(d.desktop->open_path(program_folder() + "no such file.exe"));
    EXPECT_FALSE(d.desktop->start_program(program_folder() + "no such program.exe"));
}

// Pixels of a PNG as this adapter writes it (stored deflate blocks): RGB triples.
bool read_png(const std::string& path, long& width, long& height, std::string& rgb) {
    std::string png;
    if (FILE* f = _wfopen(wide(path).c_str(), L"rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) png.append(buffer, n);
        std::fclose(f);
    }
    if (png.size() < 8 || png.compare(1, 3, "PNG") != 0) return false;
    auto be32 = [&](std::size_t at) {
        return (static_cast<unsigned long>(static_cast<unsigned char>(png[at])) << 24) |
               (static_cast<unsigned long>(static_cast<unsigned char>(png[at + 1])) << 16) |
               (static_cast<unsigned long>(static_cast<unsigned char>(png[at + 2])) << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    std::string zlib;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t len = be32(at);
        const std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            width = static_cast<long>(be32(at + 8));
            height = static_cast<long>(be32(at + 12));
        } else if (type == "IDAT") {
            zlib += png.substr(at + 8, len);
        }
        at += 12 + len;
    }
    std::string raw;
    for (std::size_t at = 2; at + 5 <= zlib.size();) {
        const bool last = zlib[at] & 1;
        const std::size_t n = static_cast<unsigned char>(zlib[at + 1]) | (static_cast<unsigned char>(zlib[at + 2]) << 8);
        raw += zlib.substr(at + 5, n);
        at += 5 + n;
        if (last) break;
    }
    rgb.clear();
    const std::size_t row = 1 + 3 * static_cast<std::size_t>(width);
    if (raw.size() != row * static_cast<std::size_t>(height)) return false;
    for (long y = 0; y < height; ++y) rgb += raw.substr(y * row + 1, row - 1);
    return true;
}

TEST(ScreenCapture, SavesTheRectangleAsPng) {
    AdapterDesktop d;
    const DrivenWindow& w = in_process_window();
    const auto h = reinterpret_cast<platform::NativeHandle>(w.hwnd);
    d.desktop->move_window(h, w.home.x, w.home.y, testwin::kWidth, testwin::kHeight);
    d.desktop->set_foreground(h);
    d.desktop->set_topmost(h, true);
    POINT origin{testwin::kRedArea.left + 5, testwin::kRedArea.top + 5};
    ClientToScreen(w.hwnd, &origin);
    const platform::Rect area{origin.x, origin.y, origin.x + 60, origin.y + 40};
    const std::string path = program_folder() + "截图 capture.png";  // a UTF-8 path needs the wide calls

    long width = 0, height = 0;
    std::string rgb;
    const bool red = wait_until([&] {
        if (!d.desktop->capture_screen(area, path) || !read_png(path, width, height, rgb)) return false;
        std::string want;
        for (long i = 0; i < 60 * 40; ++i) want.append("\xFF\x00\x00", 3);
        return rgb == want;
    });
    d.desktop->set_topmost(h, false);
    EXPECT_TRUE(red) << "captured " << width << "x" << height;
    EXPECT_EQ(width, 60);
    EXPECT_EQ(height, 40);
    EXPECT_FALSE(d.desktop->capture_screen({10, 10, 10, 50}, program_folder() + "empty.png"));
}

// What a locked or disconnected session gives is never saved as a picture: the session here
// is unlocked, and an all-black area (a black window on top) writes no file.
TEST(ScreenCapture, AnAllBlackPictureIsNotSaved) {
    AdapterDesktop d;
    EXPECT_FALSE(d.desktop->session_locked());
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"KorvaneBlackWindow";
    RegisterClassW(&wc);
    HWND black = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 900,
                                 700, 200, 150, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(black, nullptr);
    UpdateWindow(black);
    const std::string path = program_folder() + "black.png";
    DeleteFileW(wide(path).c_str());
    const platform::Rect area{920, 720, 1000, 780};
    const bool refused = wait_until([&] {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        return !d.desktop->capture_screen(area, path);
    });
    DestroyWindow(black);
    EXPECT_TRUE(refused);
    EXPECT_EQ(GetFileAttributesW(wide(path).c_str()), INVALID_FILE_ATTRIBUTES) << "a black picture was written";
}

TEST(ThreadScope, EntersAndLeavesTheMultithreadedApartment) {
    AdapterDesktop d;
    APTTYPE inside = APTTYPE_STA;
    APTTYPEQUALIFIER qualifier{};
    HRESULT after = E_FAIL;
    std::thread worker([&] {
        {
            auto scope = d.desktop->enter_thread();
            CoGetApartmentType(&inside, &qualifier);
        }
        after = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // S_OK only once the apartment is gone
        if (SUCCEEDED(after)) CoUninitialize();
    });
    worker.join();
    EXPECT_EQ(inside, APTTYPE_MTA);
    EXPECT_EQ(after, S_OK);
}

// The tree is read on window-less worker threads in the multithreaded apartment only; a GUI
// thread is refused before any UI Automation call.
TEST(ThreadScope, GuiThreadsReadNoTree) {
    AdapterDesktop d;
    std::string single_threaded, window_owner;
    std::thread gui_like([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        {
            auto scope = d.desktop->enter_thread();
            try {
                d.desktop->root();
            } catch (const platform::ElementUnavailable& e) {
                single_threaded = e.what();
            }
        }
        CoUninitialize();
    });
    gui_like.join();
    EXPECT_NE(single_threaded.find("single-threaded"), std::string::npos) << single_threaded;

    std::thread owner([&] {
        HWND w = testwin::create_test_window(L"Korvane 线程窗口", 700, 500);
        {
            auto scope = d.desktop->enter_thread();
            try {
                d.desktop->root();
            } catch (const platform::ElementUnavailable& e) {
                window_owner = e.what();
            }
        }
        DestroyWindow(w);
    });
    owner.join();
    EXPECT_NE(window_owner.find("owns windows"), std::string::npos) << window_owner;
}

// Both executables declare per-monitor awareness in their manifests: the second process
// never asks for it, so its window shows what its manifest gave it.
TEST(DpiAwareness, ManifestsDeclarePerMonitorAwareness) {
    const DPI_AWARENESS_CONTEXT other = GetWindowDpiAwarenessContext(other_process_window().hwnd);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(other), DPI_AWARENESS_PER_MONITOR_AWARE);
    AdapterDesktop d;
    EXPECT_TRUE(platform::windows::per_monitor_dpi_aware());
}

TEST(CommandLine, TheSystemParserGivesBackTheArguments) {
    const std::vector<std::string> args = {"plain", "two words", "", "say \"hi\"", "C:\\dir\\", "C:\\a dir\\",
                                           "back\\\\\"slash", "微信 多开", "\""};
    const std::string line = platform::windows::build_command_line("C:\\Program Files\\x\\p.exe", args);
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(wide(line).c_str(), &argc);
    ASSERT_TRUE(argv);
    std::vector<std::string> parsed;
    for (int i = 1; i < argc; ++i) parsed.push_back(utf8(argv[i]));
    EXPECT_EQ(utf8(argv[0]), "C:\\Program Files\\x\\p.exe");
    LocalFree(argv);
    EXPECT_EQ(parsed, args) << line;
}

}  // namespace
}  // namespace korvane::wintest
