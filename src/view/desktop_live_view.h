#pragma once
// A window that draws the simulated desktop as it is driven: the windows and their elements
// (rectangles, names, the focused one), the synthetic pointer and each click, refreshed a few
// times a second. It only reads the desktop. "保存图片" saves the picture shown as PNG.

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <memory>

#include "utils/desktop_view/click_feed.h"
#include "utils/desktop_view/desktop_snapshot.h"

class QLabel;

namespace korvane::view {

// A click drawn for a few frames after it happened.
struct ShownClick {
    desktop_view::SnapshotClick click;
    int age = 0;  // frames since it happened
};

inline constexpr int kClickFrames = 8;

// Paints a snapshot scaled into an image of the given size; pure, for the window and tests.
QImage render_desktop(const desktop_view::DesktopSnapshot& snapshot, const std::deque<ShownClick>& clicks,
                      QSize size);
// Where a desktop point lands in an image of that size (the same scale render_desktop uses).
QPoint scaled_point(const desktop_view::DesktopSnapshot& snapshot, QSize size, platform::Point p);

class DesktopLiveView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 120;

    explicit DesktopLiveView(platform::memory::MemoryDesktop& desktop, QWidget* parent = nullptr);

    // Takes a new snapshot and repaints; the timer calls it.
    void refresh();
    const QImage& picture() const { return picture_; }
    bool save_picture(const QString& path) const;

private:
    void choose_and_save();

    platform::memory::MemoryDesktop& desktop_;
    desktop_view::ClickFeed clicks_;
    std::deque<ShownClick> shown_;
    QLabel* canvas_ = nullptr;
    QImage picture_;
    QTimer timer_;
};

}  // namespace korvane::view
