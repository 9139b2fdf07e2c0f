#pragma once
// Tab 微信监控: the two cadences, the fast tasks (高频任务), the slow tasks (低频任务),
// 开始 and 保存.

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace korvane::view {

class MonitoringTab : public QWidget {
    Q_OBJECT
public:
    explicit MonitoringTab(QWidget* parent = nullptr);

    QSpinBox* timer_task_fast_edit;
    QSpinBox* timer_task_slow_edit;

    QCheckBox* auto_reply_checkbox;
    QCheckBox* strict_matching_checkbox;
    QCheckBox* sync_group_checkbox;
    QLineEdit* sync_group_edit;
    QLineEdit* sync_group_keyword_edit;
    QLineEdit* sync_group_list_edit;
    QSpinBox* sync_pause_count_spinbox;
    QSpinBox* sync_pause_min_spinbox;
    QSpinBox* sync_pause_max_spinbox;

    QCheckBox* auto_pass_friend_checkbox;
    QCheckBox* auto_like_checkbox;
    QLineEdit* auto_like_person_edit;
    QSpinBox* auto_like_pages_edit;
    QCheckBox* follow_friend_checkbox;
    QLineEdit* follow_friend_edit;
    QCheckBox* timed_post_checkbox;
    QLineEdit* post_time_edit;
    QCheckBox* allow_to_see_checkbox;
    QCheckBox* not_allow_to_see_checkbox;
    QLineEdit* tag_privilege_edit;
    QCheckBox* text_replace_checkbox;
    QLineEdit* text_replace_edit;

    QPushButton* start_automation_button;
    QPushButton* save_automation_button;

private:
    // 启用群同步 is usable exactly while 自动回复消息 is ticked; disabling keeps its tick.
    void apply_sync_group_rule();
};

}  // namespace korvane::view
