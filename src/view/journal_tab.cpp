#include "view/journal_tab.h"
#include "view/flow_layout.h"
#include "view/job_sign.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <initializer_list>
#include <exception>

#include "utils/formats/xlsx.h"

namespace korvane::view {

namespace {

const QStringList kHeaders = {"时间", "账号", "类型", "对象", "内容", "结果", "原因", "运行", "任务"};

QString q(const std::string& s) { return QString::fromStdString(s); }

// The scope box's items.
const QString kLocalScope = QStringLiteral("local");
const QString kFleetPcScope = QStringLiteral("fleet-pc");
const QString kFleetAllScope = QStringLiteral("fleet-all");

std::vector<std::string> cells_of(const journal::Row& r) {
    return {r.at,
            r.account,
            journal::kind_label(r.kind),
            r.target,
            r.preview,
            journal::outcome_label(r.outcome),
            r.reason,
            r.run,
            r.task_id ? std::to_string(*r.task_id) : std::string()};
}

}  // namespace

JournalTab::JournalTab(journal::Journal* journal, QString export_folder, std::function<void(const QString&)> log,
                       QWidget* parent)
    : QWidget(parent), journal_(journal), export_folder_(std::move(export_folder)), log_(std::move(log)) {
    auto* filters = new QHBoxLayout;
    scope_combo = new QComboBox;
    scope_combo->setObjectName("journal_scope");
    scope_combo->addItem(QStringLiteral("本机记录"), kLocalScope);
    scope_combo->setVisible(false);
    date_checkbox = new QCheckBox(QStringLiteral("日期"));
    date_checkbox->setObjectName("journal_date_checkbox");
    from_date_edit = new QDateEdit(QDate::currentDate());
    from_date_edit->setObjectName("journal_from_date");
    from_date_edit->setCalendarPopup(true);
    from_date_edit->setDisplayFormat("yyyy-MM-dd");
    to_date_edit = new QDateEdit(QDate::currentDate());
    to_date_edit->setObjectName("journal_to_date");
    to_date_edit->setCalendarPopup(true);
    to_date_edit->setDisplayFormat("yyyy-MM-dd");
    account_filter_edit = new QLineEdit;
    account_filter_edit->setObjectName("journal_account_filter");
    account_filter_edit->setPlaceholderText(QStringLiteral("账号"));
    account_filter_edit->setFixedWidth(120);
    kind_filter = new QComboBox;
    kind_filter->setObjectName("journal_kind_filter");
    kind_filter->addItem(QStringLiteral("全部"), QString());
    for (const std::string& k : journal::all_kinds()) kind_filter->addItem(q(journal::kind_label(k)), q(k));
    outcome_filter = new QComboBox;
    outcome_filter->setObjectName("journal_outcome_filter");
    outcome_filter->addItem(QStringLiteral("全部"), QString());
    for (auto o : {journal::Outcome::Done, journal::Outcome::Failed, journal::Outcome::Skipped, journal::Outcome::Intent})
        outcome_filter->addItem(QString::fromUtf8(journal::outcome_label(o)), QString::fromUtf8(journal::outcome_code(o)));
    text_filter_edit = new QLineEdit;
    text_filter_edit->setObjectName("journal_text_filter");
    text_filter_edit->setPlaceholderText(QStringLiteral("对象、内容或原因中的文字"));
    query_button = new QPushButton(QStringLiteral("查询"));
    query_button->setObjectName("journal_query_button");
    // Two rows, so the tab fits the default window.
    auto* more_filters = new QHBoxLayout;
    auto* to_label = new QLabel(QStringLiteral("至"));
    auto* account_label = new QLabel(QStringLiteral("账号"));
    auto* kind_label = new QLabel(QStringLiteral("类型"));
    auto* outcome_label = new QLabel(QStringLiteral("结果"));
    for (QWidget* w : std::initializer_list<QWidget*>{scope_combo, date_checkbox, from_date_edit, to_label, to_date_edit, account_label,
                                                      account_filter_edit})
        filters->addWidget(w);
    for (QWidget* w :
         std::initializer_list<QWidget*>{kind_label, kind_filter, outcome_label, outcome_filter, text_filter_edit, query_button})
        more_filters->addWidget(w);

    journal_table = new QTableWidget(0, kHeaders.size());
    journal_table->setObjectName("journal_table");
    journal_table->setHorizontalHeaderLabels(kHeaders);
    journal_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    journal_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    journal_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    journal_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);

    auto* paging = new QHBoxLayout;
    first_page_button = new QPushButton(QStringLiteral("首页"));
    previous_page_button = new QPushButton(QStringLiteral("上一页"));
    next_page_button = new QPushButton(QStringLiteral("下一页"));
    page_label = new QLabel;
    page_label->setObjectName("journal_page_label");
    export_button = new QPushButton(QStringLiteral("导出"));
    export_button->setObjectName("journal_export_button");
    paging->addWidget(first_page_button);
    paging->addWidget(previous_page_button);
    paging->addWidget(page_label);
    fleet_sign = new JobSign("journal_fleet_sign");
    paging->addWidget(fleet_sign);
    paging->addWidget(next_page_button);
    paging->addStretch(1);
    paging->addWidget(export_button);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(more_filters);
    layout->addWidget(journal_table, 1);
    layout->addLayout(paging);
    // Both filter rows wrap where the window is narrow.
    flow_row(filters, {{date_checkbox, from_date_edit, to_label, to_date_edit}, {account_label, account_filter_edit}});
    flow_row(more_filters, {{kind_label, kind_filter}, {outcome_label, outcome_filter}, {text_filter_edit, query_button}});

    // Every filter change shows the first page of the new filter; a task's view ends with it.
    const auto changed = [this] {
        task_.reset();
        refresh();
    };
    connect(query_button, &QPushButton::clicked, this, changed);
    connect(text_filter_edit, &QLineEdit::returnPressed, this, changed);
    connect(account_filter_edit, &QLineEdit::returnPressed, this, changed);
    connect(date_checkbox, &QCheckBox::toggled, this, changed);
    connect(from_date_edit, &QDateEdit::dateChanged, this, changed);
    connect(to_date_edit, &QDateEdit::dateChanged, this, changed);
    connect(kind_filter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(outcome_filter, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(scope_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, changed);
    connect(first_page_button, &QPushButton::clicked, this, &JournalTab::refresh);
    connect(next_page_button, &QPushButton::clicked, this, &JournalTab::next_page);
    connect(previous_page_button, &QPushButton::clicked, this, &JournalTab::previous_page);
    connect(export_button, &QPushButton::clicked, this, [this] { export_rows(); });
    if (journal_ == nullptr || !journal_->is_open()) {
        page_label->setText(QStringLiteral("运行记录未打开，本次运行不作记录"));
        for (QWidget* w : std::initializer_list<QWidget*>{query_button, first_page_button, previous_page_button,
                                                          next_page_button, export_button})
            w->setEnabled(false);
    }
}

journal::Filter JournalTab::current_filter() const {
    journal::Filter f;
    if (date_checkbox->isChecked()) {
        f.from_day = from_date_edit->date().toString("yyyy-MM-dd").toStdString();
        f.to_day = to_date_edit->date().toString("yyyy-MM-dd").toStdString();
    }
    f.account = account_filter_edit->text().trimmed().toStdString();
    f.kind = kind_filter->currentData().toString().toStdString();
    const std::string outcome = outcome_filter->currentData().toString().toStdString();
    if (!outcome.empty()) f.outcome = journal::outcome_from_code(outcome);
    f.text = text_filter_edit->text().trimmed().toStdString();
    f.task_id = task_;
    return f;
}

void JournalTab::refresh() {
    starts_.assign(1, std::nullopt);
    show_page();
}

void JournalTab::show_task(qint64 task_id) {
    const QSignalBlocker b1(kind_filter), b2(outcome_filter), b3(date_checkbox);
    kind_filter->setCurrentIndex(kind_filter->findData(QString::fromUtf8(journal::kind::kMassMessage)));
    outcome_filter->setCurrentIndex(0);
    date_checkbox->setChecked(false);
    account_filter_edit->clear();
    text_filter_edit->clear();
    task_ = task_id;
    refresh();
}

void JournalTab::next_page() {
    if (static_cast<int>(rows_.size()) < kPageRows || rows_.empty()) return;
    starts_.push_back(journal::Cursor{rows_.back().at, rows_.back().id});
    show_page();
}

void JournalTab::previous_page() {
    if (starts_.size() <= 1) return;
    starts_.pop_back();
    show_page();
}

void JournalTab::set_fleet_rows(FleetRows source) {
    fleet_ = std::move(source);
    update_scopes();
}

void JournalTab::update_scopes() {
    const bool fleet = fleet_.enabled && fleet_.enabled();
    const QSignalBlocker block(scope_combo);
    const QString chosen = scope_combo->currentData().toString();
    while (scope_combo->count() > 1) scope_combo->removeItem(1);
    if (fleet) {
        scope_combo->addItem(QStringLiteral("群发队列：本机 %1").arg(fleet_.pc()), kFleetPcScope);
        scope_combo->addItem(QStringLiteral("群发队列：全部电脑"), kFleetAllScope);
    }
    const int again = scope_combo->findData(chosen);
    scope_combo->setCurrentIndex(again >= 0 ? again : 0);
    scope_combo->setVisible(fleet);
}

void JournalTab::enable_local_controls(bool on) {
    const bool open = journal_ != nullptr && journal_->is_open();
    for (QWidget* w : std::initializer_list<QWidget*>{date_checkbox, from_date_edit, to_date_edit, account_filter_edit,
                                                      kind_filter, outcome_filter, text_filter_edit})
        w->setEnabled(on);
    query_button->setEnabled(open || !on);
    export_button->setEnabled(on && open);
    if (!on) {
        first_page_button->setEnabled(false);
        previous_page_button->setEnabled(false);
        next_page_button->setEnabled(false);
    }
}

void JournalTab::show_fleet_page(bool whole_fleet) {
    enable_local_controls(false);
    journal_table->setColumnCount(kHeaders.size() + 1);
    journal_table->setHorizontalHeaderLabels(QStringList(kHeaders) << QStringLiteral("电脑"));
    // One read at a time; a scope chosen meanwhile is read when it ends.
    if (fleet_reading_) {
        fleet_again_ = true;
        query_button->setEnabled(false);
        return;
    }
    QPointer<JournalTab> self(this);
    fleet_reading_ = fleet_.read(whole_fleet ? std::string() : fleet_.pc().toStdString(), kPageRows,
                                 [self, whole_fleet](std::vector<fleet::FleetRow> rows, const std::string& error) {
                                     if (self) self->show_fleet_rows(whole_fleet, rows, error);
                                 });
    if (!fleet_reading_) return;
    query_button->setEnabled(false);
    fleet_sign->begin(QStringLiteral("正在读取群发队列记录…"));
    if (fleet_.status) fleet_.status(QStringLiteral("运行记录：正在读取群发队列记录…"));
}

void JournalTab::show_fleet_rows(bool whole_fleet, const std::vector<fleet::FleetRow>& rows, const std::string& error) {
    fleet_reading_ = false;
    fleet_sign->end();
    const QString scope = scope_combo->currentData().toString();
    // The operator went back to this PC's journal meanwhile: it is on screen already.
    if (scope == kLocalScope || !fleet_.enabled || !fleet_.enabled()) {
        fleet_again_ = false;
        if (fleet_.status) fleet_.status(QString());
        return;
    }
    if (fleet_again_ || whole_fleet != (scope == kFleetAllScope)) {
        fleet_again_ = false;
        show_fleet_page(scope == kFleetAllScope);
        return;
    }
    query_button->setEnabled(true);
    if (!error.empty()) {
        journal_table->setRowCount(0);
        page_label->setText(QStringLiteral("❌ 群发队列数据库不可用：%1").arg(q(error).section('\n', 0, 0)));
        page_label->setToolTip(q(error));
        if (fleet_.status) fleet_.status(QStringLiteral("运行记录：群发队列数据库不可用"));
        return;
    }
    journal_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        std::vector<std::string> cells = cells_of(rows[static_cast<std::size_t>(r)].row);
        cells.push_back(rows[static_cast<std::size_t>(r)].pc);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c)
            journal_table->setItem(r, c, new QTableWidgetItem(q(cells[static_cast<std::size_t>(c)])));
    }
    page_label->setToolTip(QString());
    page_label->setText(whole_fleet ? QStringLiteral("群发队列全部电脑最新 %1 条").arg(rows.size())
                                    : QStringLiteral("群发队列本机 %1 最新 %2 条").arg(fleet_.pc()).arg(rows.size()));
    if (fleet_.status) fleet_.status(QStringLiteral("运行记录：已读取群发队列记录 %1 条").arg(rows.size()));
}

void JournalTab::show_page() {
    const QString scope = scope_combo->currentData().toString();
    if (scope != kLocalScope && fleet_.enabled && fleet_.enabled()) {
        show_fleet_page(scope == kFleetAllScope);
        return;
    }
    if (journal_table->columnCount() != kHeaders.size()) {
        journal_table->setColumnCount(kHeaders.size());
        journal_table->setHorizontalHeaderLabels(kHeaders);
        page_label->setToolTip(QString());
        enable_local_controls(true);
    }
    if (journal_ == nullptr || !journal_->is_open()) return;
    if (starts_.empty()) starts_.assign(1, std::nullopt);
    rows_ = journal_->page(current_filter(), starts_.back(), kPageRows);
    journal_table->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const auto cells = cells_of(rows_[static_cast<std::size_t>(r)]);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c)
            journal_table->setItem(r, c, new QTableWidgetItem(q(cells[static_cast<std::size_t>(c)])));
    }
    page_label->setText(QStringLiteral("第 %1 页%2")
                            .arg(starts_.size())
                            .arg(task_ ? QStringLiteral("（任务 %1）").arg(*task_) : QString()));
    previous_page_button->setEnabled(starts_.size() > 1);
    first_page_button->setEnabled(starts_.size() > 1);
    next_page_button->setEnabled(static_cast<int>(rows_.size()) == kPageRows);
}

QString JournalTab::export_rows() {
    if (journal_ == nullptr || !journal_->is_open()) return {};
    std::vector<std::vector<std::string>> rows;
    rows.push_back({});
    for (const QString& h : kHeaders) rows.back().push_back(h.toStdString());
    const journal::Filter filter = current_filter();
    std::optional<journal::Cursor> after;
    for (;;) {
        const auto page = journal_->page(filter, after, 5000);
        for (const journal::Row& r : page) rows.push_back(cells_of(r));
        if (page.size() < 5000) break;
        after = journal::Cursor{page.back().at, page.back().id};
    }
    QDir().mkpath(export_folder_);
    const QString path = QDir(export_folder_).filePath(
        QStringLiteral("运行记录_%1.xlsx").arg(QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss")));
    try {
        formats::write_xlsx(path.toStdString(), formats::single_sheet_workbook("运行记录", rows));
    } catch (const std::exception& e) {
        if (log_) log_(QStringLiteral("❌ 导出运行记录失败: %1").arg(QString::fromStdString(e.what())));
        return {};
    }
    if (log_) log_(QStringLiteral("✅ 已导出 %1 条运行记录到 %2").arg(rows.size() - 1).arg(path));
    return path;
}

void JournalTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The fleet may have been turned on or off in 通用配置 meanwhile.
    update_scopes();
    // Rows written while another tab was shown appear when the tab is opened again.
    show_page();
}

}  // namespace korvane::view
