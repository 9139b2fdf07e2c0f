#pragma once
// Binds every setting of the settings table to its form field, found by the field's object
// name: the configuration load and save read and set the form through it, and every change
// of a bound field, by the operator or by the program, is written to LiveSettings at once.

#include <QObject>
#include <map>
#include <string>

#include "utils/core/live_settings.h"
#include "utils/settings/settings_form.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace korvane::view {

// Gives the setting fields among form's descendants their range and first-run value from the
// settings table: a form file holds only their place, name and texts.
void apply_setting_fields(QWidget* form);

class SettingsBinding : public QObject, public settings::SettingsForm {
    Q_OBJECT
public:
    explicit SettingsBinding(LiveSettings& live, QObject* parent = nullptr);

    // Binds the field of every setting that has one among form's descendants. A field that
    // is missing or of the wrong kind is a programming error (std::logic_error).
    void bind_form(QWidget* form);

    SettingValue field_value(const std::string& key) const override;
    // Integers are clamped by the field; a value of the wrong kind is refused.
    void set_field_value(const std::string& key, const SettingValue& value) override;

    QWidget* widget(const std::string& key) const;

private:
    void bind(const std::string& key, QCheckBox* box);
    void bind(const std::string& key, QSpinBox* spin);
    void bind(const std::string& key, QLineEdit* edit);
    void mirror(const std::string& key);

    LiveSettings& live_;
    std::map<std::string, QWidget*> widgets_;
};

}  // namespace korvane::view
