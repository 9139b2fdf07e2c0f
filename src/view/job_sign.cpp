#include "view/job_sign.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace korvane::view {

JobSign::JobSign(const char* name, bool with_text, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    bar_ = new QProgressBar;
    // No total is known: the bar moves to and fro.
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    bar_->setFixedSize(48, 12);
    label_ = new QLabel;
    label_->setVisible(with_text);
    row->addWidget(bar_);
    row->addWidget(label_);
    delay_.setSingleShot(true);
    connect(&delay_, &QTimer::timeout, this, [this] {
        if (!busy_) return;
        show();
        emit showing(text_);
    });
    hide();
}

void JobSign::begin(const QString& text, int delay_ms) {
    busy_ = true;
    text_ = text;
    label_->setText(text);
    setToolTip(text);
    if (delay_ms <= 0) {
        delay_.stop();
        show();
        emit showing(text);
    } else if (!isVisible()) {
        delay_.start(delay_ms);
    }
}

void JobSign::end() {
    busy_ = false;
    delay_.stop();
    hide();
}

QString JobSign::text() const { return text_; }

bool JobSign::place_after(QWidget* root, QWidget* anchor) {
    for (QBoxLayout* box : root->findChildren<QBoxLayout*>()) {
        const int at = box->indexOf(anchor);
        if (at < 0) continue;
        box->insertWidget(at + 1, this);
        return true;
    }
    return false;
}

}  // namespace korvane::view
