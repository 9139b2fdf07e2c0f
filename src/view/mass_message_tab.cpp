#include "view/mass_message_tab.h"

#include <QCheckBox>
#include <QEvent>
#include <QClipboard>
#include <QColor>
#include <QComboBox>
#include <QGuiApplication>
#include <QMenu>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>

#include "controller/mass_messaging_controller.h"
#include "utils/massmsg/mass_messaging.h"
#include "ui_mass_message_tab.h"
#include "view/flow_layout.h"
#include "view/job_sign.h"
#include "utils/settings/settings_reads.h"
#include "view/settings_binding.h"

namespace korvane::view {

namespace {

// Without a refresh there is no account to choose and a task goes to the client in front.
const QString kNoAccountsTip = QStringLiteral("先在『通用配置』中刷新微信列表才能选择发送账号；未选择时任务由运行时在最前面的微信发送");

constexpr int kWxidColumn = 3;  // column of 微信号 in the contacts table
constexpr int kWxidField = 2;   // position of the WeChat ID in a contact record
constexpr int kHolderColumn = 8;  // 执行电脑 in the task table
const QString kFleetAccountsTip = QStringLiteral("发送此任务的微信账号（群发队列中在线电脑报告的账号）");

}  // namespace

MassMessageTab::MassMessageTab(QWidget* parent) : QWidget(parent) {
    Ui::MassMessageTab ui;
    ui.setupUi(this);
    apply_setting_fields(this);
    name_filter = ui.name_filter;
    filter_button = ui.filter_button;
    label_filter = ui.label_filter;
    group_filter = ui.group_filter;
    permission_filter = ui.permission_filter;
    source_filter = ui.source_filter;
    contacts_table_widget = ui.contacts_table_widget;
    load_contacts_button = ui.load_contacts_button;
    page_size_input = ui.page_size_input;
    first_page_button = ui.first_page_button;
    previous_page_button = ui.previous_page_button;
    page_info_label = ui.page_info_label;
    go_to_page_input = ui.go_to_page_input;
    next_page_button = ui.next_page_button;
    last_page_button = ui.last_page_button;
    selected_count_label = ui.selected_count_label;
    select_all_checkbox = ui.select_all_checkbox;
    message_content_table = ui.message_content_table;
    load_message_content_button = ui.load_message_content_button;
    start_time_edit = ui.start_time_edit;
    now_button = ui.now_button;
    send_count_spinbox = ui.send_count_spinbox;
    rest_time_spinbox = ui.rest_time_spinbox;
    send_account_combo = ui.send_account_combo;
    add_task_button = ui.add_task_button;
    task_list_table = ui.task_list_table;
    execute_tasks_button = ui.execute_tasks_button;
    stop_mass_message_button = ui.stop_mass_message_button;
    delete_tasks_button = ui.delete_tasks_button;
    clean_tasks_button = ui.clean_tasks_button;
    fleet_status_label = ui.fleet_status_label;

    // The contacts table takes the height the tab leaves, down to two rows in a short window;
    // the two lists under it take the height their row is left with.
    take_free_height(contacts_table_widget, 80);
    take_free_height(message_content_table, 90);
    take_free_height(task_list_table, 90);
    // Each row wraps where the window is narrow; a label stays with its field.
    flow_row(ui.filter_row, {{ui.name_filter_label, name_filter, filter_button},
                             {ui.label_filter_label, label_filter},
                             {ui.group_filter_label, group_filter},
                             {ui.permission_filter_label, permission_filter},
                             {ui.source_filter_label, source_filter}});
    contacts_sign = new JobSign("contacts_load_sign");
    contacts_sign->place_after(this, load_contacts_button);
    fleet_sign = new JobSign("fleet_read_sign", false);
    fleet_sign->place_after(this, fleet_status_label);
    fleet_request_sign = new JobSign("fleet_request_sign", false);
    fleet_request_sign->place_after(this, fleet_sign);
    flow_row(ui.paging_row, {{load_contacts_button, contacts_sign},
                             {ui.page_size_label, page_size_input, ui.page_size_unit_label},
                             {first_page_button, previous_page_button, page_info_label},
                             {ui.go_to_page_label, go_to_page_input},
                             {next_page_button, last_page_button},
                             {selected_count_label, select_all_checkbox}});
    flow_row(ui.start_time_row, {{ui.start_time_label, start_time_edit, now_button}});
    flow_row(ui.add_task_row, {{ui.send_account_label, send_account_combo}});
    flow_row(ui.task_buttons, {{execute_tasks_button, stop_mass_message_button}, {delete_tasks_button, clean_tasks_button}});

    go_to_page_input->setValidator(new QIntValidator(1, 9999, go_to_page_input));
    // Digits and one colon only: a validator that drops the keys an impossible time needs would
    // turn a typed 25:99 into 2:9 and queue it; the whole time is checked when the task is added.
    start_time_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[0-9]{0,2}(?::[0-9]{0,2})?$")), start_time_edit));

    // A form holds no per-column resize modes.
    // Columns as wide as their texts, the last one taking what is left; wider texts scroll
    // inside the table instead of being cut.
    contacts_table_widget->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    contacts_table_widget->horizontalHeader()->setStretchLastSection(true);
    message_content_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    message_content_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    send_account_combo->setToolTip(kNoAccountsTip);
    for (int c = 0; c < task_list_table->columnCount(); ++c)
        task_list_table->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    task_list_table->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    task_list_table->setColumnHidden(kHolderColumn, true);
    // One line cut to the room there is (a server's error can be long), never widening the
    // window; the whole text is the tooltip.
    fleet_status_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    fleet_status_label->setMinimumWidth(1);
    fleet_status_label->installEventFilter(this);
}

void MassMessageTab::set_send_accounts(const QList<std::tuple<QString, QString, long>>& clients,
                                       const QString& ticked) {
    local_accounts_.clear();
    massmsg::AccountProcesses processes;
    for (const auto& [nickname, account, pid] : clients) {
        if (account.isEmpty()) continue;  // a client whose account could not be read
        local_accounts_.append({nickname.isEmpty() ? account : QStringLiteral("%1 (%2)").arg(nickname, account), account});
        processes[account.toStdString()] = pid;
    }
    if (fleet_mode_)
        fill_send_accounts(fleet_send_accounts(), kFleetAccountsTip);
    else
        fill_send_accounts(local_accounts_, local_accounts_tip());
    preselect_send_account(ticked);
    if (controller_ != nullptr) controller_->set_account_processes(processes);
}

QString MassMessageTab::local_accounts_tip() const {
    return local_accounts_.isEmpty() ? kNoAccountsTip : QStringLiteral("发送此任务的微信账号（来自上次『刷新微信列表』）");
}

void MassMessageTab::fill_send_accounts(const QList<QPair<QString, QString>>& items, const QString& tip) {
    const QString current = send_account_combo->currentData().toString();
    {
        const QSignalBlocker block(send_account_combo);
        send_account_combo->clear();
        for (const auto& [label, account] : items) send_account_combo->addItem(label, account);
    }
    send_account_combo->setToolTip(tip);
    preselect_send_account(current);
}

void MassMessageTab::set_fleet_mode(bool on) {
    fleet_mode_ = on;
    fleet_status_label->setVisible(on);
    task_list_table->setColumnHidden(kHolderColumn, !on);
    execute_tasks_button->setToolTip(on ? QStringLiteral("本机加入群发队列，领取并发送本机已登录账号的任务，直到停止")
                                        : QString());
    if (on)
        fill_send_accounts(fleet_send_accounts(), kFleetAccountsTip);
    else
        fill_send_accounts(local_accounts_, local_accounts_tip());
}

void MassMessageTab::show_fleet_state(bool failed, const QString& text) {
    fleet_state_ = text;
    fleet_status_label->setToolTip(text);
    elide_fleet_state();
    fleet_status_label->setStyleSheet(failed ? QStringLiteral("color: red;") : QString());
    fleet_status_label->setProperty("failed", failed);
}

void MassMessageTab::elide_fleet_state() {
    const QString first = fleet_state_.section(QLatin1Char('\n'), 0, 0);
    fleet_status_label->setText(
        fleet_status_label->fontMetrics().elidedText(first, Qt::ElideRight, qMax(1, fleet_status_label->width())));
}

bool MassMessageTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fleet_status_label && event->type() == QEvent::Resize) elide_fleet_state();
    return QWidget::eventFilter(watched, event);
}

void MassMessageTab::set_fleet_accounts(const QStringList& accounts) {
    fleet_accounts_ = accounts;
    if (fleet_mode_) fill_send_accounts(fleet_send_accounts(), kFleetAccountsTip);
}

QList<QPair<QString, QString>> MassMessageTab::fleet_send_accounts() const {
    // This PC's own clients (with their nicknames) are the fleet's too, reported once it runs.
    QList<QPair<QString, QString>> items = local_accounts_;
    for (const QString& a : fleet_accounts_) {
        const bool known = std::any_of(items.begin(), items.end(), [&](const QPair<QString, QString>& i) { return i.second == a; });
        if (!known) items.append({a, a});
    }
    return items;
}

void MassMessageTab::preselect_send_account(const QString& account) {
    const int index = send_account_combo->findData(account);
    if (index >= 0) send_account_combo->setCurrentIndex(index);
}

void MassMessageTab::update_filter_dropdowns(const QMap<QString, QStringList>& options) {
    const std::pair<QComboBox*, QString> boxes[] = {{label_filter, QStringLiteral("label")},
                                                    {group_filter, QStringLiteral("group")},
                                                    {permission_filter, QStringLiteral("permission")},
                                                    {source_filter, QStringLiteral("source")}};
    for (const auto& [box, key] : boxes) {
        const QSignalBlocker block(box);
        box->clear();
        box->addItems(options.contains(key) ? options.value(key) : QStringList{QStringLiteral("全部")});
        box->setCurrentText(QStringLiteral("全部"));
    }
}

void MassMessageTab::populate_table(const QList<QStringList>& records, const QSet<QString>& selected) {
    const QSignalBlocker block(contacts_table_widget);
    contacts_table_widget->setRowCount(0);
    if (records.isEmpty()) {
        const QSignalBlocker block_all(select_all_checkbox);
        select_all_checkbox->setCheckState(Qt::Unchecked);
        select_all_checkbox->setEnabled(false);
        contacts_table_widget->setEnabled(false);
        return;
    }
    contacts_table_widget->setEnabled(true);
    select_all_checkbox->setEnabled(true);
    contacts_table_widget->setRowCount(records.size());
    for (int row = 0; row < records.size(); ++row) {
        const QStringList& r = records[row];
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(r.size() > kWxidField && selected.contains(r[kWxidField]) ? Qt::Checked
                                                                                      : Qt::Unchecked);
        contacts_table_widget->setItem(row, 0, tick);
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(c < r.size() ? r[c] : QString());
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            contacts_table_widget->setItem(row, c + 1, item);
        }
    }
    static_assert(kWxidColumn == kWxidField + 1, "the tick column shifts the record by one");
    _update_select_all_checkbox_state();
}

void MassMessageTab::update_pagination_ui(int page, int total_pages, int page_size) {
    page_info_label->setText(QStringLiteral("第 %1/%2 页").arg(page).arg(total_pages));
    go_to_page_input->setText(QString::number(page));
    {
        const QSignalBlocker block(page_size_input);
        page_size_input->setValue(page_size);
    }
    const bool any = total_pages > 0;
    first_page_button->setEnabled(any && page > 1);
    previous_page_button->setEnabled(any && page > 1);
    next_page_button->setEnabled(any && page < total_pages);
    last_page_button->setEnabled(any && page < total_pages);
    page_size_input->setEnabled(any);
    go_to_page_input->setEnabled(any);
    select_all_checkbox->setEnabled(any);
    _update_select_all_checkbox_state();
}

void MassMessageTab::update_selected_count_label(int count) {
    selected_count_label->setText(QStringLiteral("已选择: %1 个").arg(count));
}

void MassMessageTab::populate_message_content_table(const QList<QStringList>& items) {
    message_content_table->setRowCount(0);
    if (items.isEmpty()) return;
    message_content_table->setColumnCount(3);
    message_content_table->setHorizontalHeaderLabels(
        {QStringLiteral("选择"), QStringLiteral("类型"), QStringLiteral("内容")});
    message_content_table->setRowCount(items.size());
    for (int row = 0; row < items.size(); ++row) {
        auto* tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        tick->setCheckState(Qt::Unchecked);
        message_content_table->setItem(row, 0, tick);
        for (int c = 0; c < 2; ++c) {
            auto* cell = new QTableWidgetItem(items[row].value(c));
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            message_content_table->setItem(row, c + 1, cell);
        }
    }
    QHeaderView* header = message_content_table->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
}

namespace {

// "联系人: {total}个, 消息: {preview}" with the first two messages.
QString task_description(const QVariantMap& task) {
    QStringList previews;
    const QVariantList messages = task.value(QStringLiteral("messages")).toList();
    for (int i = 0; i < messages.size() && i < 2; ++i) {
        const QVariant& m = messages[i];
        if (m.type() != QVariant::List || m.toList().size() != 2) {
            previews << m.toString();
            continue;
        }
        const QString type = m.toList()[0].toString();
        const QString content = m.toList()[1].toString();
        if (type == QStringLiteral("文本")) {
            const QVector<uint> code_points = content.toUcs4();
            previews << QString::fromUcs4(code_points.constData(), std::min(20, code_points.size()));
        } else if (type == QStringLiteral("附件")) {
            const QString normal = QString(content).replace(QLatin1Char('\\'), QLatin1Char('/'));
            previews << QStringLiteral("[附件: %1]").arg(normal.section(QLatin1Char('/'), -1));
        } else {
            previews << QString();
        }
    }
    return QStringLiteral("联系人: %1个, 消息: %2")
        .arg(task.value(QStringLiteral("total_to_send")).toLongLong())
        .arg(previews.join(QStringLiteral(" | ")));
}

QColor status_colour(const QString& status) {
    if (status == QStringLiteral("已完成")) return Qt::darkGreen;
    if (status == QStringLiteral("进行中")) return Qt::blue;
    if (status == QStringLiteral("失败")) return Qt::red;
    if (status == QStringLiteral("已取消")) return Qt::darkYellow;
    return QColor();
}

}  // namespace

void MassMessageTab::populate_task_list_table(const QList<QVariantMap>& tasks) {
    // In fleet mode the table is filled again every few seconds: the operator's ticks stay on
    // their tasks. A refill of the file's queue starts unticked.
    const std::vector<std::int64_t> ticked = fleet_mode_ ? ticked_task_ids() : std::vector<std::int64_t>{};
    task_list_table->setRowCount(0);
    if (tasks.isEmpty()) {
        stop_mass_message_button->setEnabled(fleet_mode_ && controller_ != nullptr && controller_->is_running());
        return;
    }
    task_list_table->setRowCount(tasks.size());
    bool running = false;
    for (int row = 0; row < tasks.size(); ++row) {
        const QVariantMap& t = tasks[row];
        const QString status = t.value(QStringLiteral("status")).toString();
        running = running || status == QStringLiteral("进行中");
        auto* tick = new QTableWidgetItem;
        // A cancelled task can run again: the journal holds whom it already reached.
        if (status == QStringLiteral("待执行") || status == QStringLiteral("进行中") || status == QStringLiteral("已取消")) {
            tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            const std::int64_t id = t.value(QStringLiteral("ID")).toLongLong();
            tick->setCheckState(std::find(ticked.begin(), ticked.end(), id) != ticked.end() ? Qt::Checked : Qt::Unchecked);
        } else {
            tick->setFlags(Qt::ItemIsEnabled);
        }
        task_list_table->setItem(row, 0, tick);
        const QString cells[] = {t.value(QStringLiteral("ID")).toString(), status,
                                 QStringLiteral("%1/%2")
                                     .arg(t.value(QStringLiteral("progress")).toLongLong())
                                     .arg(t.value(QStringLiteral("total_to_send")).toLongLong()),
                                 task_description(t), t.value(QStringLiteral("start_time")).toString(),
                                 // Only a task that can still run has a first send to come.
                                 (tick->flags() & Qt::ItemIsUserCheckable) ? t.value(QStringLiteral("first_send")).toString()
                                                                           : QString(),
                                 t.value(QStringLiteral("account")).toString(),
                                 t.value(QStringLiteral("holder")).toString()};
        for (int c = 0; c < 8; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c == 1 && status_colour(status).isValid()) item->setForeground(status_colour(status));
            task_list_table->setItem(row, c + 1, item);
        }
    }
    // In fleet mode other PCs' tasks run too; 停止 stops this PC's run.
    stop_mass_message_button->setEnabled(fleet_mode_ ? controller_ != nullptr && controller_->is_running() : running);
}

void MassMessageTab::attach(controller::MassMessagingController& controller) {
    controller_ = &controller;
    using C = controller::MassMessagingController;
    connect(&controller, &C::task_status_signal, this, &MassMessageTab::update_task_status);
    connect(&controller, &C::task_progress_signal, this, &MassMessageTab::update_task_progress);
    connect(&controller, &C::fleet_mode_signal, this, &MassMessageTab::set_fleet_mode);
    connect(&controller, &C::fleet_state_signal, this, &MassMessageTab::show_fleet_state);
    connect(&controller, &C::fleet_accounts_signal, this, &MassMessageTab::set_fleet_accounts);
    connect(&controller, &C::contacts_loading_signal, this, [this](bool busy) { show_contacts_loading(busy); });
    connect(&controller, &C::fleet_reading_signal, this, &MassMessageTab::show_fleet_reading);
    connect(&controller, &C::fleet_request_signal, this, &MassMessageTab::show_fleet_request);
    connect(filter_button, &QPushButton::clicked, this, &MassMessageTab::trigger_combined_filter);
    for (QComboBox* box : {label_filter, group_filter, permission_filter, source_filter})
        connect(box, &QComboBox::currentTextChanged, this, &MassMessageTab::trigger_combined_filter);
    connect(load_contacts_button, &QPushButton::clicked, this, &MassMessageTab::load_contacts_data_from_path);
    connect(first_page_button, &QPushButton::clicked, &controller, &C::go_first_page);
    connect(previous_page_button, &QPushButton::clicked, &controller, &C::go_previous_page);
    connect(next_page_button, &QPushButton::clicked, &controller, &C::go_next_page);
    connect(last_page_button, &QPushButton::clicked, &controller, &C::go_last_page);
    connect(go_to_page_input, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int page = go_to_page_input->text().toInt(&ok);
        controller_->go_to_page(ok ? QString::number(page - 1) : go_to_page_input->text());
    });
    connect(select_all_checkbox, &QCheckBox::clicked, this, &MassMessageTab::toggle_select_all_contacts);
    connect(contacts_table_widget, &QTableWidget::itemChanged, this, &MassMessageTab::handle_table_item_changed);
    connect(contacts_table_widget, &QWidget::customContextMenuRequested, this,
            &MassMessageTab::show_contacts_table_context_menu);
    connect(load_message_content_button, &QPushButton::clicked, &controller, &C::load_group_message_content);
    connect(add_task_button, &QPushButton::clicked, this, &MassMessageTab::add_task_to_queue);
    connect(execute_tasks_button, &QPushButton::clicked, this, &MassMessageTab::execute_selected_tasks_from_view);
    connect(stop_mass_message_button, &QPushButton::clicked, &controller, &C::stop_all_mass_message_tasks);
    connect(delete_tasks_button, &QPushButton::clicked, &controller, &C::delete_selected_tasks);
    connect(clean_tasks_button, &QPushButton::clicked, this, &MassMessageTab::delete_completed_tasks_from_view);
}

void MassMessageTab::show_contacts_loading(bool busy) {
    load_contacts_button->setEnabled(!busy);
    if (busy)
        contacts_sign->begin(QStringLiteral("正在加载通讯录…"));
    else
        contacts_sign->end();
}

void MassMessageTab::show_fleet_reading(bool busy) {
    // The queue is read every 2 s: the sign shows only for a read that takes long.
    constexpr int kSlowReadMs = 500;
    if (busy)
        fleet_sign->begin(QStringLiteral("正在读取群发队列…"), kSlowReadMs);
    else
        fleet_sign->end();
}

void MassMessageTab::show_fleet_request(bool busy, const QString& text) {
    // One request on the shared queue at a time: the three buttons wait for it together.
    for (QPushButton* b : {add_task_button, delete_tasks_button, clean_tasks_button}) b->setEnabled(!busy);
    if (busy)
        fleet_request_sign->begin(text);
    else
        fleet_request_sign->end();
}

void MassMessageTab::trigger_combined_filter() {
    controller_->filter_contacts(name_filter->text(), {{QStringLiteral("label"), label_filter->currentText()},
                                                       {QStringLiteral("group"), group_filter->currentText()},
                                                       {QStringLiteral("permission"), permission_filter->currentText()},
                                                       {QStringLiteral("source"), source_filter->currentText()}});
}

void MassMessageTab::load_contacts_data_from_path() {
    const QString path = QString::fromStdString(settings::read_text(controller_->settings(), "contacts_file_path")).trimmed();
    if (path.isEmpty()) {
        controller_->log(QStringLiteral("⚠️ 请先在『通用配置』中设置通讯录文件路径！"));
        controller_->view()->show_warning(QStringLiteral("文件路径为空"),
                                          QStringLiteral("请先在『通用配置』中设置通讯录文件路径。"));
        return;
    }
    controller_->load_contacts_from_excel(path, page_size_input->value());
}

void MassMessageTab::_update_select_all_checkbox_state() {
    if (controller_ == nullptr) return;
    const massmsg::RecipientBook& book = controller_->model().book();
    const std::size_t filtered = book.filtered_count();
    setting_select_all_ = true;
    if (filtered == 0) {
        select_all_checkbox->setCheckState(Qt::Unchecked);
        select_all_checkbox->setEnabled(false);
    } else {
        const std::size_t selected = book.selected_among_filtered();
        select_all_checkbox->setEnabled(true);
        if (selected == filtered) {
            select_all_checkbox->setCheckState(Qt::Checked);
        } else if (selected > 0) {
            // Once partly ticked, a click cycles through that state too.
            select_all_checkbox->setTristate(true);
            select_all_checkbox->setCheckState(Qt::PartiallyChecked);
        } else {
            select_all_checkbox->setCheckState(Qt::Unchecked);
        }
    }
    setting_select_all_ = false;
}

void MassMessageTab::toggle_select_all_contacts() {
    if (setting_select_all_) return;
    const Qt::CheckState state = select_all_checkbox->checkState();
    if (state == Qt::Checked)
        controller_->set_all_filtered_contacts_selection(true);
    else if (state == Qt::Unchecked)
        controller_->set_all_filtered_contacts_selection(false);
}

void MassMessageTab::handle_table_item_changed(QTableWidgetItem* item) {
    if (item == nullptr || item->column() != 0) return;
    const QTableWidgetItem* wxid = contacts_table_widget->item(item->row(), kWxidColumn);
    controller_->toggle_contact_selection(wxid ? wxid->text() : QString(), item->checkState() == Qt::Checked);
    _update_select_all_checkbox_state();
}

QMenu* MassMessageTab::contacts_context_menu(const QPoint& pos) {
    const int row = contacts_table_widget->rowAt(pos.y());
    if (row < 0) return nullptr;
    auto* menu = new QMenu(contacts_table_widget);
    QAction* copy = menu->addAction(QStringLiteral("复制微信号"));
    connect(copy, &QAction::triggered, this, [this, row] {
        const QTableWidgetItem* cell = contacts_table_widget->item(row, kWxidColumn);
        QGuiApplication::clipboard()->setText(cell ? cell->text() : QString());
    });
    return menu;
}

void MassMessageTab::show_contacts_table_context_menu(const QPoint& pos) {
    QMenu* menu = contacts_context_menu(pos);
    if (menu == nullptr) return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(contacts_table_widget->viewport()->mapToGlobal(pos));
}

void MassMessageTab::add_task_to_queue() {
    controller::ViewPort& view = *controller_->view();
    if (!controller_->has_selected_contacts()) {
        view.show_warning(QStringLiteral("未选择联系人"), QStringLiteral("请先在左侧表格中选择要群发的联系人。"));
        return;
    }
    QList<QStringList> messages;
    const bool three_columns = message_content_table->columnCount() == 3;
    for (int row = 0; three_columns && row < message_content_table->rowCount(); ++row) {
        const QTableWidgetItem* tick = message_content_table->item(row, 0);
        const QTableWidgetItem* type = message_content_table->item(row, 1);
        const QTableWidgetItem* content = message_content_table->item(row, 2);
        if (!tick || tick->checkState() != Qt::Checked || !type || !content) continue;
        const QString t = type->text().trimmed();
        const QString c = content->text().trimmed();
        if (!t.isEmpty() && !c.isEmpty()) messages << QStringList{t, c};
    }
    if (messages.isEmpty()) {
        view.show_warning(QStringLiteral("未选择群发内容"), QStringLiteral("请先在『群发内容』表格中选择要发送的消息。"));
        return;
    }
    const QString start_time = start_time_edit->text().trimmed();
    if (start_time.isEmpty()) {
        view.show_warning(QStringLiteral("时间未设置"), QStringLiteral("请设置发送起始时间。"));
        return;
    }
    int hour = 0;
    int minute = 0;
    if (!massmsg::parse_start_time(start_time.toStdString(), hour, minute)) {
        // The validator lets incomplete input such as 6 or 06: stand; a task needs a time.
        view.show_warning(QStringLiteral("时间格式错误"), QStringLiteral("请输入完整的时间，格式为 HH:MM（例如 09:30）。"));
        return;
    }
    controller_->add_selected_contacts_task(messages, start_time, send_count_spinbox->value(),
                                            rest_time_spinbox->value(), send_account_combo->currentData().toString());
}

std::vector<std::int64_t> MassMessageTab::ticked_task_ids() const {
    std::vector<std::int64_t> ids;
    for (int row = 0; row < task_list_table->rowCount(); ++row) {
        const QTableWidgetItem* tick = task_list_table->item(row, 0);
        const QTableWidgetItem* id = task_list_table->item(row, 1);
        if (tick && (tick->flags() & Qt::ItemIsUserCheckable) && tick->checkState() == Qt::Checked && id)
            ids.push_back(id->text().toLongLong());
    }
    return ids;
}

void MassMessageTab::execute_selected_tasks_from_view() {
    controller::ViewPort& view = *controller_->view();
    if (controller_->is_running()) {
        // One run at a time: two runs would drive the chat client together.
        view.show_warning(QStringLiteral("任务执行中"), QStringLiteral("已有群发任务正在执行，请先停止或等待其完成。"));
        return;
    }
    const std::vector<std::int64_t> ids = ticked_task_ids();
    // In fleet mode this PC takes whatever task of its accounts is due, ticked or not.
    if (ids.empty() && !controller_->fleet_mode()) {
        view.show_warning(QStringLiteral("未选择任务"), QStringLiteral("请先选择任务"));
        return;
    }
    controller_->execute(ids);
}

void MassMessageTab::delete_completed_tasks_from_view() { controller_->delete_completed_tasks(); }

int MassMessageTab::get_task_row_by_id(qint64 task_id) const {
    for (int row = 0; row < task_list_table->rowCount(); ++row) {
        const QTableWidgetItem* id = task_list_table->item(row, 1);
        if (id && id->text() == QString::number(task_id)) return row;
    }
    return -1;
}

void MassMessageTab::update_stop_button() {
    bool running = false;
    for (int row = 0; row < task_list_table->rowCount(); ++row) {
        const QTableWidgetItem* status = task_list_table->item(row, 2);
        running = running || (status && status->text() == QStringLiteral("进行中"));
    }
    stop_mass_message_button->setEnabled(running);
}

void MassMessageTab::update_task_status(qint64 task_id, const QString& status) {
    const int row = get_task_row_by_id(task_id);
    if (row < 0) return;
    auto* cell = new QTableWidgetItem(status);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    task_list_table->setItem(row, 2, cell);
    if (status != QStringLiteral("待执行") && status != QStringLiteral("进行中") && status != QStringLiteral("已取消")) {
        // A finished task cannot be run again: its tick box goes at once, not at the next refill.
        auto* no_tick = new QTableWidgetItem;
        no_tick->setFlags(Qt::ItemIsEnabled);
        task_list_table->setItem(row, 0, no_tick);
    }
    update_stop_button();
}

void MassMessageTab::update_task_progress(qint64 task_id, const QString& progress) {
    const int row = get_task_row_by_id(task_id);
    if (row < 0) return;
    auto* cell = new QTableWidgetItem(progress);
    cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
    task_list_table->setItem(row, 3, cell);
}

}  // namespace korvane::view
