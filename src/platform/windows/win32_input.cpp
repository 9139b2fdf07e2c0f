#include <windows.h>

#include <algorithm>

#include "platform/windows/win32_facilities.h"

namespace korvane::platform::windows::win32 {

namespace {
bool send(std::vector<INPUT>& inputs) {
    if (inputs.empty()) return true;
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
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

bool send_key_events(const std::vector<KeyEvent>& events) {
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
    return send(inputs);
}

bool move_pointer(Point p, Clock& clock) {
    const Rect vs = virtual_screen();
    const AbsolutePoint a = normalise_to_virtual_screen(p, vs);
    INPUT in = mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK);
    in.mi.dx = a.dx;
    in.mi.dy = a.dy;
    std::vector<INPUT> inputs{in};
    if (!send(inputs)) return false;
    // The move is delivered asynchronously; a click sent before it lands would hit the old spot.
    const Point target{std::max(vs.left, std::min(p.x, vs.right - 1)), std::max(vs.top, std::min(p.y, vs.bottom - 1))};
    const double deadline = clock.steady_seconds() + 0.5;
    for (;;) {
        if (pointer_position() == target) return true;
        if (clock.steady_seconds() >= deadline) return false;
        clock.sleep(0.005);
    }
}

Point pointer_position() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

bool click(MouseButton button) {
    const bool left = button == MouseButton::Left;
    std::vector<INPUT> inputs{mouse_input(left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN),
                              mouse_input(left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP)};
    return send(inputs);
}

bool wheel(int delta) {
    std::vector<INPUT> inputs{mouse_input(MOUSEEVENTF_WHEEL, static_cast<DWORD>(delta))};
    return send(inputs);
}

Size screen_size() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace korvane::platform::windows::win32
