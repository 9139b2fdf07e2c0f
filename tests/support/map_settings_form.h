#pragma once
// The settings form as a map of values, as a run without a window holds it.

#include <map>
#include <string>

#include "utils/settings/settings_form.h"

namespace korvane::testing {

class MapSettingsForm final : public settings::SettingsForm {
public:
    std::map<std::string, SettingValue> values;
    SettingValue field_value(const std::string& key) const override {
        auto it = values.find(key);
        return it == values.end() ? SettingValue{} : it->second;
    }
    void set_field_value(const std::string& key, const SettingValue& value) override { values[key] = value; }
};

}  // namespace korvane::testing
