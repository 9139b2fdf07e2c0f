#pragma once
// The settings form as the configuration load and save see it: one value per key of the
// settings table. The window implements it over its widgets (setting a value runs the
// field's own rules and mirrors it into LiveSettings); korvane-check and tests use a plain
// map of values.

#include <string>

#include "utils/core/live_settings.h"

namespace korvane::settings {

class SettingsForm {
public:
    virtual ~SettingsForm() = default;
    // Booleans for check boxes, integers for number fields, text for text fields.
    virtual SettingValue field_value(const std::string& key) const = 0;
    virtual void set_field_value(const std::string& key, const SettingValue& value) = 0;
};

}  // namespace korvane::settings
