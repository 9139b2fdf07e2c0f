#pragma once
// Small builders for the form's widgets. Every widget that the program refers to carries
// its name as objectName, so tests and style rules can find it.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QString>
#include <variant>

#include "utils/settings/settings_table.h"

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

// The form field of a setting: its object name, range and first-run value come from the
// settings table.
inline QLineEdit* make_setting_line_edit(const char* key, const QString& hint = {}) {
    const settings::Setting& s = settings::setting(key);
    QLineEdit* e = make_line_edit(s.field.c_str(), hint);
    e->setText(QString::fromStdString(std::get<std::string>(s.form_default)));
    return e;
}

inline QSpinBox* make_setting_spin_box(const char* key, int width = 0) {
    const settings::Setting& s = settings::setting(key);
    return make_spin_box(s.field.c_str(), static_cast<int>(s.min), static_cast<int>(s.max),
                         static_cast<int>(std::get<std::int64_t>(s.form_default)), width);
}

inline QCheckBox* make_setting_check_box(const char* key, const QString& text) {
    const settings::Setting& s = settings::setting(key);
    QCheckBox* c = make_check_box(s.field.c_str(), text);
    c->setChecked(std::get<bool>(s.form_default));
    return c;
}

}  // namespace korvane::view
