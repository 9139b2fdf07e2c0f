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

namespace {
HGLOBAL global_copy(const void* data, std::size_t bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) return nullptr;
    void* p = GlobalLock(memory);
    if (!p) {
        GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(p, data, bytes);
    GlobalUnlock(memory);
    return memory;
}

// Puts one format's data on the open clipboard; the clipboard owns the memory on success.
bool put(UINT format, const void* data, std::size_t bytes) {
    HGLOBAL memory = global_copy(data, bytes);
    if (!memory) return false;
    if (SetClipboardData(format, memory)) return true;
    GlobalFree(memory);
    return false;
}

// Formats that ask clipboard history, the cloud clipboard and clipboard monitors to leave
// the data alone: customers' texts are not the operator's to keep.
const wchar_t* const kPrivacyFormats[] = {
    L"ExcludeClipboardContentFromMonitorProcessing",
    L"CanIncludeInClipboardHistory",
    L"CanUploadToCloudClipboard",
};
}  // namespace

std::optional<std::uint64_t> set_clipboard_text(const std::string& text, Clock& clock) {
    const std::wstring w = wide(text);
    OwnerWindow owner;
    if (!open_clipboard(owner.get(), clock)) return std::nullopt;
    bool ok = EmptyClipboard() && put(CF_UNICODETEXT, w.c_str(), (w.size() + 1) * sizeof(wchar_t));
    const DWORD no = 0;
    for (const wchar_t* name : kPrivacyFormats)
        if (ok)
            if (const UINT format = RegisterClipboardFormatW(name)) ok = put(format, &no, sizeof no);
    CloseClipboard();
    if (!ok) return std::nullopt;
    // The number the clipboard has with our text: read back unchanged, so that another
    // program's write just after ours is not taken for ours.
    const DWORD sequence = GetClipboardSequenceNumber();
    if (clipboard_text(clock) != text || GetClipboardSequenceNumber() != sequence) return std::nullopt;
    return sequence;
}

std::uint64_t clipboard_sequence() { return GetClipboardSequenceNumber(); }

long clipboard_owner() {
    HWND owner = GetClipboardOwner();
    DWORD pid = 0;
    if (owner) GetWindowThreadProcessId(owner, &pid);
    return static_cast<long>(pid);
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
