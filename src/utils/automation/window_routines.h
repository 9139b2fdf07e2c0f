#pragma once
// Placing and raising windows, scrolling lists and the input language: the flows click at
// fixed points, so every window they touch must stand at a known place, in front.

#include <optional>
#include <string>

#include "platform/ui_element.h"

namespace korvane::automation {

using platform::Desktop;
using platform::UiElement;

// Moves the first top-level Window whose Name equals title (desktop order).
void set_windows_position(Desktop& desktop, long x, long y, long width, long height, const std::string& title);

// Moves the native window behind element; a null element only writes a console line.
// Lets the element-not-found error of an unresolvable handle through.
void set_control_position(const UiElement* element, long x, long y, long width, long height);

// Makes the window always-on-top, active and focused: a pending window if it shows within
// 1 s, a found one at once (one closed meanwhile is passed over). Never throws.
void bring_window_to_front(const UiElement& window);

// The top-level Window of that name belonging to process pid: a client's own dialog, never
// the same dialog of another client standing in front of it.
std::optional<UiElement> window_of_process(Desktop& desktop, long pid, const std::string& name);
// The frontmost top-level element of the process that covers the point and is not `except`
// (a menu or pop-up the client opened over its window); nothing while none does.
std::optional<UiElement> popup_at(platform::Desktop& desktop, long pid, platform::Point point, const UiElement& except);
// How long a menu or pop-up of the client may take to draw before the flow clicks into it
// all the same: the client's slowest reaction, with room to spare.
inline constexpr double kMenuTimeout = 2.0;
// Whether a menu of the client stands at the point: a pop-up window of the window's process
// there, or a menu drawn inside the window itself.
bool menu_at(const UiElement& window, platform::Point point);
// Clicks a point of a client's window (`window`: any element of the client), or of the menu
// or pop-up of that client standing over it there: the client's front-most top-level window
// at the point takes the checked click (UiElement::click_at): refused (ClickRefused) when the
// point lies on no monitor or another program's window lies on top there.
void click_in_client(const UiElement& window, platform::Point point,
                     platform::MouseButton button = platform::MouseButton::Left);

// "down" moves the content down (shows what lies above), "up" the other way; method "key"
// sends Page Up/Down, "mouse" turns the wheel by ±50 where the pointer is.
void scroll_screen(const UiElement& element, const std::string& direction = "down", int pages = 1,
                   const std::string& method = "key");

// Asks the foreground window to switch its input language to English (United States).
bool set_english_input(Desktop& desktop);

// Whether a top-level Window with "微信" in its name exists; the first such is raised.
bool is_weixin_running(Desktop& desktop);

// The screen set-up made once at the start of a monitoring run.
void check_and_launch_weixin(Desktop& desktop, const UiElement& weixin_win);

}  // namespace korvane::automation
