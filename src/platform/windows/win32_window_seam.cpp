#include <windows.h>

#include "platform/windows/win32_window_seam.h"

#include <string>

#include "platform/windows/uia_node.h"
#include "platform/windows/utf16.h"
#include "platform/windows/window_classes.h"

namespace korvane::platform::windows {

namespace {

struct WindowRef final : UiaElementRef {
    explicit WindowRef(HWND w) : hwnd(w) {}
    HWND hwnd;
};

HWND hwnd_of(const UiaElementRef& ref) { return static_cast<const WindowRef&>(ref).hwnd; }

std::u16string to_u16(const wchar_t* s, int n) {
    return std::u16string(reinterpret_cast<const char16_t*>(s), static_cast<std::size_t>(n > 0 ? n : 0));
}

// Reads no message queue, so a hung window cannot stall a search.
std::u16string window_text(HWND w) {
    wchar_t buffer[1024];
    return to_u16(buffer, InternalGetWindowText(w, buffer, 1024));
}

std::u16string class_of(HWND w) {
    wchar_t buffer[256];
    return to_u16(buffer, GetClassNameW(w, buffer, 256));
}

bool is_top_level(HWND w) { return GetAncestor(w, GA_PARENT) == GetDesktopWindow(); }

HResult snapshot(HWND w, UiaSnapshot& out) {
    if (!IsWindow(w)) return hr::kElementNotAvailable;
    const bool desktop = w == GetDesktopWindow();
    out.element = std::make_shared<WindowRef>(w);
    out.name = desktop ? u"Desktop" : window_text(w);
    out.class_name = class_of(w);
    const bool top = !desktop && is_top_level(w);
    out.automation_id.clear();
    if (!desktop && !top) {
        const std::string id = std::to_string(GetDlgCtrlID(w));
        out.automation_id.assign(id.begin(), id.end());
    }
    out.control_type_id = desktop ? uia_type::kPane
                                  : control_type_id_for_window(utf16_to_utf8(out.class_name),
                                                               static_cast<unsigned long>(GetWindowLongW(w, GWL_STYLE)),
                                                               top);
    RECT r{};
    GetWindowRect(w, &r);
    out.rect = {r.left, r.top, r.right, r.bottom};
    // Hidden, or in a minimised top-level window: nothing of it is on the screen.
    const HWND top_window = desktop ? w : GetAncestor(w, GA_ROOT);
    out.offscreen = !desktop && (!IsWindowVisible(w) || IsIconic(top_window));
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    out.process_id = static_cast<long>(pid);
    out.native_window = reinterpret_cast<std::uintptr_t>(w);
    // The window may have closed while it was read.
    return IsWindow(w) ? hr::kOk : hr::kElementNotAvailable;
}

int text_control_type(HWND w) { return control_type_id_for_window(utf16_to_utf8(class_of(w)), 0, false); }

// Pre-order over the visible child windows below w, each match added to out (with first_only
// the search ends at the first); false when w closed meanwhile.
bool search_below(HWND w, bool deep, const UiaQuery& query, bool first_only, std::vector<UiaSnapshot>& out) {
    for (HWND c = GetWindow(w, GW_CHILD); c && !(first_only && !out.empty()); c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        UiaSnapshot s;
        if (failed(snapshot(c, s))) continue;
        const bool match = query_matches(query, s);
        if (match) out.push_back(std::move(s));
        if (deep && !(match && first_only)) search_below(c, true, query, first_only, out);
    }
    return IsWindow(w) != FALSE;
}

// The search of one scope below a window, as the provider's search answers it.
HResult search_scope(HWND w, UiaScope scope, const UiaQuery& query, bool first_only, std::vector<UiaSnapshot>& out) {
    out.clear();
    if (scope == UiaScope::Subtree) {
        UiaSnapshot self;
        if (failed(snapshot(w, self))) return hr::kElementNotAvailable;
        if (query_matches(query, self)) {
            out.push_back(std::move(self));
            if (first_only) return hr::kOk;
        }
    }
    return search_below(w, scope != UiaScope::Children, query, first_only, out) || !out.empty()
               ? hr::kOk
               : hr::kElementNotAvailable;
}

class Win32WindowSeam final : public UiaSeam {
public:
    HResult root(UiaSnapshot& out) override { return snapshot(GetDesktopWindow(), out); }

    HResult children(const UiaElementRef& parent, std::vector<UiaSnapshot>& out) override {
        HWND p = hwnd_of(parent);
        if (!IsWindow(p)) return hr::kElementNotAvailable;
        out.clear();
        // Child lists in z-order, top first, as UI Automation orders siblings of this kind.
        for (HWND c = GetWindow(p, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (!IsWindowVisible(c)) continue;
            UiaSnapshot s;
            if (!failed(snapshot(c, s))) out.push_back(std::move(s));
        }
        return IsWindow(p) ? hr::kOk : hr::kElementNotAvailable;
    }

    HResult find_first(const UiaElementRef& from, UiaScope scope, const UiaQuery& query, UiaSnapshot& out,
                       bool& found) override {
        std::vector<UiaSnapshot> hits;
        const HResult h = search_scope(hwnd_of(from), scope, query, true, hits);
        found = !hits.empty();
        if (found) out = std::move(hits.front());
        return h;
    }

    HResult find_all(const UiaElementRef& from, UiaScope scope, const UiaQuery& query,
                     std::vector<UiaSnapshot>& out) override {
        return search_scope(hwnd_of(from), scope, query, false, out);
    }

    HResult refresh(const UiaElementRef& element, UiaSnapshot& out) override {
        return snapshot(hwnd_of(element), out);
    }

    bool window_exists(std::uintptr_t window) override { return IsWindow(reinterpret_cast<HWND>(window)) != FALSE; }

    HResult set_focus(const UiaElementRef& element) override {
        HWND w = hwnd_of(element);
        if (!IsWindow(w)) return hr::kElementNotAvailable;
        if (is_top_level(w)) return SetForegroundWindow(w) ? hr::kOk : hr::kFail;
        // SetFocus works on windows of this thread's input state; share the target's for a moment.
        const DWORD self = GetCurrentThreadId();
        const DWORD owner = GetWindowThreadProcessId(w, nullptr);
        // While the foreground is still being handed over the focus does not hold yet: a few
        // tries a moment apart.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0) Sleep(50);
            const bool attached = owner != self && AttachThreadInput(self, owner, TRUE);
            if (owner != self && !attached) continue;
            SetFocus(w);
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            const bool ok = GetGUIThreadInfo(owner, &info) && info.hwndFocus == w;
            if (attached) AttachThreadInput(self, owner, FALSE);
            if (ok) return hr::kOk;
        }
        return hr::kFail;
    }

    HResult set_value(const UiaElementRef& element, const std::u16string& value) override {
        HWND w = hwnd_of(element);
        if (!IsWindow(w)) return hr::kElementNotAvailable;
        const int type = text_control_type(w);
        if (type != uia_type::kEdit && type != uia_type::kComboBox) return hr::kNotSupported;
        if (type == uia_type::kEdit) {
            // UI Automation gives multi-line edits no Value pattern.
            const LONG style = GetWindowLongW(w, GWL_STYLE);
            if (style & ES_MULTILINE) return hr::kNotSupported;
            if (style & ES_READONLY) return hr::kReadOnly;
        }
        const std::wstring text(value.begin(), value.end());
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), SMTO_ABORTIFHUNG, 5000,
                                 &result))
            return IsWindow(w) ? hr::kTimeout : hr::kElementNotAvailable;
        return result ? hr::kOk : hr::kFail;
    }

    // As UI Automation's proxy for Win32 controls has it: a window with a vertical scroll bar
    // (shown, or hidden while all of its content fits) scrolls; its position is the bar's, 0 to 100.
    HResult get_vertical_scroll(const UiaElementRef& element, double& percent) override {
        HWND w = hwnd_of(element);
        if (!IsWindow(w)) return hr::kElementNotAvailable;
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        if (!GetScrollInfo(w, SB_VERT, &info)) return hr::kNotSupported;
        const long range = info.nMax - info.nMin + 1;
        const long page = static_cast<long>(info.nPage);
        if (range <= page || page <= 0) {
            percent = kNoScroll;
            return hr::kOk;
        }
        percent = 100.0 * (info.nPos - info.nMin) / static_cast<double>(range - page);
        return hr::kOk;
    }

    HResult get_value(const UiaElementRef& element, std::u16string& out) override {
        HWND w = hwnd_of(element);
        if (!IsWindow(w)) return hr::kElementNotAvailable;
        const int type = text_control_type(w);
        if (type != uia_type::kEdit && type != uia_type::kComboBox) return hr::kNotSupported;
        // UI Automation gives multi-line edits no Value pattern.
        if (type == uia_type::kEdit && (GetWindowLongW(w, GWL_STYLE) & ES_MULTILINE)) return hr::kNotSupported;
        DWORD_PTR length = 0;
        if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
            return IsWindow(w) ? hr::kTimeout : hr::kElementNotAvailable;
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        DWORD_PTR copied = 0;
        if (!SendMessageTimeoutW(w, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(&text[0]),
                                 SMTO_ABORTIFHUNG, 5000, &copied))
            return IsWindow(w) ? hr::kTimeout : hr::kElementNotAvailable;
        out = to_u16(text.data(), static_cast<int>(copied));
        return hr::kOk;
    }

    HResult same(const UiaElementRef& a, const UiaElementRef& b, bool& out) override {
        out = hwnd_of(a) == hwnd_of(b);
        return hr::kOk;
    }
};

}  // namespace

std::shared_ptr<UiaSeam> make_win32_window_seam() { return std::make_shared<Win32WindowSeam>(); }

}  // namespace korvane::platform::windows
