#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <string>

#include "platform/windows/win32_facilities.h"

namespace korvane::platform::windows::win32 {

namespace {
// Whether the process behind the foreground window runs elevated (or cannot even be asked,
// which a normal process's window always can).
bool foreground_elevated() {
    DWORD pid = 0;
    GetWindowThreadProcessId(GetForegroundWindow(), &pid);
    if (!pid || pid == GetCurrentProcessId()) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    HANDLE token = nullptr;
    bool elevated = false;
    if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
        TOKEN_ELEVATION e{};
        DWORD size = 0;
        elevated = GetTokenInformation(token, TokenElevation, &e, sizeof e, &size) && e.TokenIsElevated;
        CloseHandle(token);
    } else {
        elevated = GetLastError() == ERROR_ACCESS_DENIED;
    }
    CloseHandle(process);
    return elevated;
}

[[noreturn]] void not_delivered(const char* what, std::size_t sent, std::size_t total) {
    std::string text = std::string(what) + ": the system took " + std::to_string(sent) + " of " +
                       std::to_string(total) + " input events";
    if (session_locked())
        text = "会话已锁定，输入未送达（" + text + "）";
    else if (foreground_elevated())
        text += "; the window in front runs as administrator and takes no input from this program (run it "
                "as administrator too)";
    else
        text += "; another program blocks input (a secure desktop or BlockInput)";
    throw InputNotDelivered(text);
}

std::size_t send_inputs(std::vector<INPUT>& inputs) {
    if (inputs.empty()) return 0;
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

void send(std::vector<INPUT>& inputs, const char* what) {
    const std::size_t sent = send_inputs(inputs);
    if (sent != inputs.size()) not_delivered(what, sent, inputs.size());
}

INPUT mouse_input(DWORD flags, DWORD data = 0) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    in.mi.mouseData = data;
    return in;
}

Rect virtual_screen() {
    const long left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN), top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}
}  // namespace

namespace {
std::vector<INPUT> key_inputs(const std::vector<KeyEvent>& events) {
    std::vector<INPUT> inputs;
    inputs.reserve(events.size());
    for (const KeyEvent& e : events) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        if (e.unicode) {
            in.ki.wScan = e.unit;
            in.ki.dwFlags = KEYEVENTF_UNICODE;
        } else {
            in.ki.wVk = e.vk;
            in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(e.vk, MAPVK_VK_TO_VSC));
            if (e.extended) in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        }
        if (e.key_up) in.ki.dwFlags |= KEYEVENTF_KEYUP;
        inputs.push_back(in);
    }
    return inputs;
}
}  // namespace

void send_key_events(const std::vector<KeyEvent>& events) {
    std::vector<INPUT> inputs = key_inputs(events);
    const std::size_t sent = send_inputs(inputs);
    if (sent == inputs.size()) return;
    // A modifier left down would turn the operator's next keys into shortcuts.
    std::vector<INPUT> release = key_inputs(release_held_keys(events, sent));
    send_inputs(release);
    not_delivered("sending keys", sent, inputs.size());
}

bool move_pointer(Point p, Clock& clock) {
    const Rect vs = virtual_screen();
    const AbsolutePoint a = normalise_to_virtual_screen(p, vs);
    INPUT in = mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK);
    in.mi.dx = a.dx;
    in.mi.dy = a.dy;
    std::vector<INPUT> inputs{in};
    send(inputs, "moving the pointer");
    // The move is delivered asynchronously; a click sent before it lands would hit the old
    // spot. A pointer that stops elsewhere (clipped to a monitor's edge) is no success.
    const double deadline = clock.steady_seconds() + 0.5;
    for (;;) {
        if (pointer_position() == p) return true;
        if (clock.steady_seconds() >= deadline) return false;
        clock.sleep(0.005);
    }
}

Point pointer_position() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

void click(MouseButton button) {
    // SendInput names physical buttons; the operator may have swapped them.
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    const bool physical_left = (button == MouseButton::Left) != swapped;
    std::vector<INPUT> inputs{mouse_input(physical_left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN),
                              mouse_input(physical_left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP)};
    const std::size_t sent = send_inputs(inputs);
    if (sent == inputs.size()) return;
    if (sent == 1) {
        std::vector<INPUT> up{inputs[1]};
        send_inputs(up);
    }
    not_delivered("clicking", sent, inputs.size());
}

void wheel(int delta) {
    std::vector<INPUT> inputs{mouse_input(MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta))};
    send(inputs, "turning the wheel");
}

bool post_input_language_request(HWND window, unsigned language_id) {
    if (!IsWindow(window)) return false;
    std::vector<HKL> loaded(static_cast<std::size_t>(std::max(GetKeyboardLayoutList(0, nullptr), 0)));
    loaded.resize(static_cast<std::size_t>(
        std::max(GetKeyboardLayoutList(static_cast<int>(loaded.size()), loaded.data()), 0)));
    std::vector<std::uintptr_t> handles;
    for (HKL h : loaded) handles.push_back(reinterpret_cast<std::uintptr_t>(h));
    std::optional<std::uintptr_t> layout = layout_for_language(handles, language_id);
    if (!layout) {
        // Not loaded for this session yet: load the language's default layout.
        wchar_t name[KL_NAMELENGTH];
        swprintf(name, KL_NAMELENGTH, L"%08X", language_id & 0xFFFFu);
        HKL added = LoadKeyboardLayoutW(name, KLF_NOTELLSHELL);
        layout = layout_for_language({reinterpret_cast<std::uintptr_t>(added)}, language_id);
    }
    // The parameter is an input-locale handle, not a language ID.
    return layout && PostMessageW(window, WM_INPUTLANGCHANGEREQUEST, 0, static_cast<LPARAM>(*layout)) != FALSE;
}

Size screen_size() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

TopWindow top_window_of(HWND window) {
    if (!window || !IsWindow(window)) return {};
    HWND root = GetAncestor(window, GA_ROOTOWNER);
    if (!root) root = window;
    DWORD pid = 0;
    GetWindowThreadProcessId(root, &pid);
    return {reinterpret_cast<NativeHandle>(root), static_cast<long>(pid)};
}

namespace {
struct FrontSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK front_of_process(HWND w, LPARAM data) {
    auto* search = reinterpret_cast<FrontSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != search->pid || !IsWindowVisible(w)) return TRUE;
    search->found = w;
    return FALSE;
}
}  // namespace

NativeHandle front_window_of(long pid) {
    // EnumWindows goes through the top-level windows in z-order, front first.
    FrontSearch search{static_cast<DWORD>(pid), nullptr};
    EnumWindows(front_of_process, reinterpret_cast<LPARAM>(&search));
    return search.found ? top_window_of(search.found).window : 0;
}

unsigned window_dpi(HWND window) {
    using DpiForWindow = UINT(WINAPI*)(HWND);
    // Looked up, not linked: an older system lacks it and would refuse to start the program.
    static const auto dpi_for_window = reinterpret_cast<DpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (!window || !IsWindow(window) || !dpi_for_window) return kDefaultDpi;
    UINT dpi = dpi_for_window(window);
    if (!dpi) return kDefaultDpi;
    // A window that is not per-monitor aware reports 96 (or the system's DPI) while Windows
    // stretches it to its monitor's scaling: what it shows is its rectangle in physical pixels
    // (as this per-monitor aware program sees it) against its size in its own coordinates.
    const DPI_AWARENESS_CONTEXT theirs = GetWindowDpiAwarenessContext(window);
    if (!theirs || GetAwarenessFromDpiAwarenessContext(theirs) == DPI_AWARENESS_PER_MONITOR_AWARE) return dpi;
    RECT physical{}, logical{};
    const BOOL seen = GetWindowRect(window, &physical);
    const DPI_AWARENESS_CONTEXT ours = SetThreadDpiAwarenessContext(theirs);
    const BOOL own = GetWindowRect(window, &logical);
    if (ours) SetThreadDpiAwarenessContext(ours);
    const long shown = physical.right - physical.left, own_width = logical.right - logical.left;
    if (seen && own && shown > 0 && own_width > 0) dpi = static_cast<UINT>((dpi * shown + own_width / 2) / own_width);
    return dpi;
}

}  // namespace korvane::platform::windows::win32
