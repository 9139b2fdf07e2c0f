#pragma once
// Small builders for the form's widgets. Every widget that the program refers to carries
// its name as objectName, so tests and style rules can find it.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QString>

namespace korvane::view {

inline QLineEdit* make_line_edit(const char* name, const QString& hint = {}) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setPlaceholderText(hint);
    return e;
}

inline QSpinBox* make_spin_box(const char* name, int min, int max, int value, int width = 0) {
    auto* s = new QSpinBox;
    s->setObjectName(name);
    s->setRange(min, max);
    s->setValue(value);
    if (width > 0) s->setFixedWidth(width);
    return s;
}

inline QCheckBox* make_check_box(const char* name, const QString& text) {
    auto* c = new QCheckBox(text);
    c->setObjectName(name);
    return c;
}

inline QPushButton* make_button(const char* name, const QString& text) {
    auto* b = new QPushButton(text);
    if (name) b->setObjectName(name);
    return b;
}

}  // namespace korvane::view
