#pragma once
// One line under the tabs that tells the operator what became of their last request, whatever
// tab they are on: a failure stays until they act again (press any button); a warning or a
// result shows while no failure waits to be read. The line is there, blank, when it has nothing to say. Long texts are cut, with the whole text as tooltip, so the
// line never widens the window.

#include <QLabel>

#include "utils/core/operator_text.h"

namespace korvane::view {

class OperatorNotice : public QLabel {
    Q_OBJECT
public:
    explicit OperatorNotice(QWidget* parent = nullptr);

    void show_notice(operator_text::Notice kind, const QString& text);
    // The shown text, whole ("" when nothing is shown).
    QString notice_text() const { return full_; }
    bool shows_failure() const { return failure_; }

public slots:
    void clear_notice();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString full_;
    bool failure_ = false;
};

}  // namespace korvane::view
