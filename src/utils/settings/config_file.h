#pragma once
// Loading config/config.ini into the settings form and saving the form back, with the
// messages the operator reads in the message log. The WordPress password goes to the
// credential store, never to the file.

#include <string>

#include "utils/core/console.h"
#include "utils/settings/password_keeper.h"
#include "utils/settings/settings_form.h"

namespace korvane::formats {
class IniDocument;
}

namespace korvane::settings {

class ConfigFile {
public:
    ConfigFile(std::string path, SettingsForm& form, PasswordKeeper& passwords, LineSink log)
        : path_(std::move(path)), form_(form), passwords_(passwords), log_(std::move(log)) {}

    const std::string& path() const { return path_; }

    // Applies the file to the form. A broken file stops the load where it broke: the fields
    // set so far keep their new values. Gives true when the whole file was applied.
    bool load();
    // Writes the whole form to the file (atomic replace). Gives true on success; a failure
    // is logged and leaves the old file as it was. A file that failed to load is first copied
    // aside ("config.ini.unreadable"), and without that copy nothing is written.
    bool save();

    // Whether the last save left a WordPress password unstored (the store did not answer):
    // it lives in the form until the program ends.
    bool password_not_stored() const { return password_not_stored_; }
    // Why the last save() wrote nothing; empty after a save that wrote the file.
    const std::string& save_error() const { return save_error_; }

    // Whether the file exists but its last load failed, and why.
    bool load_failed() const { return !load_error_.empty(); }
    const std::string& load_error() const { return load_error_; }

    // The document text the form would be saved as (without the password).
    std::string render() const;

private:
    void apply_section(const formats::IniDocument& doc, const std::string& section, std::string& at_key, bool& moved);

    std::string path_;
    SettingsForm& form_;
    PasswordKeeper& passwords_;
    LineSink log_;
    std::string load_error_;
    bool password_not_stored_ = false;
    std::string save_error_;
};

}  // namespace korvane::settings
