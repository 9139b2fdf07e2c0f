#pragma once
// Small builders for widgets made in code (the tabs' forms are .ui files). Every widget that the program refers to carries
// its name as objectName, so tests and style rules can find it.

#include <QCheckBox>
#include <QPushButton>
#include <QString>

namespace korvane::view {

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
