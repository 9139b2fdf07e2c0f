#include "view/operator_notice.h"

#include <QEvent>
#include <QFontMetrics>
#include <QSignalBlocker>

namespace korvane::view {

namespace {
// An empty label would take no height.
const QString kBlank = QStringLiteral(" ");
}  // namespace

OperatorNotice::OperatorNotice(QWidget* parent) : QLabel(parent) {
    setObjectName("operator_notice");
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(1);
    setContentsMargins(6, 2, 6, 2);
    // The line keeps its room while empty: a notice coming or going never moves the controls
    // above it, so none slips from under the operator's pointer.
    setText(kBlank);
}

void OperatorNotice::show_notice(operator_text::Notice kind, const QString& text) {
    using operator_text::Notice;
    if (kind == Notice::None) return;
    // Nothing but another failure hides a failure the operator has not acted on yet.
    if (kind != Notice::Failure && failure_) return;
    failure_ = kind == Notice::Failure;
    full_ = text;
    setToolTip(text);
    setStyleSheet(kind == Notice::Failure   ? QStringLiteral("QLabel{background:#fdecea;color:#a4262c;}")
                  : kind == Notice::Warning ? QStringLiteral("QLabel{background:#fff4e5;color:#8a5300;}")
                                            : QStringLiteral("QLabel{background:#e8f5e9;color:#1b5e20;}"));
    elide();
}

void OperatorNotice::clear_notice() {
    failure_ = false;
    full_.clear();
    setText(kBlank);
    setToolTip({});
    setStyleSheet({});
}

void OperatorNotice::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() != QEvent::FontChange && event->type() != QEvent::StyleChange) return;
    // As high as a line in any of the fonts a notice draws in (Chinese, Latin, the signs), so
    // that no text changes its height.
    const QString shown = text();
    const QSignalBlocker quiet(this);
    setText(QStringLiteral("❌⚠️✅🗑️ 中文 Ag"));
    const int height = QLabel::sizeHint().height();
    setText(shown);
    if (height != this->height() || minimumHeight() != height) setFixedHeight(height);
}

void OperatorNotice::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void OperatorNotice::elide() {
    // One line: the first line of a multi-line text, cut to the width.
    const QString first = full_.section(QLatin1Char('\n'), 0, 0);
    const int room = qMax(1, width() - contentsMargins().left() - contentsMargins().right());
    setText(first.isEmpty() ? kBlank : fontMetrics().elidedText(first, Qt::ElideRight, room));
}

}  // namespace korvane::view
