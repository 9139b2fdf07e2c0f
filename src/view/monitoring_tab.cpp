#include "view/monitoring_tab.h"

#include <QCheckBox>

#include "ui_monitoring_tab.h"
#include "view/flow_layout.h"
#include "view/settings_binding.h"

namespace korvane::view {

MonitoringTab::MonitoringTab(QWidget* parent) : QWidget(parent) {
    Ui::MonitoringTab ui;
    ui.setupUi(this);
    apply_setting_fields(this);
    timer_task_fast_edit = ui.timer_task_fast_edit;
    timer_task_slow_edit = ui.timer_task_slow_edit;
    auto_reply_checkbox = ui.auto_reply_checkbox;
    strict_matching_checkbox = ui.strict_matching_checkbox;
    sync_group_checkbox = ui.sync_group_checkbox;
    sync_group_edit = ui.sync_group_edit;
    sync_group_keyword_edit = ui.sync_group_keyword_edit;
    sync_group_list_edit = ui.sync_group_list_edit;
    sync_pause_count_spinbox = ui.sync_pause_count_spinbox;
    sync_pause_min_spinbox = ui.sync_pause_min_spinbox;
    sync_pause_max_spinbox = ui.sync_pause_max_spinbox;
    auto_pass_friend_checkbox = ui.auto_pass_friend_checkbox;
    auto_like_checkbox = ui.auto_like_checkbox;
    auto_like_person_edit = ui.auto_like_person_edit;
    auto_like_pages_edit = ui.auto_like_pages_edit;
    follow_friend_checkbox = ui.follow_friend_checkbox;
    follow_friend_edit = ui.follow_friend_edit;
    timed_post_checkbox = ui.timed_post_checkbox;
    post_time_edit = ui.post_time_edit;
    allow_to_see_checkbox = ui.allow_to_see_checkbox;
    not_allow_to_see_checkbox = ui.not_allow_to_see_checkbox;
    tag_privilege_edit = ui.tag_privilege_edit;
    text_replace_checkbox = ui.text_replace_checkbox;
    text_replace_edit = ui.text_replace_edit;
    start_automation_button = ui.start_automation_button;
    save_automation_button = ui.save_automation_button;

    // Each row wraps where the window is narrow; a label stays with its field.
    flow_row(ui.cadence_row, {{ui.fast_every_label, timer_task_fast_edit, ui.fast_unit_label},
                              {ui.slow_every_label, timer_task_slow_edit, ui.slow_unit_label}});
    flow_row(ui.sync_group_row, {{ui.sync_group_source_label, sync_group_edit},
                                 {ui.sync_group_keyword_label, sync_group_keyword_edit}});
    flow_row(ui.sync_group_list_row,
             {{ui.sync_group_list_label, sync_group_list_edit},
              {ui.sync_pause_count_label, sync_pause_count_spinbox, ui.sync_pause_min_label, sync_pause_min_spinbox,
               ui.sync_pause_max_label, sync_pause_max_spinbox, ui.sync_pause_unit_label}});
    flow_row(ui.auto_like_row, {{ui.auto_like_person_label, auto_like_person_edit},
                                {ui.auto_like_pages_label, auto_like_pages_edit}});
    flow_row(ui.follow_friend_row, {{ui.follow_friend_label, follow_friend_edit}});
    flow_row(ui.post_scope_row, {{allow_to_see_checkbox, not_allow_to_see_checkbox, tag_privilege_edit},
                                 {text_replace_checkbox, text_replace_edit}});

    // Eleven rows stand one above the other: at 550 × 700 in Windows' font the default gaps
    // leave the last row without room.
    for (QBoxLayout* rows : {ui.monitoring_layout, ui.fast_layout, ui.slow_layout}) rows->setSpacing(2);

    apply_sync_group_rule();
    connect(auto_reply_checkbox, &QCheckBox::toggled, this, [this] { apply_sync_group_rule(); });
}

void MonitoringTab::apply_sync_group_rule() {
    sync_group_checkbox->setEnabled(auto_reply_checkbox->isChecked());
}

}  // namespace korvane::view
