#pragma once
// Screen scaling of the flows' fixed distances. The client's layout grows with the screen
// scaling of the monitor its window is on, so a distance measured at 100 % (96 DPI) from a
// window's or a control's corner is taken times dpi / 96: at 150 % (144 DPI) the avatar
// 30, 40 from the window's corner lies 45, 60 from it.

#include "platform/ui_element.h"

namespace korvane::automation {

class ScreenScale {
public:
    explicit ScreenScale(unsigned dpi = platform::kDefaultDpi) : dpi_(dpi ? dpi : platform::kDefaultDpi) {}
    // The scale of the window the element stands for; 100 % for an empty handle or an element
    // whose window cannot be read.
    static ScreenScale of(const platform::UiElement& window);

    unsigned dpi() const { return dpi_; }
    // A distance measured at 100 %, rounded half away from zero.
    long operator()(long pixels) const;
    // The point dx, dy (measured at 100 %) from `from`.
    platform::Point offset(platform::Point from, long dx, long dy) const;

private:
    unsigned dpi_;
};

}  // namespace korvane::automation
