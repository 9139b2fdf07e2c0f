// The desktop contract against the Windows adapter's tree of Win32 windows (UI Automation has
// no client under Wine). The window runs on a thread of this process; what it saw is read
// from its controls and its own counters.
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <map>
#include <future>
#include <mutex>
#include <thread>

#include "desktop_contract.h"
#include "platform/windows/windows_desktop.h"
#include "wine_fixture.h"

namespace korvane::contract {
namespace {

using wintest::utf8;
using wintest::wide;

// Clear of the other tests' windows (at 40,40 and 500,40, 400 x 300), so that none covers
// another's controls whichever runs first.
constexpr int kHomeX = 60;
constexpr int kHomeY = 400;
constexpr wchar_t kPanelClass[] = L"KorvanePanel";

std::atomic<int> g_clicks_202{0};
std::atomic<int> g_clicks_205{0};

void count_click(WPARAM wp) {
    if (HIWORD(wp) != BN_CLICKED) return;
    if (LOWORD(wp) == 202) ++g_clicks_202;
    if (LOWORD(wp) == 205) ++g_clicks_205;
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND) count_click(wp);
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void register_classes() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (const std::wstring& name : {wide(kWindowClass), std::wstring(kPanelClass)}) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = window_proc;  // the panel's buttons report to it as well
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = name.c_str();
            RegisterClassW(&wc);
        }
    });
}

HWND top_window(const std::string& title, int x, int y, int width, int height) {
    HWND w = CreateWindowExW(0, wide(kWindowClass).c_str(), wide(title).c_str(), WS_OVERLAPPEDWINDOW, x, y, width,
                             height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    return w;
}

void fill_list(HWND list, int lines) {
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < lines; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"line " + std::to_wstring(i)).c_str()));
}

HWND contract_window() {
    HWND w = CreateWindowExW(0, wide(kWindowClass).c_str(), wide(kWindowTitle).c_str(), WS_OVERLAPPEDWINDOW, kHomeX,
                             kHomeY, kWindowWidth, kWindowHeight, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    std::map<std::string, std::pair<HWND, POINT>> made;  // control and its client position
    for (const ControlSpec& c : kControls) {
        HWND parent = w;
        long x = c.x, y = c.y;
        if (c.parent_id) {
            const auto& p = made.at(c.parent_id);
            parent = p.first;
            x -= p.second.x;
            y -= p.second.y;
        }
        const std::string cls = c.class_name;
        DWORD style = WS_CHILD | WS_VISIBLE;
        if (cls == "Edit") style |= WS_BORDER | ES_AUTOHSCROLL;
        if (cls == "ListBox") style |= WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        HWND control = CreateWindowExW(0, wide(cls).c_str(), wide(c.name).c_str(), style, x, y, c.width, c.height,
                                       parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(std::stoi(c.id))),
                                       GetModuleHandleW(nullptr), nullptr);
        made[c.id] = {control, POINT{c.x, c.y}};
    }
    fill_list(made.at("203").first, kListLines);
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    return w;
}

// Windows made and pumped on a thread of their own, closed when this ends.
class WindowThread {
public:
    explicit WindowThread(std::function<HWND()> make) {
        std::promise<HWND> made;
        auto result = made.get_future();
        thread_ = std::thread([&made, make] {
            register_classes();
            HWND w = make();
            made.set_value(w);
            MSG msg;
            while (w && GetMessageW(&msg, nullptr, 0, 0) > 0) {
                if (msg.message == WM_APP) {
                    DestroyWindow(w);
                    break;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        });
        hwnd_ = result.get();
        thread_id_ = GetWindowThreadProcessId(hwnd_, nullptr);
    }
    ~WindowThread() {
        if (hwnd_) PostThreadMessageW(thread_id_, WM_APP, 0, 0);
        thread_.join();
    }
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;
    HWND hwnd() const { return hwnd_; }

private:
    std::thread thread_;
    HWND hwnd_ = nullptr;
    DWORD thread_id_ = 0;
};

struct SharedWindows {
    std::unique_ptr<WindowThread> main;
    std::unique_ptr<WindowThread> other;
};

SharedWindows& shared() {
    static SharedWindows w;
    return w;
}

class CloseWindows final : public ::testing::Environment {
public:
    void TearDown() override {
        shared().main.reset();
        shared().other.reset();
    }
};
[[maybe_unused]] const auto* const registered = ::testing::AddGlobalTestEnvironment(new CloseWindows);

// Keeps the clipboard open on a thread of its own while it lives.
class ClipboardHolder {
public:
    explicit ClipboardHolder(HWND owner) {
        std::promise<void> opened;
        auto ready = opened.get_future();
        thread_ = std::thread([this, owner, &opened] {
            const bool ok = OpenClipboard(owner) != FALSE;
            opened.set_value();
            std::unique_lock<std::mutex> lock(mutex_);
            done_.wait(lock, [this] { return release_; });
            if (ok) CloseClipboard();
        });
        ready.wait();
    }
    ~ClipboardHolder() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;

private:
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool release_ = false;
};

NativeHandle handle(HWND w) { return reinterpret_cast<NativeHandle>(w); }
HWND hwnd(NativeHandle h) { return reinterpret_cast<HWND>(h); }

class Win32Host final : public DesktopHost {
public:
    Win32Host() {
        if (!shared().main) {
            shared().other = std::make_unique<WindowThread>([] { return top_window(kOtherTitle, 500, 720, 400, 300); });
            shared().main = std::make_unique<WindowThread>(contract_window);
        }
        main_ = shared().main->hwnd();
        edit_ = GetDlgItem(main_, 201);
    }

    platform::Desktop& desktop() override { return *desktop_; }
    NativeHandle window() override { return handle(main_); }
    NativeHandle other_window() override { return handle(shared().other->hwnd()); }

    bool reset() override {
        if (IsIconic(main_)) ShowWindow(main_, SW_RESTORE);
        desktop().set_topmost(other_window(), false);
        SendMessageW(edit_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        set_list_lines(kListLines);
        for (const ControlSpec& c : kControls) show_control(c.id, true);
        for (const ControlSpec& c : kControls)
            if (std::string(c.class_name) == "Button") rename_control(c.id, c.name);
        desktop().move_window(window(), kHomeX, kHomeY, kWindowWidth, kWindowHeight);
        if (!wintest::wait_until([&] {
                const RECT r = wintest::window_rect(main_);
                return r.left == kHomeX && r.top == kHomeY && r.right - r.left == kWindowWidth;
            }))
            return false;
        const platform::Point empty = empty_point();
        for (int attempt = 0; attempt < 5; ++attempt) {
            desktop().set_foreground(window());
            if (!wintest::wait_until([&] { return desktop().foreground_window() == window(); })) continue;
            desktop().move_pointer(empty);
            // Without a window manager the X server confirms focus a moment later, and Wine
            // may hand the foreground on again then.
            Sleep(300);
            if (desktop().foreground_window() == window()) return true;
        }
        return false;
    }

    std::string edit_text() override { return utf8(wintest::window_text(edit_)); }
    int clicks_on(const std::string& id) override { return id == "202" ? g_clicks_202.load() : g_clicks_205.load(); }
    std::string focused_id() override {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info) || !info.hwndFocus) return {};
        if (GetAncestor(info.hwndFocus, GA_ROOT) != main_ || info.hwndFocus == main_) return {};
        return std::to_string(GetDlgCtrlID(info.hwndFocus));
    }
    void show_control(const std::string& id, bool shown) override {
        ShowWindow(control_window(id), shown ? SW_SHOWNA : SW_HIDE);
    }
    void rename_control(const std::string& id, const std::string& name) override {
        SendMessageW(control_window(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(name).c_str()));
    }
    // The list box clamps a top line past its last page to that page.
    void scroll_list(bool to_end) override {
        SendMessageW(control_window("203"), LB_SETTOPINDEX, to_end ? kListLines - 1 : 0, 0);
    }
    void set_list_lines(int lines) override { fill_list(control_window("203"), lines); }
    void minimise(bool minimised) override { ShowWindow(main_, minimised ? SW_MINIMIZE : SW_RESTORE); }
    // Wine hands the foreground to any caller; a real machine's refusal is checked by hand.
    bool hold_foreground(NativeHandle) override { return false; }
    bool make_busy(bool) override { return false; }
    bool topmost(NativeHandle w) override { return (GetWindowLongW(hwnd(w), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    void other_program_copies(const std::string& text) override {
        // The other window owns what it copies, as another program's would.
        ASSERT_TRUE(OpenClipboard(shared().other->hwnd()));
        EmptyClipboard();
        const std::wstring w = wide(text);
        const std::size_t bytes = (w.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        std::memcpy(GlobalLock(memory), w.c_str(), bytes);
        GlobalUnlock(memory);
        SetClipboardData(CF_UNICODETEXT, memory);
        CloseClipboard();
    }
    long other_program_pid() override { return static_cast<long>(GetCurrentProcessId()); }
    void other_program_holds_clipboard(bool holds) override {
        if (!holds) {
            holder_.reset();
            return;
        }
        // The clipboard stays open for the thread that opened it, until that thread closes it.
        holder_ = std::make_unique<ClipboardHolder>(shared().other->hwnd());
    }
    NativeHandle open_temporary_window() override {
        temporary_ = std::make_unique<WindowThread>([] { return top_window(kTemporaryTitle, 920, 40, 300, 200); });
        return handle(temporary_->hwnd());
    }
    void close_temporary_window() override { temporary_.reset(); }

    std::string program_path() override {
        // A copy of the test window under a name of its own, so that ending it by image
        // name ends no window another test drives.
        const std::string copy = wintest::program_folder() + program_image();
        CopyFileW(wide(wintest::helper_program()).c_str(), wide(copy).c_str(), FALSE);
        return copy;
    }
    std::string program_image() override { return "korvane_contract_program.exe"; }
    bool eventually(const std::function<bool()>& condition, double seconds) override {
        return wintest::wait_until(condition, seconds);
    }

private:
    HWND control_window(const std::string& id) const {
        const int number = std::stoi(id);
        HWND found = GetDlgItem(main_, number);
        return found ? found : GetDlgItem(GetDlgItem(main_, 204), number);
    }

    platform::Point empty_point() const {
        POINT p{kEmptyX, kEmptyY};
        ClientToScreen(main_, &p);
        return {p.x, p.y};
    }

    platform::RealClock clock_;
    std::unique_ptr<platform::Desktop> desktop_ =
        platform::windows::make_windows_desktop(clock_, platform::windows::ElementTree::Win32Windows);
    HWND main_ = nullptr;
    HWND edit_ = nullptr;
    std::unique_ptr<WindowThread> temporary_;
    std::unique_ptr<ClipboardHolder> holder_;
};

INSTANTIATE_TEST_SUITE_P(Windows, DesktopContract,
                         ::testing::Values(HostMaker{"Win32Windows", [] { return std::make_unique<Win32Host>(); }}),
                         host_name);

}  // namespace
}  // namespace korvane::contract
