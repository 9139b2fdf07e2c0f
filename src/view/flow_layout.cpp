#include "view/flow_layout.h"

#include <QEvent>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace korvane::view {

namespace {

// Whether the item takes more width than it asks for: a growing control below its maximum,
// or a layout holding one.
bool grows(const QLayoutItem* item) {
    if (const QWidget* w = const_cast<QLayoutItem*>(item)->widget())
        return (w->sizePolicy().expandingDirections() & Qt::Horizontal) &&
               w->maximumWidth() > std::max(w->sizeHint().width(), w->minimumWidth());
    if (QLayout* l = const_cast<QLayoutItem*>(item)->layout()) {
        for (int i = 0; i < l->count(); ++i)
            if (grows(l->itemAt(i))) return true;
    }
    return false;
}

}  // namespace

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

void FlowLayout::add_layout(QLayout* layout) {
    addChildLayout(layout);
    addItem(layout);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const {
    for (const QLayoutItem* item : items_)
        if (grows(item)) return Qt::Horizontal;
    return {};
}

int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    // All on one line.
    int width = 0, height = 0;
    for (const QLayoutItem* item : items_) {
        if (width > 0) width += gap();
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const int height = arrange(rect, true);
    // A new number of lines changes the height the boxes around want at their width: their
    // layouts measure again (they keep what they measured at a width until told).
    if (height != placed_height_) {
        const bool first = placed_height_ < 0;
        placed_height_ = height;
        if (!first)
            if (QWidget* owner = parentWidget()) owner->updateGeometry();
    }
}

int FlowLayout::gap() const {
    // The same between items of a line and between lines.
    const int set = spacing();
    return set >= 0 ? set : 6;
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int space = gap();
    std::vector<QLayoutItem*> visible;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) visible.push_back(item);

    int y = area.top();
    std::size_t first = 0;
    while (first < visible.size()) {
        // The items of this line, at their preferred widths (no wider than the line).
        std::vector<int> widths;
        int used = 0;
        std::size_t end = first;
        for (; end < visible.size(); ++end) {
            const QLayoutItem* item = visible[end];
            const int w = std::clamp(item->sizeHint().width(), item->minimumSize().width(), std::max(area.width(), item->minimumSize().width()));
            const int need = (widths.empty() ? 0 : space) + w;
            if (!widths.empty() && used + need > area.width()) break;
            widths.push_back(w);
            used += need;
        }
        // What the line leaves over goes to the growing items, each up to its maximum.
        int spare = area.width() - used;
        for (int round = 0; round < 3 && spare > 0; ++round) {
            int growing = 0;
            for (std::size_t i = 0; i < widths.size(); ++i)
                if (grows(visible[first + i]) && widths[i] < visible[first + i]->maximumSize().width()) ++growing;
            if (growing == 0) break;
            const int share = std::max(1, spare / growing);
            for (std::size_t i = 0; i < widths.size() && spare > 0; ++i) {
                QLayoutItem* item = visible[first + i];
                if (!grows(item)) continue;
                const int add = std::min({share, spare, item->maximumSize().width() - widths[i]});
                if (add <= 0) continue;
                widths[i] += add;
                spare -= add;
            }
        }
        int line_height = 0;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const QLayoutItem* item = visible[first + i];
            line_height = std::max(line_height, item->hasHeightForWidth() ? item->heightForWidth(widths[i])
                                                                          : item->sizeHint().height());
        }
        if (place) {
            int x = area.left();
            for (std::size_t i = 0; i < widths.size(); ++i) {
                QLayoutItem* item = visible[first + i];
                const int h = std::min(line_height, item->hasHeightForWidth() ? item->heightForWidth(widths[i])
                                                                             : std::max(item->sizeHint().height(), item->minimumSize().height()));
                item->setGeometry(QRect(x, y + (line_height - h) / 2, widths[i], h));
                x += widths[i] + space;
            }
        }
        y += line_height + space;
        first = end;
    }
    if (y > area.top()) y -= space;
    return y - rect.top() + contentsMargins().bottom();
}

void flow_row(QLayout* row, std::initializer_list<std::initializer_list<QWidget*>> groups) {
    // The row is either an item of a box layout or a widget's own layout.
    auto* parent = qobject_cast<QBoxLayout*>(row->parent());
    QWidget* owner = parent == nullptr ? qobject_cast<QWidget*>(row->parent()) : nullptr;
    if (parent == nullptr && owner == nullptr) return;
    const int index = parent != nullptr ? parent->indexOf(row) : 0;
    std::vector<QWidget*> widgets;
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* w = item->widget()) widgets.push_back(w);
        delete item;
    }
    const int spacing = row->spacing();
    const QMargins margins = row->contentsMargins();
    if (parent != nullptr) parent->removeItem(row);
    delete row;

    auto* flow = new FlowLayout;
    if (spacing >= 0) flow->setSpacing(spacing);
    flow->setContentsMargins(margins);
    for (QWidget* w : widgets) {
        const std::initializer_list<QWidget*>* group = nullptr;
        for (const auto& g : groups)
            if (std::find(g.begin(), g.end(), w) != g.end()) group = &g;
        if (group == nullptr) {
            flow->addWidget(w);
        } else if (*group->begin() == w) {
            auto* together = new QHBoxLayout;
            together->setContentsMargins(0, 0, 0, 0);
            if (spacing >= 0) together->setSpacing(spacing);
            for (QWidget* member : *group) together->addWidget(member);
            flow->add_layout(together);
        }
    }
    if (parent != nullptr)
        parent->insertLayout(index, flow);
    else
        owner->setLayout(flow);
}

namespace {

class NarrowWatch final : public QObject {
public:
    NarrowWatch(QBoxLayout* row, QWidget* watched) : QObject(watched), row_(row) {
        for (int i = 0; i < row->count(); ++i) stretches_.push_back(row->stretch(i));
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            auto* watched = static_cast<QWidget*>(object);
            // The width the items want side by side, known while they are side by side.
            if (row_->direction() == QBoxLayout::LeftToRight) wide_ = row_->sizeHint().width();
            const QMargins m = row_->contentsMargins();
            const int room = watched->contentsRect().width() - m.left() - m.right();
            const bool stacked = room < wide_;
            if ((row_->direction() == QBoxLayout::TopToBottom) != stacked) {
                row_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
                // Side by side the items share the width as set; one under the other the
                // height goes to those that grow in height (a table).
                for (int i = 0; i < row_->count() && i < int(stretches_.size()); ++i)
                    row_->setStretch(i, !stacked ? stretches_[i]
                                                 : (row_->itemAt(i)->expandingDirections() & Qt::Vertical) ? 1 : 0);
            }
        }
        return false;
    }

private:
    QBoxLayout* row_;
    std::vector<int> stretches_;
    int wide_ = 0;
};

}  // namespace

void stack_when_narrow(QBoxLayout* row, QWidget* watched) { new NarrowWatch(row, watched); }

void take_free_height(QWidget* list, int min_height) {
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    // A column reckoning its height for a width takes a list's wish, which Ignored sets to 0;
    // asked for a height for a width, the list answers its minimum.
    policy.setHeightForWidth(true);
    list->setSizePolicy(policy);
    list->setMinimumHeight(min_height);
}

}  // namespace korvane::view
