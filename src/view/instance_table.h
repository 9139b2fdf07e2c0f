#pragma once
// The WeChat instance table of 通用配置: one row per main window found by the last refresh,
// with a tick box, the process ID and "{nickname} ({account})". The selection getters read
// the ticks from top to bottom.

#include <QString>
#include <QStringList>
#include <optional>

class QTableWidget;

namespace korvane::view {

class InstanceTable {
public:
    explicit InstanceTable(QTableWidget* table) : table_(table) {}

    void clear();
    // Appends an unticked row showing "{nickname} ({account})"; the row keeps the account as
    // the refresh read it. The icon is the picture at icon_path scaled into 40 × 40 when the
    // file exists. Returns the row's index.
    int add_row(long pid, const QString& nickname, const QString& account, const QString& icon_path);

    int row_count() const;
    bool is_ticked(int row) const;
    void set_ticked(int row, bool ticked);
    int ticked_count() const;

    std::optional<long> get_selected_pid() const;
    // The account of the first ticked row, "unknown" with none.
    QString get_selected_account_name() const;
    QStringList get_selected_wechat_processes() const;

private:
    QTableWidget* table_;
};

}  // namespace korvane::view
