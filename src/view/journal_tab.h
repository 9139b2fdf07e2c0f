#pragma once
// Tab 运行记录: the journal of actions as a table, newest first, filtered by date range,
// account, kind, outcome and text, paged by a cursor on the journal's index so a journal of a
// million rows answers at once; 导出 writes the filtered rows to a workbook. With a fleet, the
// tab can show the shared queue's journal instead: this PC's rows or every PC's, newest first.

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "utils/fleet/fleet_store.h"
#include "utils/journal/journal.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace korvane::view {

class JobSign;

class JournalTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageRows = 100;

    // `export_folder`: where 导出 writes; `log`: the message log.
    JournalTab(journal::Journal* journal, QString export_folder, std::function<void(const QString&)> log,
               QWidget* parent = nullptr);

    // The fleet's journal while the fleet is on.
    struct FleetRows {
        std::function<bool()> enabled;
        std::function<QString()> pc;  // this PC's name
        // Reads the newest rows off the window's thread (`pc` empty: every PC's) and hands them,
        // or the failure's text, to `done` on the window's thread. False when it could not start.
        using Done = std::function<void(std::vector<fleet::FleetRow> rows, const std::string& error)>;
        std::function<bool(const std::string& pc, int limit, Done done)> read;
        // What the tab is doing, for the status bar.
        std::function<void(const QString&)> status;
    };
    void set_fleet_rows(FleetRows source);
    // What the scope box offers: this PC's own journal, and with a fleet its shared rows.
    void update_scopes();

    // The filter the controls show now.
    journal::Filter current_filter() const;
    // Shows the first page of the current filter.
    void refresh();
    // Shows one mass-message task's recipients.
    void show_task(qint64 task_id);
    void next_page();
    void previous_page();
    // Writes every row of the current filter to exports/运行记录_{time}.xlsx; the path, or
    // empty on failure (logged).
    QString export_rows();

    QComboBox* scope_combo;
    QCheckBox* date_checkbox;
    QDateEdit* from_date_edit;
    QDateEdit* to_date_edit;
    QLineEdit* account_filter_edit;
    QComboBox* kind_filter;
    QComboBox* outcome_filter;
    QLineEdit* text_filter_edit;
    QPushButton* query_button;
    QTableWidget* journal_table;
    QPushButton* first_page_button;
    QPushButton* previous_page_button;
    QPushButton* next_page_button;
    QLabel* page_label;
    QPushButton* export_button;
    // Shown while the shared journal's rows are read.
    JobSign* fleet_sign;
    // A read of the shared journal is under way.
    bool reading_fleet() const { return fleet_reading_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_page();
    // The shared journal's newest rows for the scope chosen.
    void show_fleet_page(bool whole_fleet);
    void show_fleet_rows(bool whole_fleet, const std::vector<fleet::FleetRow>& rows, const std::string& error);
    // The local journal's filters and paging apply to it only.
    void enable_local_controls(bool on);

    journal::Journal* journal_;
    FleetRows fleet_;
    QString export_folder_;
    std::function<void(const QString&)> log_;
    std::optional<qint64> task_;
    // Where each page shown so far began; the last is the page on screen.
    std::vector<std::optional<journal::Cursor>> starts_;
    std::vector<journal::Row> rows_;
    bool fleet_reading_ = false;
    bool fleet_again_ = false;  // the scope changed while a read ran: read once more
};

}  // namespace korvane::view
