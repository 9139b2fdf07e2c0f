#include "view/instance_table.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QTableWidget>

namespace korvane::view {

namespace {
// Where a row keeps its account: the shown text cannot give it back when a nickname holds
// brackets too ("张三(销售) (wxid_a)").
constexpr int kAccountRole = Qt::UserRole + 1;
}  // namespace

void InstanceTable::clear() { table_->setRowCount(0); }

int InstanceTable::add_row(long pid, const QString& nickname, const QString& account, const QString& icon_path) {
    const QString account_text = QStringLiteral("%1 (%2)").arg(nickname, account);
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("instance_checkbox_%1").arg(row));
    table_->setCellWidget(row, 0, box);
    auto* pid_item = new QTableWidgetItem(QString::number(pid));
    pid_item->setFlags(pid_item->flags() & ~Qt::ItemIsEditable);
    table_->setItem(row, 1, pid_item);
    auto* account_item = new QTableWidgetItem(account_text);
    account_item->setToolTip(account_text);  // the narrow column elides long accounts
    account_item->setFlags(account_item->flags() & ~Qt::ItemIsEditable);
    account_item->setData(kAccountRole, account);
    if (!icon_path.isEmpty() && QFileInfo::exists(icon_path)) {
        const QPixmap picture(icon_path);
        if (!picture.isNull())
            account_item->setIcon(QIcon(picture.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    table_->setItem(row, 2, account_item);
    return row;
}

int InstanceTable::row_count() const { return table_->rowCount(); }

bool InstanceTable::is_ticked(int row) const {
    auto* box = qobject_cast<QCheckBox*>(table_->cellWidget(row, 0));
    return box && box->isChecked();
}

void InstanceTable::set_ticked(int row, bool ticked) {
    if (auto* box = qobject_cast<QCheckBox*>(table_->cellWidget(row, 0))) box->setChecked(ticked);
}

int InstanceTable::ticked_count() const {
    int n = 0;
    for (int row = 0; row < row_count(); ++row) n += is_ticked(row) ? 1 : 0;
    return n;
}

std::optional<long> InstanceTable::get_selected_pid() const {
    for (int row = 0; row < row_count(); ++row) {
        if (!is_ticked(row)) continue;
        const QTableWidgetItem* item = table_->item(row, 1);
        bool ok = false;
        const long pid = item ? item->text().trimmed().toLong(&ok) : 0;
        if (ok) return pid;
    }
    return std::nullopt;
}

QString InstanceTable::get_selected_account_name() const {
    for (int row = 0; row < row_count(); ++row) {
        if (!is_ticked(row)) continue;
        if (const QTableWidgetItem* item = table_->item(row, 2)) return item->data(kAccountRole).toString();
    }
    return QStringLiteral("unknown");
}

QStringList InstanceTable::get_selected_wechat_processes() const {
    QStringList pids;
    for (int row = 0; row < row_count(); ++row)
        if (is_ticked(row) && table_->item(row, 1)) pids << table_->item(row, 1)->text();
    return pids;
}

}  // namespace korvane::view
