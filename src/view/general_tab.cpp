#include "view/general_tab.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <tuple>

#include "controller/fleet_agent.h"
#include "ui_general_tab.h"
#include "view/file_choosers.h"
#include "view/settings_binding.h"

namespace korvane::view {

GeneralTab::GeneralTab(QWidget* parent) : QWidget(parent) {
    Ui::GeneralTab ui;
    ui.setupUi(this);
    apply_setting_fields(this);
    weixin_directory_edit = ui.weixin_directory_edit;
    weixin_directory_select_button = ui.weixin_directory_select_button;
    instance_count_spinbox = ui.instance_count_spinbox;
    multi_open_button = ui.multi_open_button;
    refresh_button = ui.refresh_button;
    table = ui.table;
    circle_database_edit = ui.circle_database_edit;
    reply_message_edit = ui.reply_message_edit;
    image_save_edit = ui.image_save_edit;
    auto_pass_friend_edit = ui.auto_pass_friend_edit;
    contacts_file_path_edit = ui.contacts_file_path_edit;
    group_message_content_edit = ui.group_message_content_edit;
    save_general_config_button = ui.save_general_config_button;
    fleet_database_edit = ui.fleet_database_edit;
    fleet_password_edit = ui.fleet_password_edit;
    fleet_pc_name_edit = ui.fleet_pc_name_edit;
    fleet_claim_timeout_spinbox = ui.fleet_claim_timeout_spinbox;
    fleet_pc_name_edit->setPlaceholderText(QString::fromStdString(controller::default_pc_name()));

    // A form holds no per-column resize modes.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);

    // Each 选择 fills its field from a chooser: a directory chooser where no filter is given.
    const std::tuple<QPushButton*, QLineEdit*, QString> choosers[] = {
        {weixin_directory_select_button, weixin_directory_edit, kAllFilesFilter},
        {ui.circle_database_select_button, circle_database_edit, kExcelFilter},
        {ui.reply_message_select_button, reply_message_edit, kCsvFilter},
        {ui.image_save_select_button, image_save_edit, QString()},
        {ui.auto_pass_friend_select_button, auto_pass_friend_edit, kCsvFilter},
        {ui.contacts_file_path_select_button, contacts_file_path_edit, kExcelFilter},
        {ui.group_message_content_select_button, group_message_content_edit, kCsvFilter},
    };
    for (const auto& [button, field, filter] : choosers) {
        connect(button, &QPushButton::clicked, this, [this, field = field, filter = filter] {
            if (filter.isEmpty())
                select_directory(window(), field);
            else
                select_file(window(), field, filter);
        });
    }
}

}  // namespace korvane::view
