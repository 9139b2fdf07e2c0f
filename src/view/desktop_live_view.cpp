#include "view/desktop_live_view.h"

#include <QBuffer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "utils/formats/file_io.h"

namespace korvane::view {

using desktop_view::DesktopSnapshot;
using platform::ControlType;

namespace {

constexpr int kDefaultWidth = 960;
constexpr int kDefaultHeight = 540;

double scale_of(const DesktopSnapshot& s, QSize size) {
    const double sx = s.screen.width > 0 ? static_cast<double>(size.width()) / s.screen.width : 1.0;
    const double sy = s.screen.height > 0 ? static_cast<double>(size.height()) / s.screen.height : 1.0;
    return std::min(sx, sy);
}

QRectF scaled_rect(const platform::Rect& r, double k) {
    return QRectF(r.left * k, r.top * k, (r.right - r.left) * k, (r.bottom - r.top) * k);
}

QColor outline_of(ControlType type) {
    switch (type) {
        case ControlType::Window: return QColor(60, 60, 60);
        case ControlType::Button: return QColor(30, 110, 200);
        case ControlType::Edit: return QColor(20, 150, 80);
        case ControlType::List: return QColor(150, 90, 20);
        case ControlType::ListItem: return QColor(190, 140, 60);
        case ControlType::CheckBox: return QColor(120, 60, 170);
        default: return QColor(150, 150, 150);
    }
}

}  // namespace

QPoint scaled_point(const DesktopSnapshot& snapshot, QSize size, platform::Point p) {
    const double k = scale_of(snapshot, size);
    return QPoint(static_cast<int>(p.x * k), static_cast<int>(p.y * k));
}

QImage render_desktop(const DesktopSnapshot& snapshot, const std::deque<ShownClick>& clicks, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(32, 36, 44));  // the desktop's background
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const double k = scale_of(snapshot, size);
    QFont font = p.font();
    font.setPixelSize(std::max(7, static_cast<int>(11 * k * 1.6)));
    p.setFont(font);
    for (const auto& e : snapshot.elements) {
        const QRectF r = scaled_rect(e.rect, k);
        if (r.width() < 1 || r.height() < 1) continue;
        if (e.depth == 0) {
            p.fillRect(r, QColor(245, 245, 245));
            p.setPen(QPen(QColor(20, 20, 20), 2));
            p.drawRect(r);
        } else {
            if (e.type == ControlType::Window) p.fillRect(r, QColor(235, 240, 250));
            p.setPen(QPen(outline_of(e.type), 1));
            p.drawRect(r);
        }
        if (!e.name.empty() && r.height() >= font.pixelSize() + 2) {
            p.setPen(QColor(40, 40, 40));
            p.drawText(r.adjusted(2, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       QString::fromStdString(e.name).section('\n', 0, 0));
        }
        if (e.focused) {
            p.setPen(QPen(QColor(0, 120, 255), 3));
            p.drawRect(r.adjusted(-1, -1, 1, 1));
        }
    }
    for (const ShownClick& c : clicks) {
        const QPoint at = scaled_point(snapshot, size, c.click.at);
        const int alpha = 255 - (200 * c.age) / kClickFrames;
        const QColor colour = c.click.right ? QColor(255, 140, 0, alpha) : QColor(230, 30, 30, alpha);
        p.setPen(QPen(colour, 3));
        p.setBrush(Qt::NoBrush);
        const int radius = 6 + 2 * c.age;
        p.drawEllipse(at, radius, radius);
    }
    // The pointer: a small arrow whose tip is the pointer position.
    const QPoint tip = scaled_point(snapshot, size, snapshot.pointer);
    const QPoint arrow[] = {tip, tip + QPoint(0, 16), tip + QPoint(4, 12), tip + QPoint(11, 11)};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 220, 0));
    p.drawPolygon(arrow, 4);
    return image;
}

DesktopLiveView::DesktopLiveView(platform::memory::MemoryDesktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window), desktop_(desktop), clicks_(desktop) {
    setWindowTitle(QStringLiteral("模拟桌面实时视图"));
    auto* layout = new QVBoxLayout(this);
    canvas_ = new QLabel(this);
    canvas_->setMinimumSize(kDefaultWidth, kDefaultHeight);
    canvas_->setAlignment(Qt::AlignCenter);
    layout->addWidget(canvas_, 1);
    auto* row = new QHBoxLayout();
    auto* hint = new QLabel(QStringLiteral("只读视图：窗口、控件、指针（黄色箭头）与点击（红圈）"), this);
    auto* save = new QPushButton(QStringLiteral("保存图片"), this);
    save->setObjectName(QStringLiteral("save_picture_button"));
    connect(save, &QPushButton::clicked, this, &DesktopLiveView::choose_and_save);
    row->addWidget(hint, 1);
    row->addWidget(save);
    layout->addLayout(row);
    connect(&timer_, &QTimer::timeout, this, &DesktopLiveView::refresh);
    timer_.start(kRefreshMs);
    refresh();
}

void DesktopLiveView::refresh() {
    for (ShownClick& c : shown_) ++c.age;
    while (!shown_.empty() && shown_.front().age >= kClickFrames) shown_.pop_front();
    for (const auto& c : clicks_.take()) shown_.push_back({c, 0});
    const DesktopSnapshot snapshot = desktop_view::take_snapshot(desktop_, desktop_.focused());
    const QSize size = canvas_->size().boundedTo(QSize(4096, 4096)).expandedTo(QSize(64, 36));
    picture_ = render_desktop(snapshot, shown_, size);
    canvas_->setPixmap(QPixmap::fromImage(picture_));
}

bool DesktopLiveView::save_picture(const QString& path) const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture_.save(&buffer, "PNG")) return false;
    try {
        formats::write_file_atomically(path.toStdString(), std::string_view(bytes.constData(), bytes.size()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void DesktopLiveView::choose_and_save() {
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存图片"), QStringLiteral("desktop.png"),
                                                      QStringLiteral("PNG (*.png)"));
    if (!path.isEmpty()) save_picture(path);
}

}  // namespace korvane::view
