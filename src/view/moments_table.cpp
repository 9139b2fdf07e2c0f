#include "view/moments_table.h"
#include "view/flow_layout.h"
#include "view/job_sign.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <exception>

#include "utils/core/console.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/table_rows.h"
#include "view/widget_helpers.h"

namespace korvane::view {

namespace {
const QStringList kHeaders = {QStringLiteral("选择"),     QStringLiteral("日期时间"), QStringLiteral("微信号"),
                              QStringLiteral("内容"),     QStringLiteral("图片路径"), QStringLiteral("发文状态"),
                              QStringLiteral("跟圈状态")};
constexpr int kShownColumns = 6;  // A to F

QComboBox* make_combo(const char* name, const QStringList& entries) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(entries);
    return c;
}

QString text_of(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

MomentsTable::MomentsTable(Hooks hooks, QWidget* parent) : QWidget(parent), hooks_(std::move(hooks)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    load_button = make_button("load_circle_data_button", QStringLiteral("加载朋友圈数据文件"));
    author_combo = make_combo("author_combo", {text_of(moments::kAnyAuthor)});
    publish_state_combo = make_combo("publish_state_combo", {text_of(moments::kAnyPublishState),
                                                             text_of(moments::kNotPublished), text_of(moments::kPublished)});
    post_state_combo = make_combo("post_state_combo", {text_of(moments::kAnyPostState), text_of(moments::kNotPosted),
                                                       text_of(moments::kPosted)});
    select_all_checkbox = make_check_box("select_all_circle_data_checkbox", QStringLiteral("全选/取消全选"));
    selected_label = new QLabel(QStringLiteral("已选择: 0/0"));
    selected_label->setObjectName("selected_circle_data_label");
    publish_button = make_button("publish_selected_data_button", QStringLiteral("发布"));
    for (QWidget* w : std::initializer_list<QWidget*>{load_button, author_combo, publish_state_combo, post_state_combo,
                                                      select_all_checkbox, selected_label, publish_button})
        row->addWidget(w);
    load_sign = new JobSign("circle_data_load_sign");
    row->insertWidget(1, load_sign);
    layout->addLayout(row);
    // The row wraps where the window is narrow.
    flow_row(row, {{load_button, load_sign},
                   {author_combo, publish_state_combo, post_state_combo},
                   {select_all_checkbox, selected_label, publish_button}});

    table = new QTableWidget(0, kHeaders.size());
    table->setObjectName("circle_data_table");
    table->setHorizontalHeaderLabels(kHeaders);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The table takes the height the tab leaves, down to two rows in a short window.
    take_free_height(table, 80);
    layout->addWidget(table, 1);

    connect(load_button, &QPushButton::clicked, this, &MomentsTable::load_circle_data);
    for (QComboBox* c : {author_combo, publish_state_combo, post_state_combo})
        connect(c, &QComboBox::currentTextChanged, this, &MomentsTable::apply_filters);
    connect(select_all_checkbox, &QCheckBox::toggled, this, &MomentsTable::toggle_select_all_circle_data);
    connect(table, &QTableWidget::itemChanged, this, &MomentsTable::update_selected_circle_data_count);
    connect(publish_button, &QPushButton::clicked, this, &MomentsTable::publish_selected_data);
}

void MomentsTable::update_table(const std::vector<std::vector<std::string>>& rows) {
    table->setRowCount(0);
    for (const auto& values : rows) {
        const int r = table->rowCount();
        table->insertRow(r);
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        table->setItem(r, 0, tick);
        for (int c = 0; c < kShownColumns; ++c)
            table->setItem(r, c + 1, new QTableWidgetItem(c < static_cast<int>(values.size()) ? text_of(values[c]) : QString()));
    }
    update_selected_circle_data_count();
}

void MomentsTable::load_circle_data() {
    const QString path = hooks_.database_path().trimmed();
    if (path.isEmpty()) {
        hooks_.log(QStringLiteral("朋友圈数据文件路径为空，请先设置路径！"));
        return;
    }
    // A large database takes long to read: 加载 waits, the sign shows, the tab goes on.
    const bool started = hooks_.read_rows(path.toStdString(), [this](std::vector<std::vector<std::string>> rows,
                                                                     const std::string& failure) {
        load_button->setEnabled(true);
        load_sign->end();
        show_loaded(rows, failure);
    });
    if (!started) return;
    load_button->setEnabled(false);
    load_sign->begin(QStringLiteral("正在加载朋友圈数据…"));
}

void MomentsTable::show_loaded(const std::vector<std::vector<std::string>>& read, const std::string& failure) {
    if (!failure.empty()) {
        hooks_.log(QStringLiteral("加载朋友圈数据文件失败: %1").arg(QString::fromStdString(failure)));
        return;
    }
    try {
        const auto rows = moments::table_rows(read);
        loaded_rows_ = rows;
        update_table(rows);
        hooks_.log(QStringLiteral("加载完成，共加载 %1 行数据。").arg(rows.size()));
        table->setColumnWidth(0, 40);
        table->setColumnWidth(3, 300);
        const auto authors = moments::table_authors(rows);
        if (authors.empty()) {
            hooks_.log(QStringLiteral("没有找到微信号，请检查数据文件是否正确！"));
            return;
        }
        hooks_.log(QStringLiteral("共发现 %1 个微信号。").arg(authors.size()));
        // Refilling the list does not filter the table.
        const QSignalBlocker block(author_combo);
        author_combo->clear();
        author_combo->addItem(text_of(moments::kAnyAuthor));
        for (const auto& a : authors) author_combo->addItem(text_of(a));
    } catch (const std::exception& e) {
        hooks_.log(QStringLiteral("加载朋友圈数据文件失败: %1").arg(QString::fromStdString(e.what())));
    }
}

void MomentsTable::apply_filters() {
    const std::string author = author_combo->currentText().toStdString();
    const std::string publish_state = publish_state_combo->currentText().toStdString();
    const std::string post_state = post_state_combo->currentText().toStdString();
    std::vector<std::vector<std::string>> kept;
    for (const auto& row : loaded_rows_)
        if (moments::passes_filters(row, author, publish_state, post_state)) kept.push_back(row);
    update_table(kept);
}

void MomentsTable::toggle_select_all_circle_data(bool ticked) {
    if (selecting_all_) return;
    selecting_all_ = true;
    for (int r = 0; r < table->rowCount(); ++r)
        if (QTableWidgetItem* item = table->item(r, 0)) item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    selecting_all_ = false;
    update_selected_circle_data_count();
}

void MomentsTable::update_selected_circle_data_count() {
    int ticked = 0;
    for (int r = 0; r < table->rowCount(); ++r)
        if (table->item(r, 0) && table->item(r, 0)->checkState() == Qt::Checked) ++ticked;
    selected_label->setText(QStringLiteral("已选择: %1/%2").arg(ticked).arg(table->rowCount()));
}

QList<QMap<QString, QString>> MomentsTable::get_selected_table_rows() const {
    QList<QMap<QString, QString>> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        if (!table->item(r, 0) || table->item(r, 0)->checkState() != Qt::Checked) continue;
        QMap<QString, QString> record;
        for (int c = 1; c < table->columnCount(); ++c)
            record[kHeaders[c]] = table->item(r, c) ? table->item(r, c)->text() : QString();
        rows << record;
    }
    return rows;
}

void MomentsTable::publish_selected_data() {
    const auto rows = get_selected_table_rows();
    QStringList described;
    for (const auto& r : rows) described << QStringLiteral("{%1}").arg(QStringList(r.values()).join(QStringLiteral(", ")));
    console_line("选中的行: [" + described.join(QStringLiteral(", ")).toStdString() + "]");
    if (rows.isEmpty()) {
        hooks_.log(QStringLiteral("请选择要发布的朋友圈数据!"));
        return;
    }
    const QStringList pids = hooks_.ticked_processes();
    if (pids.isEmpty()) {
        hooks_.log(QStringLiteral("请选择微信进程!"));
        return;
    }
    console_line("选中的微信进程: [" + pids.join(QStringLiteral(", ")).toStdString() + "]");
    std::vector<Post> posts;
    for (const auto& r : rows) {
        const QString text = r.value(QStringLiteral("内容"));
        posts.push_back({text, r.value(QStringLiteral("图片路径")),
                         QString::fromStdString(moments::post_key(text.toStdString()))});
    }
    // A request while an earlier one still waits or runs is refused by the hook and leaves the
    // button as that one set it.
    const bool idle = publish_button->isEnabled();
    publish_button->setEnabled(false);
    const bool queued = hooks_.publish(std::move(posts), [this](int, bool) { publish_button->setEnabled(true); });
    if (!queued) publish_button->setEnabled(idle);
}

}  // namespace korvane::view
