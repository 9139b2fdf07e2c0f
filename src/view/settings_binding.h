#pragma once
// Binds each settings key to its widget: the configuration load and save read and set the
// form through it, and every change of a bound widget, by the operator or by the program,
// is written to LiveSettings at once.

#include <QObject>
#include <map>
#include <string>

#include "controller/settings_form.h"
#include "utils/core/live_settings.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QWidget;

namespace korvane::view {

class SettingsBinding : public QObject, public controller::SettingsForm {
    Q_OBJECT
public:
    explicit SettingsBinding(LiveSettings& live, QObject* parent = nullptr);

    void bind(const std::string& key, QCheckBox* box);
    void bind(const std::string& key, QSpinBox* spin);
    void bind(const std::string& key, QLineEdit* edit);

    SettingValue field_value(const std::string& key) const override;
    // Integers are clamped by the field; a value of the wrong kind is refused.
    void set_field_value(const std::string& key, const SettingValue& value) override;

    QWidget* widget(const std::string& key) const;

private:
    void mirror(const std::string& key);

    LiveSettings& live_;
    std::map<std::string, QWidget*> widgets_;
};

}  // namespace korvane::view
