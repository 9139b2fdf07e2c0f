#include "utils/automation/screen_scale.h"

namespace korvane::automation {

ScreenScale ScreenScale::of(const platform::UiElement& window) {
    if (window.is_empty()) return ScreenScale();
    try {
        return ScreenScale(window.Dpi());
    } catch (const std::exception&) {
        return ScreenScale();  // a window closing meanwhile: the click after it fails by itself
    }
}

long ScreenScale::operator()(long pixels) const {
    const long long product = static_cast<long long>(pixels) * dpi_;
    const long long half = platform::kDefaultDpi / 2;
    return static_cast<long>(product >= 0 ? (product + half) / platform::kDefaultDpi
                                          : -((-product + half) / platform::kDefaultDpi));
}

platform::Point ScreenScale::offset(platform::Point from, long dx, long dy) const {
    return {from.x + (*this)(dx), from.y + (*this)(dy)};
}

}  // namespace korvane::automation
