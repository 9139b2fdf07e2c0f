#pragma once
// The Win32 calls behind the Windows desktop, one group per file (input, clipboard,
// processes, screen capture). Texts are UTF-8 here and UTF-16 at the Win32 call.

#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/ui_element.h"
#include "platform/windows/input_sequence.h"

namespace korvane::platform::windows::win32 {

std::wstring wide(const std::string& utf8);
std::string narrow(const wchar_t* utf16, std::size_t length);

// Input (win32_input.cpp).
bool send_key_events(const std::vector<KeyEvent>& events);
// Moves the pointer and waits (up to a short bound) until the system reports it there.
bool move_pointer(Point p, Clock& clock);
Point pointer_position();
bool click(MouseButton button);
bool wheel(int delta);
Size screen_size();

// Clipboard (win32_clipboard.cpp).
bool set_clipboard_text(const std::string& text, Clock& clock);
std::optional<std::string> clipboard_text(Clock& clock);

// Processes (win32_processes.cpp). Empty image name: every process.
std::vector<ProcessInfo> list_processes(const std::string& image_name);
int kill_processes(const std::string& image_name);
bool start_program(const std::string& path, const std::vector<std::string>& args);
bool open_path(const std::string& path);

// Screen (win32_screen_capture.cpp).
bool capture_screen(const Rect& area, const std::string& png_path);
// Writes a temporary file beside the target and renames it over the target.
bool write_file_replacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace korvane::platform::windows::win32
