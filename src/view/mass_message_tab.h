#pragma once
// Tab 群发消息: filters, the contacts table with its paging box, the content table, the send
// parameters and the task table. The tab shows what the controller's signals carry.

#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <cstdint>
#include <tuple>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QMenu;
class QTableWidget;
class QTableWidgetItem;

namespace korvane::view {
class JobSign;
}

namespace korvane::controller {
class MassMessagingController;
}

namespace korvane::view {

class MassMessageTab : public QWidget {
    Q_OBJECT
public:
    explicit MassMessageTab(QWidget* parent = nullptr);

    // Connects the controls to the controller's mass messaging and its signals to the slots.
    void attach(controller::MassMessagingController& controller);

    QLineEdit* name_filter;
    QPushButton* filter_button;
    QComboBox* label_filter;
    QComboBox* group_filter;
    QComboBox* permission_filter;
    QComboBox* source_filter;
    QTableWidget* contacts_table_widget;

    QPushButton* load_contacts_button;
    QSpinBox* page_size_input;
    QPushButton* first_page_button;
    QPushButton* previous_page_button;
    QLabel* page_info_label;
    QLineEdit* go_to_page_input;
    QPushButton* next_page_button;
    QPushButton* last_page_button;
    QLabel* selected_count_label;
    QCheckBox* select_all_checkbox;

    QTableWidget* message_content_table;
    QPushButton* load_message_content_button;

    QLineEdit* start_time_edit;
    QPushButton* now_button;
    QSpinBox* send_count_spinbox;
    QSpinBox* rest_time_spinbox;
    QComboBox* send_account_combo;
    QPushButton* add_task_button;

    QTableWidget* task_list_table;
    QPushButton* execute_tasks_button;
    QPushButton* stop_mass_message_button;
    QPushButton* delete_tasks_button;
    QPushButton* clean_tasks_button;
    QLabel* fleet_status_label;
    // Shown while 加载通讯录 reads its workbook, and while a read of the shared queue is slow.
    JobSign* contacts_sign;
    JobSign* fleet_sign;
    // Shown while 加入队列, 删除 or 清理 works on the shared queue.
    JobSign* fleet_request_sign;

public slots:
    void update_filter_dropdowns(const QMap<QString, QStringList>& options);
    // One record per row: the eight contact fields; ticked when its WeChat ID is selected.
    void populate_table(const QList<QStringList>& records, const QSet<QString>& selected);
    void update_pagination_ui(int page, int total_pages, int page_size);
    void update_selected_count_label(int count);
    void populate_message_content_table(const QList<QStringList>& items);
    void populate_task_list_table(const QList<QVariantMap>& tasks);
    // The accounts a task can be sent from: (nickname, account, process) of each client the
    // last refresh listed; `ticked` is preselected. Also where a run finds their clients.
    void set_send_accounts(const QList<std::tuple<QString, QString, long>>& clients, const QString& ticked);
    // Preselects this account when it is in the list.
    void preselect_send_account(const QString& account);
    // Fleet mode: the task table shows the shared queue with each task's PC, and a task is
    // sent from one of the accounts the fleet's PCs report.
    void set_fleet_mode(bool on);
    void show_fleet_state(bool failed, const QString& text);
    void set_fleet_accounts(const QStringList& accounts);
    // The last state shown under the task table, whole.
    const QString& fleet_state() const { return fleet_state_; }

    // 加载通讯录 reads (the button waits) or has ended.
    void show_contacts_loading(bool busy);
    // A read of the shared queue is under way or has ended.
    void show_fleet_reading(bool busy);
    // 加入队列, 删除 or 清理 works on the shared queue (its buttons wait) or has ended.
    void show_fleet_request(bool busy, const QString& text);

    // Control handlers.
    void trigger_combined_filter();
    void load_contacts_data_from_path();
    void toggle_select_all_contacts();
    void handle_table_item_changed(QTableWidgetItem* item);
    void show_contacts_table_context_menu(const QPoint& pos);
    void add_task_to_queue();
    void execute_selected_tasks_from_view();
    void delete_completed_tasks_from_view();

    // A run's reports.
    void update_task_status(qint64 task_id, const QString& status);
    void update_task_progress(qint64 task_id, const QString& progress);

public:
    // The menu for a right click at pos of the contacts table's viewport, or null below the
    // last row; the caller owns it.
    QMenu* contacts_context_menu(const QPoint& pos);
    // The row whose ID cell holds the ID, or -1.
    int get_task_row_by_id(qint64 task_id) const;
    // The IDs of the ticked rows of the task table, top to bottom.
    std::vector<std::int64_t> ticked_task_ids() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elide_fleet_state();
    void _update_select_all_checkbox_state();
    void update_stop_button();

    // Fills the account box from these (label, account) pairs, keeping the current choice.
    void fill_send_accounts(const QList<QPair<QString, QString>>& items, const QString& tip);

    controller::MassMessagingController* controller_ = nullptr;
    // The accounts a fleet task can name: this PC's and those the fleet's PCs report.
    QList<QPair<QString, QString>> fleet_send_accounts() const;
    QString local_accounts_tip() const;

    QList<QPair<QString, QString>> local_accounts_;  // the last refresh's clients
    QStringList fleet_accounts_;  // the live PCs' accounts, as last read
    bool fleet_mode_ = false;
    QString fleet_state_;
    bool setting_select_all_ = false;  // the tab itself sets the select-all box
};

}  // namespace korvane::view
