#include <windows.h>
#include <objbase.h>

#include "platform/windows/windows_desktop.h"

#include "platform/clock.h"
#include "platform/windows/com_uia_seam.h"
#include "platform/windows/uia_node.h"
#include "platform/windows/win32_facilities.h"
#include "platform/windows/win32_window_seam.h"

namespace korvane::platform::windows {

namespace {

BOOL CALLBACK count_window(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

bool thread_owns_windows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), count_window, reinterpret_cast<LPARAM>(&count));
    return count > 0;
}

// The multithreaded COM apartment on this thread and, once the tree is first read, this
// thread's client. UI Automation answers a client that reads windows of its own process
// through window messages: on a thread that owns windows, or in a single-threaded
// apartment that must pump them, a read can stall or deadlock. So the tree is read only on
// window-less threads in the multithreaded apartment.
class ComThreadScope final : public ThreadScope {
public:
    ComThreadScope() : outer_(current_) {
        const HRESULT h = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        // RPC_E_CHANGED_MODE: the thread is already in a single-threaded apartment (a GUI
        // thread); it keeps it, and reads no tree here.
        initialised_ = SUCCEEDED(h);
        multithreaded_ = SUCCEEDED(h);
        current_ = this;
    }
    ~ComThreadScope() override {
        if (seam_) close_com_uia_seam(*seam_);
        seam_.reset();
        current_ = outer_;
        if (initialised_) CoUninitialize();
    }
    ComThreadScope(const ComThreadScope&) = delete;
    ComThreadScope& operator=(const ComThreadScope&) = delete;

    static ComThreadScope* current() { return current_; }

    std::shared_ptr<UiaSeam> seam() {
        if (!multithreaded_)
            throw ElementUnavailable(
                "reading the desktop: this thread is in a single-threaded COM apartment; the element tree is "
                "read on worker threads");
        if (!seam_ && thread_owns_windows())
            throw ElementUnavailable("reading the desktop: this thread owns windows; the element tree is read on "
                                     "worker threads that own none");
        if (!seam_) {
            HResult error = 0;
            seam_ = make_com_uia_seam(error);
            check_uia(error, "starting the UI Automation client");
        }
        return as_seam(seam_);
    }

private:
    static thread_local ComThreadScope* current_;
    ComThreadScope* outer_;
    bool initialised_ = false;
    bool multithreaded_ = false;
    std::shared_ptr<ComUiaSeam> seam_;
};

thread_local ComThreadScope* ComThreadScope::current_ = nullptr;

HWND hwnd(NativeHandle h) { return reinterpret_cast<HWND>(h); }

class WindowsDesktop final : public Desktop {
public:
    WindowsDesktop(Clock& clock, ElementTree tree)
        : clock_(clock), window_tree_(tree == ElementTree::Win32Windows ? make_win32_window_seam() : nullptr) {}

    NodePtr root() override {
        if (window_tree_) return uia_root_node(window_tree_);
        ComThreadScope* scope = ComThreadScope::current();
        if (!scope) throw ElementUnavailable("reading the desktop root: this thread has not entered the desktop");
        return uia_root_node(scope->seam());
    }
    Clock& clock() override { return clock_; }
    std::unique_ptr<ThreadScope> enter_thread() override { return std::make_unique<ComThreadScope>(); }

    // A point on no monitor is refused: the system would put the pointer elsewhere.
    bool move_pointer(Point p) override { return on_monitor(p) && win32::move_pointer(p, clock_); }
    Point pointer_position() override { return win32::pointer_position(); }
    void click(MouseButton button) override { win32::click(button); }
    void wheel(int delta) override { win32::wheel(delta); }
    void press_key(Key key, unsigned modifiers) override { win32::send_key_events(key_chord_events(key, modifiers)); }
    void type_text(const std::string& utf8) override { win32::send_key_events(typing_events(utf8)); }
    Size screen_size() override { return win32::screen_size(); }
    bool on_monitor(Point p) override { return MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTONULL) != nullptr; }
    TopWindow window_at(Point p) override {
        if (!on_monitor(p)) return {};
        return win32::top_window_of(WindowFromPoint(POINT{p.x, p.y}));
    }
    TopWindow top_window_of(NativeHandle window) override { return win32::top_window_of(hwnd(window)); }
    NativeHandle front_window_of(long pid) override { return win32::front_window_of(pid); }

    // Window moves are posted to the window's thread (asynchronous forms), so a hung window
    // cannot block the caller.
    bool move_window(NativeHandle window, long x, long y, long width, long height) override {
        return IsWindow(hwnd(window)) &&
               SetWindowPos(hwnd(window), nullptr, x, y, width, height,
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS) != FALSE;
    }
    bool set_topmost(NativeHandle window, bool topmost) override {
        return IsWindow(hwnd(window)) &&
               SetWindowPos(hwnd(window), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS) != FALSE;
    }
    bool set_foreground(NativeHandle window) override {
        HWND w = hwnd(window);
        if (!IsWindow(w)) return false;
        if (IsIconic(w)) ShowWindowAsync(w, SW_RESTORE);
        if (SetForegroundWindow(w)) return true;
        // Windows lets the thread that owns the foreground hand it on; borrow its input state.
        const DWORD self = GetCurrentThreadId();
        const DWORD owner = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
        const bool attached = owner && owner != self && AttachThreadInput(self, owner, TRUE);
        BringWindowToTop(w);
        const bool ok = SetForegroundWindow(w) != FALSE;
        if (attached) AttachThreadInput(self, owner, FALSE);
        return ok;
    }
    unsigned window_dpi(NativeHandle window) override { return win32::window_dpi(hwnd(window)); }
    NativeHandle foreground_window() override { return reinterpret_cast<NativeHandle>(GetForegroundWindow()); }
    bool post_input_language_request(NativeHandle window, unsigned language_id) override {
        return win32::post_input_language_request(hwnd(window), language_id);
    }

    std::optional<std::uint64_t> set_clipboard_text(const std::string& text) override {
        return win32::set_clipboard_text(text, clock_);
    }
    std::optional<std::string> clipboard_text() override { return win32::clipboard_text(clock_); }
    std::uint64_t clipboard_sequence() override { return win32::clipboard_sequence(); }
    long clipboard_owner() override { return win32::clipboard_owner(); }

    std::vector<ProcessInfo> list_processes(const std::string& image_name) override {
        return win32::list_processes(image_name);
    }
    int kill_processes(const std::string& image_name) override { return win32::kill_processes(image_name); }
    bool kill_process(long pid) override { return win32::kill_process(pid); }
    Integrity process_integrity(long pid) override { return win32::process_integrity(pid); }
    Integrity own_integrity() override { return win32::process_integrity(static_cast<long>(GetCurrentProcessId())); }
    bool start_program(const std::string& path, const std::vector<std::string>& args) override {
        return win32::start_program(path, args);
    }
    bool open_path(const std::string& path) override { return win32::open_path(path); }

    bool session_locked() override { return win32::session_locked(); }
    bool capture_screen(const Rect& area, const std::string& png_path) override {
        return win32::capture_screen(area, png_path);
    }

private:
    Clock& clock_;
    std::shared_ptr<UiaSeam> window_tree_;
};

}  // namespace

bool per_monitor_dpi_aware() {
    const DPI_AWARENESS_CONTEXT context = GetThreadDpiAwarenessContext();
    return GetAwarenessFromDpiAwarenessContext(context) == DPI_AWARENESS_PER_MONITOR_AWARE;
}

std::unique_ptr<Desktop> make_windows_desktop(Clock& clock, ElementTree tree) {
    // Element rectangles and SendInput are in physical pixels; a process that is not
    // per-monitor aware sees scaled coordinates at 125 % or 150 % and would click beside
    // its targets. The manifests declare it; a program without one asks for it here.
    if (!per_monitor_dpi_aware() && !SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2))
        SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    return std::make_unique<WindowsDesktop>(clock, tree);
}

}  // namespace korvane::platform::windows
