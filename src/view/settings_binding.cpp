#include "view/settings_binding.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <stdexcept>

#include "utils/settings/settings_table.h"

namespace korvane::view {

void apply_setting_fields(QWidget* form) {
    for (const settings::Setting& s : settings::table()) {
        if (s.field.empty()) continue;
        QWidget* w = form->findChild<QWidget*>(QString::fromStdString(s.field));
        if (auto* spin = qobject_cast<QSpinBox*>(w)) {
            spin->setRange(static_cast<int>(s.min), static_cast<int>(s.max));
            spin->setValue(static_cast<int>(std::get<std::int64_t>(s.form_default)));
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(std::get<bool>(s.form_default));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->setText(QString::fromStdString(std::get<std::string>(s.form_default)));
        }
    }
}

SettingsBinding::SettingsBinding(LiveSettings& live, QObject* parent) : QObject(parent), live_(live) {}

void SettingsBinding::bind_form(QWidget* form) {
    for (const settings::Setting& s : settings::table()) {
        if (s.field.empty()) continue;
        QWidget* w = form->findChild<QWidget*>(QString::fromStdString(s.field));
        if (!w) throw std::logic_error("the form has no field " + s.field + " for the setting " + s.key);
        auto* box = qobject_cast<QCheckBox*>(w);
        auto* spin = qobject_cast<QSpinBox*>(w);
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (s.kind == settings::Kind::Flag && box)
            bind(s.key, box);
        else if (s.kind == settings::Kind::Number && spin)
            bind(s.key, spin);
        else if (s.kind == settings::Kind::Text && edit)
            bind(s.key, edit);
        else
            throw std::logic_error("the field " + s.field + " is not of the kind of the setting " + s.key);
    }
}

void SettingsBinding::bind(const std::string& key, QCheckBox* box) {
    widgets_[key] = box;
    connect(box, &QCheckBox::toggled, this, [this, key] { mirror(key); });
    mirror(key);
}

void SettingsBinding::bind(const std::string& key, QSpinBox* spin) {
    widgets_[key] = spin;
    connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, key] { mirror(key); });
    mirror(key);
}

void SettingsBinding::bind(const std::string& key, QLineEdit* edit) {
    widgets_[key] = edit;
    connect(edit, &QLineEdit::textChanged, this, [this, key] { mirror(key); });
    mirror(key);
}

QWidget* SettingsBinding::widget(const std::string& key) const {
    auto it = widgets_.find(key);
    return it == widgets_.end() ? nullptr : it->second;
}

SettingValue SettingsBinding::field_value(const std::string& key) const {
    QWidget* w = widget(key);
    if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked();
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return static_cast<std::int64_t>(spin->value());
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    return {};
}

void SettingsBinding::set_field_value(const std::string& key, const SettingValue& value) {
    QWidget* w = widget(key);
    if (!w) throw std::logic_error("no form field for key " + key);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        const bool* b = std::get_if<bool>(&value);
        if (!b) throw std::invalid_argument("key " + key + " takes a boolean");
        box->setChecked(*b);
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        const std::int64_t* i = std::get_if<std::int64_t>(&value);
        if (!i) throw std::invalid_argument("key " + key + " takes an integer");
        const std::int64_t clamped =
            std::min<std::int64_t>(std::max<std::int64_t>(*i, spin->minimum()), spin->maximum());
        spin->setValue(static_cast<int>(clamped));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const std::string* s = std::get_if<std::string>(&value);
        if (!s) throw std::invalid_argument("key " + key + " takes a text");
        edit->setText(QString::fromStdString(*s));
    }
}

void SettingsBinding::mirror(const std::string& key) { live_.set(key, field_value(key)); }

}  // namespace korvane::view
