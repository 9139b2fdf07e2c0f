#include <windows.h>

#include <cstring>

#include "platform/windows/win32_facilities.h"

namespace korvane::platform::windows::win32 {

namespace {
// Another program may hold the clipboard for a moment; try for a short while.
bool open_clipboard(HWND owner, Clock& clock) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(owner)) return true;
        clock.sleep(0.02);
    }
    return false;
}

// The clipboard wants an owner window for SetClipboardData after EmptyClipboard.
class OwnerWindow {
public:
    OwnerWindow()
        : hwnd_(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                nullptr)) {}
    ~OwnerWindow() {
        if (hwnd_) DestroyWindow(hwnd_);
    }
    OwnerWindow(const OwnerWindow&) = delete;
    OwnerWindow& operator=(const OwnerWindow&) = delete;
    HWND get() const { return hwnd_; }

private:
    HWND hwnd_;
};
}  // namespace

bool set_clipboard_text(const std::string& text, Clock& clock) {
    const std::wstring w = wide(text);
    const std::size_t bytes = (w.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return false;
    void* p = GlobalLock(memory);
    if (!p) {
        GlobalFree(memory);
        return false;
    }
    std::memcpy(p, w.c_str(), bytes);
    GlobalUnlock(memory);

    OwnerWindow owner;
    if (!open_clipboard(owner.get(), clock)) {
        GlobalFree(memory);
        return false;
    }
    bool ok = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!ok) GlobalFree(memory);  // the clipboard took ownership only on success
    CloseClipboard();
    return ok;
}

std::optional<std::string> clipboard_text(Clock& clock) {
    if (!open_clipboard(nullptr, clock)) return std::nullopt;
    std::optional<std::string> out;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
            const std::size_t max_units = GlobalSize(data) / sizeof(wchar_t);
            out = narrow(p, wcsnlen(p, max_units));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}

}  // namespace korvane::platform::windows::win32
