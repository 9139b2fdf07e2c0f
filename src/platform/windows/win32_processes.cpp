#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include "platform/windows/command_line.h"
#include "platform/windows/win32_facilities.h"

namespace korvane::platform::windows::win32 {

namespace {
bool same_image(const wchar_t* a, const std::wstring& b) {
    return CompareStringOrdinal(a, -1, b.c_str(), static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

template <typename Visit>
void for_each_process(Visit visit) {
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        visit(entry);
    CloseHandle(snapshot);
}

// The program file of a process; empty when the process does not let it be read.
std::string image_path(DWORD pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return {};
    std::wstring buffer(32768, L'\0');
    DWORD length = static_cast<DWORD>(buffer.size());
    const BOOL ok = QueryFullProcessImageNameW(process, 0, buffer.data(), &length);
    CloseHandle(process);
    return ok ? narrow(buffer.c_str(), length) : std::string();
}
}  // namespace

Integrity process_integrity(long pid) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process) return Integrity::Unknown;
    HANDLE token = nullptr;
    Integrity level = Integrity::Unknown;
    if (OpenProcessToken(process, TOKEN_QUERY, &token)) {
        DWORD size = 0;
        GetTokenInformation(token, TokenIntegrityLevel, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        if (size && GetTokenInformation(token, TokenIntegrityLevel, buffer.data(), size, &size)) {
            const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
            const DWORD rid = *GetSidSubAuthority(label->Label.Sid, *GetSidSubAuthorityCount(label->Label.Sid) - 1);
            level = rid < SECURITY_MANDATORY_MEDIUM_RID ? Integrity::Low
                    : rid < SECURITY_MANDATORY_HIGH_RID ? Integrity::Medium
                    : rid < SECURITY_MANDATORY_SYSTEM_RID ? Integrity::High
                                                          : Integrity::System;
        }
        CloseHandle(token);
    }
    CloseHandle(process);
    return level;
}

std::vector<ProcessInfo> list_processes(const std::string& image_name) {
    const std::wstring wanted = wide(image_name);
    std::vector<ProcessInfo> out;
    for_each_process([&](const PROCESSENTRY32W& e) {
        if (wanted.empty() || same_image(e.szExeFile, wanted))
            out.push_back({static_cast<long>(e.th32ProcessID), narrow(e.szExeFile, wcslen(e.szExeFile)),
                           image_path(e.th32ProcessID)});
    });
    return out;
}

int kill_processes(const std::string& image_name) {
    if (image_name.empty()) return 0;  // never "every process"
    int ended = 0;
    for (const ProcessInfo& p : list_processes(image_name))
        if (kill_process(p.pid)) ++ended;
    return ended;
}

bool kill_process(long pid) {
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (!process) return false;
    // A process that has ended already can still be opened while a handle to it lives
    // somewhere; ending it again ends nothing.
    if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
        CloseHandle(process);
        return false;
    }
    // True only once the process has really ended.
    const bool ended = TerminateProcess(process, 1) && WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

bool start_program(const std::string& path, const std::vector<std::string>& args) {
    std::wstring line = wide(build_command_line(path, args));
    // A program starts in its own folder, as it does when opened from Explorer.
    std::wstring folder = wide(path);
    const auto slash = folder.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

bool open_path(const std::string& path) {
    const std::wstring w = wide(path);
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", w.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

}  // namespace korvane::platform::windows::win32
