#pragma once
// The Win32 calls behind the Windows desktop, one group per file (input, clipboard,
// processes, screen capture). Texts are UTF-8 here and UTF-16 at the Win32 call.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "platform/clock.h"
#include "platform/ui_element.h"
#include "platform/windows/input_sequence.h"

namespace korvane::platform::windows::win32 {

std::wstring wide(const std::string& utf8);
std::string narrow(const wchar_t* utf16, std::size_t length);

// Input (win32_input.cpp). Input the system did not take whole throws InputNotDelivered,
// after releasing any key it left held down.
void send_key_events(const std::vector<KeyEvent>& events);
// Moves the pointer and waits (up to a short bound) until the system reports it there;
// false when it is not there then.
bool move_pointer(Point p, Clock& clock);
Point pointer_position();
// The logical button: with swapped mouse buttons the primary one is the physical right.
void click(MouseButton button);
void wheel(int delta);
// Asks the window's thread to switch to the loaded keyboard layout of the language.
bool post_input_language_request(HWND window, unsigned language_id);
Size screen_size();
// The root owner of a window and its process; none for no window.
TopWindow top_window_of(HWND window);
// The process's front-most visible top-level window (as root owner); 0 for none.
NativeHandle front_window_of(long pid);
// GetDpiForWindow where the system has it (Windows 10 1607 on); 96 for no window, an ended
// one, or an older system.
unsigned window_dpi(HWND window);

// Clipboard (win32_clipboard.cpp).
// A write puts the privacy formats beside the text (no history, no cloud, no monitors) and
// answers the clipboard's sequence number with it.
std::optional<std::uint64_t> set_clipboard_text(const std::string& text, Clock& clock);
std::optional<std::string> clipboard_text(Clock& clock);
std::uint64_t clipboard_sequence();
// The process whose window owns the clipboard; 0 for none.
long clipboard_owner();

// Processes (win32_processes.cpp). Empty image name: every process.
std::vector<ProcessInfo> list_processes(const std::string& image_name);
int kill_processes(const std::string& image_name);
bool kill_process(long pid);
// The mandatory integrity level of a process (OpenProcessToken, TokenIntegrityLevel).
Integrity process_integrity(long pid);
bool start_program(const std::string& path, const std::vector<std::string>& args);
bool open_path(const std::string& path);

// Screen (win32_screen_capture.cpp).
// Whether the input desktop is not the user's: the session is locked (or a secure desktop
// such as the log-on screen is in front), or it cannot be opened (disconnected).
bool session_locked();
// Refuses, writing nothing, while the session is locked and when the picture is all black
// (what a disconnected session gives).
bool capture_screen(const Rect& area, const std::string& png_path);
// Writes a temporary file beside the target and renames it over the target.
bool write_file_replacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace korvane::platform::windows::win32
