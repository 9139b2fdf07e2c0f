#include "view/operations_tab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "view/widget_helpers.h"
#include "view/version.h"

namespace korvane::view {

namespace {
QLabel* label(const char* text) { return new QLabel(QString::fromUtf8(text)); }
}  // namespace

OperationsTab::OperationsTab(const QString& api_tutorial_url, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    moments_table_area = new QVBoxLayout;
    layout->addLayout(moments_table_area);

    auto* collect = new QGroupBox(QStringLiteral("采集任务"));
    auto* collect_layout = new QVBoxLayout(collect);
    collect_layout->setSpacing(6);

    auto* row1 = new QHBoxLayout;
    collect_data_checkbox = make_setting_check_box("collect_data", QStringLiteral("采集朋友圈"));
    collect_object_edit = make_setting_line_edit("collect_object", QStringLiteral("填入单个采集好友的名称"));
    collect_mount_edit = make_setting_spin_box("collect_mount");
    row1->addWidget(collect_data_checkbox);
    row1->addWidget(label("采集对象"));
    row1->addWidget(collect_object_edit);
    row1->addWidget(label("采集页数"));
    row1->addWidget(collect_mount_edit);
    row1->addStretch();
    collect_layout->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    collect_selected_circle_checkbox =
        make_setting_check_box("collect_selected_circle", QStringLiteral("采集指定朋友圈"));
    collect_selected_circle_checkbox->setToolTip(
        QStringLiteral("此功能需要打开朋友圈页面，定位到指定朋友圈，使其头像完整可见。建议常用的人名改为空"));
    collect_selected_and_forward_checkbox =
        make_setting_check_box("collect_selected_and_forward", QStringLiteral("并转发"));
    collect_selected_and_forward_checkbox->setToolTip(
        QStringLiteral("采集指定的朋友圈后，再打开默认的微信进程，转发到朋友圈"));
    row2->addWidget(collect_selected_circle_checkbox);
    row2->addWidget(collect_selected_and_forward_checkbox);
    row2->addStretch();
    collect_layout->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    collect_contacts_checkbox = make_setting_check_box("collect_contacts", QStringLiteral("采集通讯录"));
    export_contact_tags_checkbox = make_setting_check_box("export_contact_tags", QStringLiteral("采集所有标签"));
    export_contact_list_checkbox = make_setting_check_box("export_contact_list", QStringLiteral("采集所有好友"));
    collect_contacts_period_spinbox = make_setting_spin_box("collect_contacts_period");
    row3->addWidget(collect_contacts_checkbox);
    row3->addWidget(export_contact_tags_checkbox);
    row3->addWidget(export_contact_list_checkbox);
    row3->addWidget(label("采集间隔（秒）"));
    row3->addWidget(collect_contacts_period_spinbox);
    row3->addStretch();
    collect_layout->addLayout(row3);
    layout->addWidget(collect);

    auto* site = new QGroupBox(QStringLiteral("发布到网站"));
    site->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* site_layout = new QVBoxLayout(site);
    auto* api_row = new QHBoxLayout;
    wordpress_checkbox = make_setting_check_box("wordpress", QStringLiteral("启用API发布"));
    website_api_edit = make_setting_line_edit("wordpress_api",
        QStringLiteral("先在WP上配置REST API，然后在这里输入 API 接口地址（例如 %1）").arg(kWordpressExampleApi));
    api_tutorial_link = new QLabel(QStringLiteral("<a href=\"%1\">API 接口配置教程</a>").arg(api_tutorial_url));
    api_tutorial_link->setObjectName("api_tutorial_link");
    api_tutorial_link->setOpenExternalLinks(true);
    api_row->addWidget(wordpress_checkbox);
    api_row->addWidget(website_api_edit, 1);
    api_row->addWidget(api_tutorial_link);
    site_layout->addLayout(api_row);

    auto* account_row = new QHBoxLayout;
    username_edit = make_setting_line_edit("wordpress_username");
    password_edit = make_setting_line_edit("wordpress_password");
    password_edit->setEchoMode(QLineEdit::Password);
    post_mounts_edit = make_setting_spin_box("post_mounts");
    account_row->addWidget(label("用户名"));
    account_row->addWidget(username_edit);
    account_row->addWidget(label("密码"));
    account_row->addWidget(password_edit);
    account_row->addWidget(label("发文数量"));
    account_row->addWidget(post_mounts_edit);
    site_layout->addLayout(account_row);
    layout->addWidget(site);

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    start_operations_button = make_button("start_operations_button", QStringLiteral("开始"));
    save_operations_button = make_button("save_operations_button", QStringLiteral("保存"));
    buttons->addWidget(start_operations_button);
    buttons->addWidget(save_operations_button);
    layout->addLayout(buttons);

    // The export boxes start as the 采集通讯录 rule leaves them for an unticked box.
    export_contact_tags_checkbox->setEnabled(false);
    export_contact_list_checkbox->setEnabled(false);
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
