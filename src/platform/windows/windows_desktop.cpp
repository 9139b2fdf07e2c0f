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

// A COM apartment on this thread and, once the tree is first read, this thread's client.
class ComThreadScope final : public ThreadScope {
public:
    ComThreadScope() : outer_(current_) {
        const HRESULT h = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // RPC_E_CHANGED_MODE: the thread already has another apartment; use it, do not release it.
        initialised_ = SUCCEEDED(h);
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

    void move_pointer(Point p) override { win32::move_pointer(p, clock_); }
    Point pointer_position() override { return win32::pointer_position(); }
    void click(MouseButton button) override { win32::click(button); }
    void wheel(int delta) override { win32::wheel(delta); }
    void press_key(Key key, unsigned modifiers) override { win32::send_key_events(key_chord_events(key, modifiers)); }
    void type_text(const std::string& utf8) override { win32::send_key_events(typing_events(utf8)); }
    Size screen_size() override { return win32::screen_size(); }

    bool move_window(NativeHandle window, long x, long y, long width, long height) override {
        return MoveWindow(hwnd(window), x, y, width, height, TRUE) != FALSE;
    }
    bool set_topmost(NativeHandle window, bool topmost) override {
        return SetWindowPos(hwnd(window), topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                            SWP_NOMOVE | SWP_NOSIZE) != FALSE;
    }
    bool set_foreground(NativeHandle window) override {
        HWND w = hwnd(window);
        if (!IsWindow(w)) return false;
        if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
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
    NativeHandle foreground_window() override { return reinterpret_cast<NativeHandle>(GetForegroundWindow()); }
    bool post_input_language_request(NativeHandle window, unsigned language_id) override {
        return PostMessageW(hwnd(window), WM_INPUTLANGCHANGEREQUEST, 0, static_cast<LPARAM>(language_id)) != FALSE;
    }

    bool set_clipboard_text(const std::string& text) override { return win32::set_clipboard_text(text, clock_); }
    std::optional<std::string> clipboard_text() override { return win32::clipboard_text(clock_); }

    std::vector<ProcessInfo> list_processes(const std::string& image_name) override {
        return win32::list_processes(image_name);
    }
    int kill_processes(const std::string& image_name) override { return win32::kill_processes(image_name); }
    bool start_program(const std::string& path, const std::vector<std::string>& args) override {
        return win32::start_program(path, args);
    }
    bool open_path(const std::string& path) override { return win32::open_path(path); }

    bool capture_screen(const Rect& area, const std::string& png_path) override {
        return win32::capture_screen(area, png_path);
    }

private:
    Clock& clock_;
    std::shared_ptr<UiaSeam> window_tree_;
};

}  // namespace

std::unique_ptr<Desktop> make_windows_desktop(Clock& clock, ElementTree tree) {
    return std::make_unique<WindowsDesktop>(clock, tree);
}

}  // namespace korvane::platform::windows
