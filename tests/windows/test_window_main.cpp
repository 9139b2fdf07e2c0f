// The test window as a program of its own: korvane_test_window.exe [title] [x] [y] [mode]
// With "hang" the window is shown and its thread then stops answering messages; with
// "unaware" it is not DPI aware, so the system stretches it at 125 % or 150 %.
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

#include "test_window.h"

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const std::wstring title = argc > 1 ? argv[1] : L"Korvane test window";
    const int x = argc > 2 ? _wtoi(argv[2]) : 500;
    const int y = argc > 3 ? _wtoi(argv[3]) : 40;
    const std::wstring mode = argc > 4 ? argv[4] : L"";
    const bool hang = mode == L"hang";
    LocalFree(argv);
    if (mode == L"unaware") SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_UNAWARE);
    if (hang) {
        if (!korvane::testwin::create_test_window(title, x, y)) return 1;
        Sleep(INFINITE);
    }
    return korvane::testwin::run_test_window(title, x, y);
}
