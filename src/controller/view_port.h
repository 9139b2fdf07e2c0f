#pragma once
// What the controller needs from its main window. The window (view/) implements it; the
// controller never includes a widget header, so it stays a Qt Core layer.

#include <QString>
#include <cstdint>
#include <vector>

namespace korvane::settings {
class SettingsForm;
}

namespace korvane::controller {

// The fleet section of 通用配置 as the form holds it.
struct FleetFields {
    QString database;
    QString password;
    QString pc_name;
    int claim_timeout = 60;
};

class ViewPort {
public:
    virtual ~ViewPort() = default;

    virtual void show_window() = 0;
    // Connects the controller signals whose slots are connected after the window is shown
    // (selected_count_signal, update_message_content_table_signal).
    virtual void connect_late_signals() = 0;
    virtual void set_current_tab(int index) = 0;
    virtual void set_start_automation_enabled(bool enabled) = 0;
    virtual void set_start_operations_enabled(bool enabled) = 0;
    virtual void set_stop_enabled(bool enabled) = 0;
    // A modal information box over the main window; returns when the operator closed it.
    virtual void show_information(const QString& title, const QString& text) = 0;
    // A modal warning box over the main window; returns when the operator closed it.
    virtual void show_warning(const QString& title, const QString& text) = 0;
    // A modal yes/no question over the main window, defaulting to no; true on yes.
    virtual bool ask(const QString& title, const QString& text) = 0;
    // The status bar's line of the window's last one-shot action.
    virtual void show_action(const QString& text) = 0;

    // Mass messaging: the IDs of the ticked rows of the task table, top to bottom; the jump
    // box's page number; the 停止 button of the task table.
    virtual std::vector<std::int64_t> ticked_task_ids() const = 0;
    virtual void set_jump_page(int page) = 0;
    virtual void set_mass_message_stop_enabled(bool enabled) = 0;

    virtual settings::SettingsForm& settings_form() = 0;
    virtual FleetFields fleet_fields() const = 0;
    virtual void set_fleet_fields(const FleetFields& fields) = 0;
    // Fields that are not settings but that controller operations read.
    virtual int instance_count() const = 0;
};

}  // namespace korvane::controller
