#include "test_window.h"

#include <future>
#include <mutex>
#include <string>

namespace korvane::testwin {

namespace {

void note_language_request(HWND hwnd, LPARAM lp) {
    wchar_t text[32];
    wsprintfW(text, L"lang %08lx", static_cast<unsigned long>(static_cast<ULONG_PTR>(lp) & 0xFFFFFFFFu));
    SetDlgItemTextW(hwnd, kStatusId, text);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wp) == kButtonId && HIWORD(wp) == BN_CLICKED) {
                const LONG_PTR clicks = GetWindowLongPtrW(hwnd, GWLP_USERDATA) + 1;
                SetWindowLongPtrW(hwnd, GWLP_USERDATA, clicks);
                SetDlgItemTextW(hwnd, kButtonId, (L"clicked " + std::to_wstring(clicks)).c_str());
                return 0;
            }
            break;
        case WM_CONTEXTMENU: {
            const LONG_PTR menus = GetWindowLongPtrW(GetDlgItem(hwnd, kStatusId), GWLP_USERDATA) + 1;
            SetWindowLongPtrW(GetDlgItem(hwnd, kStatusId), GWLP_USERDATA, menus);
            SetDlgItemTextW(hwnd, kStatusId, (L"context menu " + std::to_wstring(menus)).c_str());
            return 0;
        }
        case WM_INPUTLANGCHANGEREQUEST:
            note_language_request(hwnd, lp);
            break;  // the default processing switches the thread's layout
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &kRedArea, red);
            DeleteObject(red);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void register_class() {
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = window_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
    });
}

HWND child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, int id, int x, int y, int w, int h) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

void pump() {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Seen here too: a request posted from another process may be consumed by the
        // system's own dispatch before it reaches the window procedure.
        if (msg.message == WM_INPUTLANGCHANGEREQUEST && GetDlgItem(msg.hwnd, kStatusId))
            note_language_request(msg.hwnd, msg.lParam);
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace

HWND create_test_window(const std::wstring& title, int x, int y) {
    register_class();
    HWND w = CreateWindowExW(0, kClassName, title.c_str(), WS_OVERLAPPEDWINDOW, x, y, kWidth, kHeight,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!w) return nullptr;
    child(w, L"EDIT", L"", WS_BORDER | ES_AUTOHSCROLL, kEditId, 10, 10, 360, 24);
    child(w, L"BUTTON", L"Press", BS_PUSHBUTTON, kButtonId, 10, 40, 120, 30);
    HWND list = child(w, L"LISTBOX", L"", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kListId, 10, 80, 200, 150);
    child(w, L"STATIC", L"", 0, kStatusId, 140, 45, 200, 20);
    child(w, L"EDIT", L"", WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL, kNotesId, 220, 205, 150, 40);
    child(w, L"EDIT", L"fixed", WS_BORDER | ES_READONLY, kReadOnlyId, 10, 235, 200, 22);
    for (int i = 0; i < kListLines; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((L"line " + std::to_wstring(i)).c_str()));
    // Shown only now, so whoever finds it by title finds it complete.
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    return w;
}

int run_test_window(const std::wstring& title, int x, int y) {
    if (!create_test_window(title, x, y)) return 1;
    pump();
    return 0;
}

ThreadedTestWindow::ThreadedTestWindow(const std::wstring& title, int x, int y) {
    std::promise<HWND> made;
    auto result = made.get_future();
    thread_ = std::thread([&made, title, x, y] {
        HWND w = create_test_window(title, x, y);
        made.set_value(w);
        if (w) pump();
    });
    hwnd_ = result.get();
}

ThreadedTestWindow::~ThreadedTestWindow() {
    if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
    thread_.join();
}

}  // namespace korvane::testwin
