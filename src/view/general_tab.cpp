#include "view/general_tab.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "view/file_choosers.h"
#include "view/widget_helpers.h"

namespace korvane::view {

GeneralTab::GeneralTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);

    // 微信设置: install path and instance controls on the left, the instance table on the right.
    auto* wechat_group = new QGroupBox(QStringLiteral("微信设置"));
    auto* columns = new QHBoxLayout(wechat_group);
    columns->setSpacing(20);

    auto* left = new QVBoxLayout;
    auto* path_row = new QHBoxLayout;
    path_row->addWidget(new QLabel(QStringLiteral("微信安装路径")));
    weixin_directory_edit = make_setting_line_edit("weixin_directory", QStringLiteral("微信安装目录"));
    path_row->addWidget(weixin_directory_edit, 1);
    weixin_directory_select_button = make_button("weixin_directory_select_button", QStringLiteral("选择"));
    weixin_directory_select_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    path_row->addWidget(weixin_directory_select_button);
    left->addLayout(path_row);

    auto* count_row = new QHBoxLayout;
    count_row->addWidget(new QLabel(QStringLiteral("微信多开数量")));
    instance_count_spinbox = make_spin_box("instance_count_spinbox", 1, 20, 3, 50);
    count_row->addWidget(instance_count_spinbox);
    multi_open_button = make_button("multi_open_button", QStringLiteral("多开"));
    count_row->addWidget(multi_open_button);
    count_row->addStretch();
    count_row->addSpacing(20);
    refresh_button = make_button("refresh_button", QStringLiteral("刷新微信列表"));
    count_row->addWidget(refresh_button);
    left->addLayout(count_row);

    table = new QTableWidget(0, 3);
    table->setObjectName("table");
    table->setHorizontalHeaderLabels(
        {QStringLiteral("选择"), QStringLiteral("进程ID"), QStringLiteral("账号信息")});
    table->setFixedHeight(120);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table->setIconSize(QSize(40, 40));

    columns->addLayout(left, 1);
    columns->addWidget(table, 1);
    layout->addWidget(wechat_group);

    // 路径设置: label, field, 选择 twice per row.
    auto* paths_group = new QGroupBox(QStringLiteral("路径设置"));
    auto* grid = new QGridLayout(paths_group);
    struct PathRow {
        const char* label;
        QLineEdit** field;
        const char* key;  // the setting the field holds
        const char* hint;
        QString filter;  // empty: a directory chooser
    };
    const PathRow rows[] = {
        {"朋友圈数据文件", &circle_database_edit, "circle_database", "请选择朋友圈数据文件路径", kExcelFilter},
        {"消息处理摸板", &reply_message_edit, "reply_message_file", "请选择回复消息文件路径", kCsvFilter},
        {"朋友圈图片保存", &image_save_edit, "image_save", "请选择朋友圈图片保存路径", QString()},
        {"好友验证规则", &auto_pass_friend_edit, "auto_pass_friend", "请选择自动验证好友规则文件路径", kCsvFilter},
        {"采集好友保存", &contacts_file_path_edit, "contacts_file_path", "请选择通讯录文件路径", kExcelFilter},
        {"群发内容模版", &group_message_content_edit, "group_message_content", "请选择群发内容文件路径", kCsvFilter},
    };
    for (int i = 0; i < 6; ++i) {
        const PathRow& r = rows[i];
        const int row = i / 2;
        const int col = (i % 2) * 3;
        *r.field = make_setting_line_edit(r.key, QString::fromUtf8(r.hint));
        auto* choose = make_button(nullptr, QStringLiteral("选择"));
        grid->addWidget(new QLabel(QString::fromUtf8(r.label)), row, col);
        grid->addWidget(*r.field, row, col + 1);
        grid->addWidget(choose, row, col + 2);
        QLineEdit* field = *r.field;
        const QString filter = r.filter;
        connect(choose, &QPushButton::clicked, this, [this, field, filter] {
            if (filter.isEmpty())
                select_directory(window(), field);
            else
                select_file(window(), field, filter);
        });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    layout->addWidget(paths_group);

    connect(weixin_directory_select_button, &QPushButton::clicked, this,
            [this] { select_file(window(), weixin_directory_edit, kAllFilesFilter); });

    layout->addStretch();
    auto* save_row = new QHBoxLayout;
    save_row->addStretch();
    save_general_config_button = make_button("save_general_config_button", QStringLiteral("保存"));
    save_row->addWidget(save_general_config_button);
    layout->addLayout(save_row);
}

}  // namespace korvane::view
