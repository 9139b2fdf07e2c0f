#pragma once
// Layouts that keep a tab inside the window at any width the window is given: a row whose
// controls do not fit goes on to a next line instead of widening the window.

#include <QBoxLayout>
#include <QLayout>
#include <QList>
#include <QWidget>
#include <initializer_list>

namespace korvane::view {

// Lays its items out left to right and starts a new line where the next item does not fit.
// The width a line leaves over goes to the items that grow (text fields), so that a line
// fills the width as a box row would.
class FlowLayout final : public QLayout {
public:
    FlowLayout() = default;
    ~FlowLayout() override;
    FlowLayout(const FlowLayout&) = delete;
    FlowLayout& operator=(const FlowLayout&) = delete;

    void addItem(QLayoutItem* item) override;
    void add_layout(QLayout* layout);
    int count() const override { return items_.size(); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in the rectangle (only measures when place is false); returns the height used.
    int arrange(const QRect& rect, bool place) const;
    int gap() const;

    QList<QLayoutItem*> items_;
    int placed_height_ = -1;
};

// Turns a row (or grid) of controls into a flow in its place: the controls of each group stay
// together on one line (a label with its field, a field with its unit); every other control
// of the row is a group of its own. Spacers are dropped.
void flow_row(QLayout* row, std::initializer_list<std::initializer_list<QWidget*>> groups = {});

// Lets a list take the height its column leaves it, down to min_height: the other rows of the
// column come first. The minimum still counts where the column reckons its height for a width.
void take_free_height(QWidget* list, int min_height);

// Lays the row's items out side by side while the watched widget is wide enough for them, and
// one under the other when it is not.
void stack_when_narrow(QBoxLayout* row, QWidget* watched);

}  // namespace korvane::view
