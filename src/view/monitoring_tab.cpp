#include "view/monitoring_tab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "view/widget_helpers.h"

namespace korvane::view {

namespace {
QLabel* label(const char* text) { return new QLabel(QString::fromUtf8(text)); }
}  // namespace

MonitoringTab::MonitoringTab(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);

    auto* cadence = new QHBoxLayout;
    cadence->addWidget(label("监控频率"));
    cadence->addWidget(label("每"));
    timer_task_fast_edit = make_setting_spin_box("timer_task_fast", 80);
    cadence->addWidget(timer_task_fast_edit);
    cadence->addWidget(label("秒执行一次高频任务"));
    cadence->addSpacing(20);
    cadence->addWidget(label("每"));
    timer_task_slow_edit = make_setting_spin_box("timer_task_slow", 80);
    cadence->addWidget(timer_task_slow_edit);
    cadence->addWidget(label("秒执行一次低频任务"));
    cadence->addStretch();
    layout->addLayout(cadence);

    auto* fast = new QGroupBox(QStringLiteral("高频任务"));
    auto* fast_layout = new QVBoxLayout(fast);
    auto* row1 = new QHBoxLayout;
    auto_reply_checkbox = make_setting_check_box("auto_reply", QStringLiteral("自动回复消息"));
    strict_matching_checkbox = make_setting_check_box("strict_matching", QStringLiteral("严格匹配"));
    row1->addWidget(auto_reply_checkbox);
    row1->addWidget(strict_matching_checkbox);
    row1->addStretch();
    fast_layout->addLayout(row1);

    auto* row2 = new QHBoxLayout;
    sync_group_checkbox = make_setting_check_box("sync_group", QStringLiteral("启用群同步"));
    row2->addWidget(sync_group_checkbox);
    row2->addWidget(label("同步信息来源人"));
    sync_group_edit = make_setting_line_edit("sync_group_edit", QStringLiteral("如果收到来源人发来的信息，就会触发群同步。"));
    row2->addWidget(sync_group_edit);
    row2->addWidget(label("同步信息关键词"));
    sync_group_keyword_edit =
        make_setting_line_edit("sync_group_keyword", QStringLiteral("如果收到包含有关键字的消息，就会触发群同步。留空时只同步来源人的消息；两者都空则不同步任何消息。"));
    row2->addWidget(sync_group_keyword_edit);
    fast_layout->addLayout(row2);

    auto* row3 = new QHBoxLayout;
    row3->addWidget(label("同步群列表"));
    sync_group_list_edit =
        make_setting_line_edit("sync_group_list", QStringLiteral("填入同步目标群名称（多个用 | 分隔）"));
    row3->addWidget(sync_group_list_edit);
    row3->addSpacing(10);
    row3->addWidget(label("每发送"));
    sync_pause_count_spinbox = make_setting_spin_box("sync_pause_count", 60);
    row3->addWidget(sync_pause_count_spinbox);
    row3->addWidget(label("个群，随机暂停"));
    sync_pause_min_spinbox = make_setting_spin_box("sync_pause_min", 60);
    row3->addWidget(sync_pause_min_spinbox);
    row3->addWidget(label("至"));
    sync_pause_max_spinbox = make_setting_spin_box("sync_pause_max", 60);
    row3->addWidget(sync_pause_max_spinbox);
    row3->addWidget(label("分钟"));
    row3->addStretch();
    fast_layout->addLayout(row3);
    layout->addWidget(fast);

    auto* slow = new QGroupBox(QStringLiteral("低频任务"));
    auto* slow_layout = new QVBoxLayout(slow);
    auto_pass_friend_checkbox = make_setting_check_box("auto_friend", QStringLiteral("自动验证好友"));
    slow_layout->addWidget(auto_pass_friend_checkbox);

    auto* like_row = new QHBoxLayout;
    auto_like_checkbox = make_setting_check_box("auto_like", QStringLiteral("自动点赞"));
    like_row->addWidget(auto_like_checkbox);
    like_row->addWidget(label("对象"));
    auto_like_person_edit =
        make_setting_line_edit("auto_like_person", QStringLiteral("多个对象用 | 分隔，留空为全部点赞"));
    like_row->addWidget(auto_like_person_edit);
    like_row->addWidget(label("点赞页数"));
    auto_like_pages_edit = make_setting_spin_box("auto_like_pages");
    like_row->addWidget(auto_like_pages_edit);
    like_row->addStretch();
    slow_layout->addLayout(like_row);

    auto* follow_row = new QHBoxLayout;
    follow_friend_checkbox = make_setting_check_box("follow_friend", QStringLiteral("朋友圈跟圈"));
    follow_row->addWidget(follow_friend_checkbox);
    follow_row->addWidget(label("对象"));
    follow_friend_edit = make_setting_line_edit("follow_friend_edit", QStringLiteral("多个对象用 | 分隔"));
    follow_row->addWidget(follow_friend_edit);
    follow_row->addStretch();
    slow_layout->addLayout(follow_row);

    auto* post_row = new QHBoxLayout;
    timed_post_checkbox = make_setting_check_box("timed_post", QStringLiteral("定时发圈"));
    post_row->addWidget(timed_post_checkbox);
    post_time_edit = make_setting_line_edit("post_time", QStringLiteral("时间点格式：HH:MM|HH:MM，多个用 | 分隔"));
    post_row->addWidget(post_time_edit);
    slow_layout->addLayout(post_row);

    auto* scope_row = new QHBoxLayout;
    allow_to_see_checkbox = make_setting_check_box("allow_to_see", QStringLiteral("给谁看"));
    not_allow_to_see_checkbox = make_setting_check_box("not_allow_to_see", QStringLiteral("不给谁看"));
    tag_privilege_edit =
        make_setting_line_edit("tag_privilege", QStringLiteral("发圈范围，填写指定的标签分组名称，多个用 | 分隔"));
    tag_privilege_edit->setFixedWidth(200);
    text_replace_checkbox = make_setting_check_box("text_replace", QStringLiteral("内容替换"));
    text_replace_edit = make_setting_line_edit("text_replace_edit", QStringLiteral("发圈内容替换，格式：被替换内容|替换内容, 被替换内容|替换内容"));
    scope_row->addWidget(allow_to_see_checkbox);
    scope_row->addWidget(not_allow_to_see_checkbox);
    scope_row->addWidget(tag_privilege_edit);
    scope_row->addWidget(text_replace_checkbox);
    scope_row->addWidget(text_replace_edit);
    slow_layout->addLayout(scope_row);
    layout->addWidget(slow);

    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    start_automation_button = make_button("start_automation_button", QStringLiteral("开始"));
    save_automation_button = make_button("save_automation_button", QStringLiteral("保存"));
    buttons->addWidget(start_automation_button);
    buttons->addWidget(save_automation_button);
    layout->addLayout(buttons);

    apply_sync_group_rule();
    connect(auto_reply_checkbox, &QCheckBox::toggled, this, [this] { apply_sync_group_rule(); });
}

void MonitoringTab::apply_sync_group_rule() {
    sync_group_checkbox->setEnabled(auto_reply_checkbox->isChecked());
}

}  // namespace korvane::view
