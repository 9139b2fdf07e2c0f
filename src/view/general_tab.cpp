#include "view/general_tab.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>
#include <tuple>

#include "controller/fleet_agent.h"
#include "ui_general_tab.h"
#include "view/flow_layout.h"
#include "view/job_sign.h"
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
    multi_open_sign = new JobSign("multi_open_sign", false);
    multi_open_sign->place_after(this, multi_open_button);
    table = ui.table;
    circle_database_edit = ui.circle_database_edit;
    reply_message_edit = ui.reply_message_edit;
    image_save_edit = ui.image_save_edit;
    auto_pass_friend_edit = ui.auto_pass_friend_edit;
    contacts_file_path_edit = ui.contacts_file_path_edit;
    group_message_content_edit = ui.group_message_content_edit;
    save_general_config_button = ui.save_general_config_button;
    fleet_settings_button = ui.fleet_settings_button;
    build_fleet_dialog();

    // In a narrow window the instance table goes under the controls, and each path field
    // (label, field, 选择) takes a line of its own.
    stack_when_narrow(ui.wechat_columns, ui.wechat_group);
    ui.wechat_columns->setAlignment(ui.wechat_controls, Qt::AlignTop);
    path_labels_ = {ui.circle_database_label,    ui.reply_message_label,       ui.image_save_label,
                    ui.auto_pass_friend_label, ui.contacts_file_path_label, ui.group_message_content_label};
    flow_row(ui.paths_grid, {{ui.circle_database_label, circle_database_edit, ui.circle_database_select_button},
                             {ui.reply_message_label, reply_message_edit, ui.reply_message_select_button},
                             {ui.image_save_label, image_save_edit, ui.image_save_select_button},
                             {ui.auto_pass_friend_label, auto_pass_friend_edit, ui.auto_pass_friend_select_button},
                             {ui.contacts_file_path_label, contacts_file_path_edit, ui.contacts_file_path_select_button},
                             {ui.group_message_content_label, group_message_content_edit,
                              ui.group_message_content_select_button}});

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

void GeneralTab::showEvent(QShowEvent* event) {
    // The path labels share one width, so that the fields line up whichever line they are
    // on; measured once the window's style sheet has set the labels' font and padding.
    int width = 0;
    for (QLabel* l : path_labels_) {
        l->setMinimumWidth(0);
        width = std::max(width, l->sizeHint().width());
    }
    for (QLabel* l : path_labels_) l->setMinimumWidth(width);
    QWidget::showEvent(event);
}

void GeneralTab::build_fleet_dialog() {
    fleet_dialog = new QDialog(this);
    fleet_dialog->setObjectName("fleet_dialog");
    fleet_dialog->setWindowTitle(QStringLiteral("群发队列设置"));
    fleet_database_edit = new QLineEdit;
    fleet_database_edit->setObjectName("fleet_database_edit");
    fleet_database_edit->setPlaceholderText(QStringLiteral("如 host=10.0.0.5 port=5432 user=korvane dbname=korvane"));
    fleet_database_edit->setMinimumWidth(360);
    fleet_password_edit = new QLineEdit;
    fleet_password_edit->setObjectName("fleet_password_edit");
    fleet_password_edit->setEchoMode(QLineEdit::Password);
    fleet_password_edit->setPlaceholderText(QStringLiteral("存入系统凭据存储，不写入文件"));
    fleet_pc_name_edit = new QLineEdit;
    fleet_pc_name_edit->setObjectName("fleet_pc_name_edit");
    fleet_pc_name_edit->setPlaceholderText(QString::fromStdString(controller::default_pc_name()));
    fleet_claim_timeout_spinbox = new QSpinBox;
    fleet_claim_timeout_spinbox->setObjectName("fleet_claim_timeout_spinbox");
    fleet_claim_timeout_spinbox->setRange(5, 3600);
    fleet_claim_timeout_spinbox->setValue(60);
    fleet_claim_timeout_spinbox->setSuffix(QStringLiteral(" 秒"));
    auto* help = new QLabel(QStringLiteral("多台电脑共用一个 PostgreSQL 群发队列：每台电脑只发送本机已登录账号的任务。"
                                           "队列数据库留空则只用本机的任务文件和运行记录。"));
    help->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("队列数据库"), fleet_database_edit);
    form->addRow(QStringLiteral("密码"), fleet_password_edit);
    form->addRow(QStringLiteral("本机名称"), fleet_pc_name_edit);
    form->addRow(QStringLiteral("领取超时"), fleet_claim_timeout_spinbox);
    fleet_save_button = new QPushButton(QStringLiteral("保存"));
    fleet_save_button->setObjectName("fleet_save_button");
    auto* close = new QPushButton(QStringLiteral("关闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(fleet_save_button);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(fleet_dialog);
    column->addWidget(help);
    column->addLayout(form);
    column->addLayout(buttons);
    // 保存 here is the tab's 保存: the whole configuration is written, the queue's part included.
    connect(fleet_save_button, &QPushButton::clicked, this, [this] {
        save_general_config_button->click();
        fleet_dialog->accept();
    });
    connect(close, &QPushButton::clicked, fleet_dialog, &QDialog::reject);
    connect(fleet_settings_button, &QPushButton::clicked, fleet_dialog, &QDialog::open);
}

}  // namespace korvane::view
