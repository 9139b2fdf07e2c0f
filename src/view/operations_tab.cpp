#include "view/operations_tab.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "ui_operations_tab.h"
#include "view/flow_layout.h"
#include "view/settings_binding.h"
#include "view/version.h"

namespace korvane::view {

OperationsTab::OperationsTab(const QString& api_tutorial_url, QWidget* parent) : QWidget(parent) {
    Ui::OperationsTab ui;
    ui.setupUi(this);
    apply_setting_fields(this);
    moments_table_area = ui.moments_table_area;
    collect_data_checkbox = ui.collect_data_checkbox;
    collect_object_edit = ui.collect_object_edit;
    collect_mount_edit = ui.collect_mount_edit;
    collect_selected_circle_checkbox = ui.collect_selected_circle_checkbox;
    collect_selected_and_forward_checkbox = ui.collect_selected_and_forward_checkbox;
    collect_contacts_checkbox = ui.collect_contacts_checkbox;
    export_contact_tags_checkbox = ui.export_contact_tags_checkbox;
    export_contact_list_checkbox = ui.export_contact_list_checkbox;
    collect_contacts_period_spinbox = ui.collect_contacts_period_spinbox;
    wordpress_checkbox = ui.wordpress_checkbox;
    website_api_edit = ui.website_api_edit;
    api_tutorial_link = ui.api_tutorial_link;
    username_edit = ui.username_edit;
    password_edit = ui.password_edit;
    post_mounts_edit = ui.post_mounts_edit;
    start_operations_button = ui.start_operations_button;
    save_operations_button = ui.save_operations_button;

    // Each row wraps where the window is narrow; a label stays with its field.
    flow_row(ui.collect_data_row, {{ui.collect_object_label, collect_object_edit},
                                   {ui.collect_mount_label, collect_mount_edit}});
    flow_row(ui.collect_contacts_row, {{ui.collect_contacts_period_label, collect_contacts_period_spinbox}});
    flow_row(ui.wordpress_api_row, {{wordpress_checkbox, website_api_edit}});
    flow_row(ui.wordpress_account_row, {{ui.username_label, username_edit},
                                        {ui.password_label, password_edit},
                                        {ui.post_mounts_label, post_mounts_edit}});

    // The form's texts leave the addresses to the build settings.
    website_api_edit->setPlaceholderText(website_api_edit->placeholderText().arg(kWordpressExampleApi));
    api_tutorial_link->setText(api_tutorial_link->text().arg(api_tutorial_url));

    // The export boxes start as the 采集通讯录 rule leaves them.
    on_collect_contacts_checkbox_state_changed(collect_contacts_checkbox->isChecked());
    connect(collect_data_checkbox, &QCheckBox::toggled, this,
            &OperationsTab::on_collect_data_checkbox_state_changed);
    connect(collect_contacts_checkbox, &QCheckBox::toggled, this,
            &OperationsTab::on_collect_contacts_checkbox_state_changed);
}

void OperationsTab::on_collect_data_checkbox_state_changed(bool ticked) {
    if (ticked) {
        collect_selected_circle_checkbox->setChecked(false);
        collect_selected_and_forward_checkbox->setChecked(false);
    }
    collect_selected_circle_checkbox->setEnabled(!ticked);
    collect_selected_and_forward_checkbox->setEnabled(!ticked);
}

void OperationsTab::on_collect_contacts_checkbox_state_changed(bool ticked) {
    if (!ticked) {
        export_contact_tags_checkbox->setChecked(false);
        export_contact_list_checkbox->setChecked(false);
    }
    export_contact_tags_checkbox->setEnabled(ticked);
    export_contact_list_checkbox->setEnabled(ticked);
}

}  // namespace korvane::view
