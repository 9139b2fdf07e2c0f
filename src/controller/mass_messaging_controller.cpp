#include "controller/mass_messaging_controller.h"

#include <QJsonDocument>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "controller/fleet_queue.h"
#include "utils/fleet/fleet_runner.h"
#include "utils/flow/flow_context.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/task_executor.h"
#include "utils/settings/settings_reads.h"

namespace korvane::controller {

namespace {

constexpr const char* kRunKey = "mass-messaging";

bool finished_status(const QString& status) {
    return status == QString::fromUtf8(massmsg::status::kDone) || status == QString::fromUtf8(massmsg::status::kPartlyFailed) ||
           status == QString::fromUtf8(massmsg::status::kFailed) || status == QString::fromUtf8(massmsg::status::kCancelled);
}

QStringList to_qt(const std::vector<std::string>& texts) {
    QStringList out;
    out.reserve(static_cast<int>(texts.size()));
    for (const std::string& t : texts) out << QString::fromStdString(t);
    return out;
}

std::vector<std::string> from_qt(const QStringList& texts) {
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& t : texts) out.push_back(t.toStdString());
    return out;
}

QList<QStringList> to_qt(const std::vector<massmsg::ContactRecord>& records) {
    QList<QStringList> out;
    out.reserve(static_cast<int>(records.size()));
    for (const auto& r : records) out << to_qt(r);
    return out;
}

// When the queue lets a task go, as the task table says it: the server counts the wait, so
// the PCs' clocks need not agree. Within a day, the words of the task file's queue.
QString fleet_first_send(const platform::LocalTime& now, std::int64_t due_in) {
    if (due_in <= 0) return QStringLiteral("立即");
    const platform::LocalTime at = platform::from_time_t(platform::to_time_t(now) + static_cast<std::time_t>(due_in));
    char text[24];
    if (due_in < 24 * 3600) {
        std::snprintf(text, sizeof text, "%02d:%02d", at.hour, at.minute);
        return QString::fromStdString(massmsg::first_send_text(now, text));
    }
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", at.year, at.month, at.day, at.hour, at.minute);
    return QString::fromUtf8(text);
}

}  // namespace

MassMessagingController::MassMessagingController(DesktopRunner& runner, platform::Desktop& desktop,
                                                 LiveSettings& settings, std::string task_file,
                                                 journal::Journal* journal, std::function<ViewPort*()> view,
                                                 LineSink log, QObject* parent)
    : QObject(parent),
      runner_(runner),
      desktop_(desktop),
      settings_(settings),
      journal_(journal),
      view_(std::move(view)),
      log_(std::move(log)),
      model_(std::make_unique<massmsg::MassMessaging>(task_file, events())),
      writer_(std::make_unique<TaskFileWriter>(task_file)),
      fleet_reader_(std::make_shared<FleetQueue>()) {
    // The file is written on the writer's thread; its outcome comes back to this thread, and
    // is dropped once this object is gone.
    model_->set_saver([this](massmsg::SplitQueue queue, std::function<void(const std::string&)> done) {
        writer_->write(std::move(queue), [this, done = std::move(done)](const std::string& failure) {
            QMetaObject::invokeMethod(this, [done, failure] { done(failure); }, Qt::QueuedConnection);
        });
    });
    fleet_timer_.setInterval(kFleetRefreshMs);
    connect(&fleet_timer_, &QTimer::timeout, this, &MassMessagingController::refresh_fleet);
}

MassMessagingController::~MassMessagingController() { writer_.reset(); }

bool MassMessagingController::fleet_mode() const { return fleet_ != nullptr && fleet_->enabled(); }

void MassMessagingController::fleet_changed() {
    ++fleet_settings_;
    emit fleet_mode_signal(fleet_mode());
    if (!fleet_mode()) {
        fleet_timer_.stop();
        fleet_rows_.clear();
        emit update_task_list_signal(task_list());
        return;
    }
    fleet_timer_.start();
    refresh_fleet();
}

namespace {
// The lane's connection takes the settings the form last applied (lane thread).
void follow(FleetQueue& reader, const FleetConfig& config, const std::string& password) {
    const FleetConfig& had = reader.config();
    if (had.database != config.database || had.pc_name != config.pc_name ||
        had.claim_timeout_seconds != config.claim_timeout_seconds || reader.password() != password)
        reader.configure(config, password);
}
}  // namespace

struct MassMessagingController::FleetRead {
    std::string error;  // empty: the tasks and PCs were read
    std::vector<fleet::FleetTask> tasks;
    std::vector<fleet::FleetPc> pcs;
};

void MassMessagingController::refresh_fleet() {
    if (!fleet_mode()) return;
    ++fleet_asked_;
    if (fleet_reading_) {
        fleet_read_again_ = true;
        return;
    }
    start_fleet_read();
}

void MassMessagingController::start_fleet_read() {
    // A server that does not answer holds a read up to libpq's connect time-out: never this thread.
    Job job;
    job.lane = Lane::Fleet;
    job.key = "fleet-read";
    job.name = "读取群发队列";
    const auto read = std::make_shared<FleetRead>();
    job.work = [reader = fleet_reader_, config = fleet_->config(), password = fleet_->password(), read](JobScope&) {
        follow(*reader, config, password);
        try {
            reader->with_store([&](fleet::FleetStore& store) {
                read->tasks = store.tasks();
                read->pcs = store.pcs();
            });
        } catch (const fleet::PgError& e) {
            read->error = e.what();
            if (read->error.empty()) read->error = "未知错误";
        }
    };
    job.finished = [this, read, asked = fleet_asked_, settings = fleet_settings_](bool ran) {
        fleet_reading_ = false;
        emit fleet_reading_signal(false);
        // A read begun before the fleet was turned off or set anew is not shown.
        if (ran && settings == fleet_settings_ && fleet_mode()) show_fleet_read(*read);
        fleet_shown_ = asked;
        const bool again = fleet_read_again_ && fleet_mode();
        fleet_read_again_ = false;
        if (again) start_fleet_read();
    };
    fleet_reading_ = runner_.submit(std::move(job));  // refused only while the window closes
    if (fleet_reading_) emit fleet_reading_signal(true);
}

void MassMessagingController::show_fleet_read(const FleetRead& read) {
    if (!read.error.empty()) {
        const QString text = QStringLiteral("群发队列数据库不可用：%1").arg(QString::fromStdString(read.error));
        // Said in the log once per outage; the tab keeps showing it and the last rows read.
        if (!fleet_failing_) log(QStringLiteral("⚠️ ") + text);
        fleet_failing_ = true;
        emit fleet_state_signal(true, QStringLiteral("❌ ") + text);
        return;
    }
    if (fleet_failing_) log(QStringLiteral("▶️ 群发队列数据库已连接"));
    fleet_failing_ = false;
    const platform::LocalTime now = desktop_.clock().local_now();
    QList<QVariantMap> rows;
    for (const fleet::FleetTask& t : read.tasks) {
        QVariantMap row = QJsonDocument::fromJson(QByteArray::fromStdString(t.body)).toVariant().toMap();
        row.insert(QStringLiteral("ID"), static_cast<qlonglong>(t.id));
        row.insert(QStringLiteral("status"), QString::fromStdString(t.status));
        row.insert(QStringLiteral("progress"), static_cast<qlonglong>(t.sent));
        row.insert(QStringLiteral("total_to_send"), static_cast<qlonglong>(t.total));
        row.insert(QStringLiteral("account"), QString::fromStdString(t.account));
        row.insert(QStringLiteral("holder"), t.holder.empty() || t.holder_alive
                                                 ? QString::fromStdString(t.holder)
                                                 : QStringLiteral("%1（已离线）").arg(QString::fromStdString(t.holder)));
        row.insert(QStringLiteral("first_send"), fleet_first_send(now, t.due_in_seconds));
        rows << row;
    }
    fleet_rows_ = rows;
    QStringList accounts;
    int alive = 0;
    for (const fleet::FleetPc& pc : read.pcs) {
        if (!pc.alive) continue;
        ++alive;
        for (const std::string& a : pc.accounts)
            if (!accounts.contains(QString::fromStdString(a))) accounts << QString::fromStdString(a);
    }
    accounts.sort();
    emit update_task_list_signal(fleet_rows_);
    emit fleet_accounts_signal(accounts);
    emit fleet_state_signal(false, QStringLiteral("群发队列：本机 %1，%2 台电脑在线，%3 个任务")
                                       .arg(QString::fromStdString(fleet_->pc_name()))
                                       .arg(alive)
                                       .arg(rows.size()));
}

void MassMessagingController::fleet_failed(const QString& title, const QString& doing, const std::string& error) {
    const QString why = QString::fromStdString(error.empty() ? std::string("未知错误") : error);
    log(QStringLiteral("❌ %1: %2").arg(doing, why));
    emit fleet_state_signal(true, QStringLiteral("❌ %1：%2").arg(doing, why));
    view()->show_warning(title, QStringLiteral("%1：\n%2").arg(doing, why));
}

bool MassMessagingController::start_fleet_request(const char* key, const QString& busy_text,
                                                  std::function<void(fleet::FleetStore&)> work,
                                                  std::function<void(const std::string& error)> done) {
    if (fleet_request_) {
        log(QStringLiteral("⚠️ 群发队列正在处理上一个操作，请等待其完成。"));
        return false;
    }
    // A server that does not answer holds a request up to libpq's connect time-out: never this
    // thread. The lane's one thread owns the connection the reads use.
    Job job;
    job.lane = Lane::Fleet;
    job.key = key;
    const auto error = std::make_shared<std::string>();
    const auto worked = std::make_shared<bool>(false);
    job.work = [reader = fleet_reader_, config = fleet_->config(), password = fleet_->password(), work = std::move(work),
                error, worked](JobScope&) {
        follow(*reader, config, password);
        try {
            reader->with_store(work);
            *worked = true;
        } catch (const fleet::PgError& e) {
            *error = e.what();
        } catch (const std::exception& e) {
            // A body that cannot be written (bad text) is a failure of the request as well.
            *error = e.what();
        }
    };
    job.finished = [this, error, worked, done = std::move(done)](bool ran) {
        fleet_request_ = false;
        if (!ran) {
            emit fleet_request_signal(false, QStringLiteral("群发队列：操作已取消"));
            return;
        }
        if (!*worked && error->empty()) *error = "未知错误";
        done(*error);
    };
    fleet_request_ = runner_.submit(std::move(job));  // refused only while the window closes
    if (fleet_request_) emit fleet_request_signal(true, busy_text);
    return fleet_request_;
}

bool MassMessagingController::read_fleet_journal(
    const std::string& pc, int limit, std::function<void(std::vector<fleet::FleetRow> rows, const std::string& error)> done) {
    if (!fleet_mode()) return false;
    Job job;
    job.lane = Lane::Fleet;
    job.key = "fleet-journal";
    const auto rows = std::make_shared<std::vector<fleet::FleetRow>>();
    const auto error = std::make_shared<std::string>();
    job.work = [reader = fleet_reader_, config = fleet_->config(), password = fleet_->password(), pc, limit, rows,
                error](JobScope&) {
        follow(*reader, config, password);
        try {
            *rows = reader->with_store([&](fleet::FleetStore& store) { return store.recent(pc, limit); });
        } catch (const std::exception& e) {
            *error = e.what();
            if (error->empty()) *error = "未知错误";
        }
    };
    job.finished = [rows, error, done = std::move(done)](bool ran) {
        done(std::move(*rows), ran ? *error : std::string("读取已取消"));
    };
    return runner_.submit(std::move(job));
}

void MassMessagingController::add_fleet_task(const std::vector<massmsg::ContactRecord>& contacts,
                                             const std::vector<massmsg::MessageItem>& messages,
                                             const QString& start_time, int send_count, int rest_time,
                                             const QString& account) {
    if (contacts.empty() || messages.empty()) {
        // The same refusals as the task file's queue.
        model_->add_mass_message_task(contacts, messages, start_time.toStdString(), send_count, rest_time,
                                      account.toStdString());
        return;
    }
    if (account.isEmpty()) {
        // A PC claims only the tasks of its own accounts: a task without one would wait forever.
        view()->show_warning(QStringLiteral("未选择发送账号"),
                             QStringLiteral("群发队列中的任务须指定发送账号：请在『发送账号』中选择一个在线电脑报告的账号。"));
        return;
    }
    int hour = 0;
    int minute = 0;
    // The queue holds the task until its start time; the PC that claims it sends at once.
    const double wait = massmsg::parse_start_time(start_time.toStdString(), hour, minute)
                            ? massmsg::seconds_until_start(desktop_.clock().local_now(), hour, minute)
                            : 0;
    const auto id = std::make_shared<std::int64_t>(0);
    const std::size_t total = contacts.size();
    // The body of 100,000 recipients takes seconds to write: it is made on the job's thread.
    auto work = [id, contacts, messages, start = start_time.toStdString(), send_count, rest_time,
                 who = account.toStdString(), wait](fleet::FleetStore& store) {
        massmsg::Task task = massmsg::make_task(0, contacts, messages, start, send_count, rest_time, who);
        task.erase("ID");
        *id = store.add_task(who, task.dump(), static_cast<std::int64_t>(contacts.size()),
                             std::chrono::seconds(static_cast<std::int64_t>(wait)));
    };
    start_fleet_request("fleet-add", QStringLiteral("加入队列：正在写入群发队列（%1 个联系人）…").arg(total), std::move(work),
                        [this, id, account](const std::string& error) {
                            if (!error.empty()) {
                                emit fleet_request_signal(false, QStringLiteral("加入队列：失败"));
                                fleet_failed(QStringLiteral("加入队列失败"), QStringLiteral("任务未能加入群发队列"), error);
                                return;
                            }
                            log(QStringLiteral("✅ 任务 ID %1 已加入群发队列（账号 %2）。").arg(*id).arg(account));
                            emit fleet_request_signal(false, QStringLiteral("加入队列：任务 %1 已加入群发队列").arg(*id));
                            refresh_fleet();
                        });
}

void MassMessagingController::delete_fleet_tasks(const std::vector<std::int64_t>& ids) {
    if (ids.empty()) {
        log(QStringLiteral("没有选择任务！"));
        return;
    }
    const auto gone = std::make_shared<std::vector<std::int64_t>>();
    start_fleet_request(
        "fleet-delete", QStringLiteral("删除：正在从群发队列删除 %1 个任务…").arg(ids.size()),
        [gone, ids](fleet::FleetStore& store) { *gone = store.delete_tasks(ids); },
        [this, gone, ids](const std::string& error) {
            if (!error.empty()) {
                emit fleet_request_signal(false, QStringLiteral("删除：失败"));
                fleet_failed(QStringLiteral("删除失败"), QStringLiteral("任务未能从群发队列删除"), error);
                return;
            }
            log(QStringLiteral("已删除 %1 个任务").arg(gone->size()));
            emit fleet_request_signal(false, QStringLiteral("删除：已删除 %1 个任务").arg(gone->size()));
            QStringList spared;
            for (const std::int64_t id : ids) {
                if (std::find(gone->begin(), gone->end(), id) != gone->end()) continue;
                QString holder;
                for (const QVariantMap& row : fleet_rows_)
                    if (row.value(QStringLiteral("ID")).toLongLong() == id)
                        holder = row.value(QStringLiteral("holder")).toString();
                spared << (holder.isEmpty() ? QStringLiteral("任务 %1").arg(id)
                                            : QStringLiteral("任务 %1（%2 正在执行）").arg(id).arg(holder));
            }
            refresh_fleet();
            if (!spared.isEmpty()) {
                const QString text = QStringLiteral("%1未删除：正在发送的任务不能删除，请等其完成或在该电脑上停止后再删除。")
                                         .arg(spared.join(QStringLiteral("、")));
                log(QStringLiteral("⚠️ ") + text);
                view()->show_warning(QStringLiteral("部分任务未删除"), text);
            }
        });
}

void MassMessagingController::delete_finished_fleet_tasks() {
    const auto removed = std::make_shared<std::int64_t>(0);
    start_fleet_request(
        "fleet-clean", QStringLiteral("清理：正在清理群发队列…"),
        [removed](fleet::FleetStore& store) { *removed = store.delete_finished(); },
        [this, removed](const std::string& error) {
            if (!error.empty()) {
                emit fleet_request_signal(false, QStringLiteral("清理：失败"));
                fleet_failed(QStringLiteral("清理失败"), QStringLiteral("群发队列未能清理"), error);
                return;
            }
            if (*removed == 0)
                log(QStringLiteral("ℹ️ 没有可删除的已完成/已取消任务。"));
            else
                log(QStringLiteral("🗑️ 已删除 %1 个已完成/已取消的任务。").arg(*removed));
            emit fleet_request_signal(false, QStringLiteral("清理：已删除 %1 个任务").arg(*removed));
            refresh_fleet();
        });
}

massmsg::MassMessagingEvents MassMessagingController::events() {
    massmsg::MassMessagingEvents e;
    e.log = [this](const std::string& line) { log_(line); };
    e.warning = [this](const std::string& title, const std::string& text) {
        view()->show_warning(QString::fromStdString(title), QString::fromStdString(text));
    };
    e.filter_options = [this](const massmsg::FilterOptions& options) {
        QMap<QString, QStringList> out;
        for (const auto& [key, values] : options) out.insert(QString::fromStdString(key), to_qt(values));
        emit filter_options_signal(out);
    };
    e.filtered_contacts = [this](const std::vector<massmsg::ContactRecord>& page,
                                 const std::unordered_set<std::string>& selected) {
        QSet<QString> keys;
        keys.reserve(static_cast<int>(selected.size()));
        for (const std::string& k : selected) keys.insert(QString::fromStdString(k));
        emit filtered_contacts_signal(to_qt(page), keys);
    };
    e.pagination = [this](int page, int total, int size) { emit pagination_info_signal(page, total, size); };
    e.selected_count = [this](int count) { emit selected_count_signal(count); };
    e.restore_jump_box = [this](int page) { view()->set_jump_page(page); };
    e.task_list = [this](const std::vector<massmsg::Task>&) { emit update_task_list_signal(task_list()); };
    e.saving = [this](const std::string& text) { emit task_file_status_signal(QString::fromStdString(text)); };
    return e;
}

QList<QStringList> MassMessagingController::get_selected_contacts_data() const {
    return to_qt(model_->get_selected_contacts_data());
}

QList<QVariantMap> MassMessagingController::task_list() const {
    if (fleet_mode()) return fleet_rows_;
    QList<QVariantMap> out;
    const platform::LocalTime now = desktop_.clock().local_now();
    for (const massmsg::Task& task : model_->tasks()) {
        QVariantMap row = QJsonDocument::fromJson(QByteArray::fromStdString(task.dump())).toVariant().toMap();
        // When 执行 pressed now would send first; not stored in the file.
        const std::string start =
            task.contains("start_time") && task["start_time"].is_string() ? task["start_time"].get<std::string>() : "";
        row.insert(QStringLiteral("first_send"), QString::fromStdString(massmsg::first_send_text(now, start)));
        out << row;
    }
    return out;
}

void MassMessagingController::load_contacts_from_excel(const QString& file_path, int page_size_input) {
    const std::string path = file_path.toStdString();
    if (path.empty()) {
        model_->load_contacts_from_excel(path, page_size_input);
        return;
    }
    if (loading_contacts_) {
        log(QStringLiteral("⚠️ 通讯录正在加载，请等待本次加载完成。"));
        return;
    }
    // A workbook of 100,000 contacts takes the better part of a second to read.
    Job job;
    job.lane = Lane::Files;
    job.key = "load-contacts";
    job.name = "加载通讯录";
    const auto loaded = std::make_shared<contacts::ContactsLoad>();
    job.work = [path, loaded](JobScope&) { *loaded = contacts::load_contacts_book(path); };
    job.finished = [this, path, page_size_input, loaded](bool ran) {
        loading_contacts_ = false;
        if (!ran) return;
        const bool ok = loaded->ok;
        model_->take_contacts(path, page_size_input, std::move(*loaded));
        emit contacts_loading_signal(false, ok ? QStringLiteral("加载通讯录：已加载 %1 个联系人").arg(model_->book().records().size())
                                               : QStringLiteral("加载通讯录：加载失败"));
    };
    // Refused only while the window closes.
    loading_contacts_ = runner_.submit(std::move(job));
    if (loading_contacts_) emit contacts_loading_signal(true, QStringLiteral("加载通讯录：正在读取 %1…").arg(file_path));
}

void MassMessagingController::filter_contacts(const QString& text_filters,
                                              const QMap<QString, QString>& dropdown_filters) {
    massmsg::DropdownFilters filters;
    for (auto it = dropdown_filters.begin(); it != dropdown_filters.end(); ++it)
        filters[it.key().toStdString()] = it.value().toStdString();
    model_->filter_contacts(text_filters.toStdString(), filters);
}

void MassMessagingController::go_to_page(const QString& page_num) { model_->go_to_page(page_num.toStdString()); }
void MassMessagingController::go_first_page() { model_->go_first_page(); }
void MassMessagingController::go_previous_page() { model_->go_previous_page(); }
void MassMessagingController::go_next_page() { model_->go_next_page(); }
void MassMessagingController::go_last_page() { model_->go_last_page(); }

void MassMessagingController::set_all_filtered_contacts_selection(bool select_all) {
    model_->set_all_filtered_contacts_selection(select_all);
}

void MassMessagingController::toggle_contact_selection(const QString& wxid, bool is_selected) {
    model_->toggle_contact_selection(wxid.toStdString(), is_selected);
}

void MassMessagingController::load_group_message_content() {
    const QString path = QString::fromStdString(settings::read_text(settings_, "group_message_content")).trimmed();
    if (path.isEmpty()) {
        view()->show_warning(QStringLiteral("文件路径为空"),
                             QStringLiteral("请先在『通用配置』中设置群发内容模板文件路径。"));
        return;
    }
    load_group_message_template(path);
}

void MassMessagingController::load_group_message_template(const QString& file_path) {
    massmsg::load_group_message_template(file_path.toStdString(), log_,
                                         [this](const std::vector<massmsg::MessageItem>& items) {
                                             QList<QStringList> rows;
                                             for (const auto& [type, content] : items)
                                                 rows << QStringList{QString::fromStdString(type),
                                                                     QString::fromStdString(content)};
                                             emit update_message_content_table_signal(rows);
                                         });
}

void MassMessagingController::load_mass_message_tasks() {
    // The file is read once the saves handed over before have been written.
    writer_->flush();
    model_->load_mass_message_tasks();
}

void MassMessagingController::add_selected_contacts_task(const QList<QStringList>& messages,
                                                         const QString& start_time, int send_count, int rest_time,
                                                         const QString& account) {
    std::vector<massmsg::MessageItem> items;
    for (const QStringList& m : messages) items.emplace_back(m.value(0).toStdString(), m.value(1).toStdString());
    if (fleet_mode()) {
        add_fleet_task(model_->get_selected_contacts_data(), items, start_time, send_count, rest_time, account);
        return;
    }
    model_->add_mass_message_task(model_->get_selected_contacts_data(), items, start_time.toStdString(), send_count,
                                  rest_time, account.toStdString());
}

void MassMessagingController::add_mass_message_task(const QList<QStringList>& contacts,
                                                    const QList<QStringList>& messages, const QString& start_time,
                                                    int send_count, int rest_time, const QString& account) {
    std::vector<massmsg::ContactRecord> records;
    for (const QStringList& c : contacts) records.push_back(from_qt(c));
    std::vector<massmsg::MessageItem> items;
    for (const QStringList& m : messages) items.emplace_back(m.value(0).toStdString(), m.value(1).toStdString());
    if (fleet_mode()) {
        add_fleet_task(records, items, start_time, send_count, rest_time, account);
        return;
    }
    model_->add_mass_message_task(records, items, start_time.toStdString(), send_count, rest_time,
                                  account.toStdString());
}

// Both deletions cannot be undone: the operator confirms them first. Nothing to delete goes
// straight to the queue, which says so.
void MassMessagingController::delete_selected_tasks() {
    const std::vector<std::int64_t> ticked = view()->ticked_task_ids();
    if (!ticked.empty() &&
        !view()->ask(QStringLiteral("删除任务"),
                     QStringLiteral("确定删除选中的 %1 个任务吗？删除后无法恢复。").arg(ticked.size())))
        return;
    if (fleet_mode())
        delete_fleet_tasks(ticked);
    else
        model_->delete_selected_tasks(ticked);
}

void MassMessagingController::delete_completed_tasks() {
    std::size_t finished = model_->finished_task_count();
    if (fleet_mode())
        finished = static_cast<std::size_t>(std::count_if(fleet_rows_.begin(), fleet_rows_.end(), [](const QVariantMap& r) {
            return finished_status(r.value(QStringLiteral("status")).toString());
        }));
    if (finished > 0 &&
        !view()->ask(QStringLiteral("清理任务"),
                     QStringLiteral("确定清理 %1 个已完成/已取消的任务吗？清理后无法恢复。").arg(finished)))
        return;
    if (fleet_mode())
        delete_finished_fleet_tasks();
    else
        model_->delete_completed_tasks();
}
bool MassMessagingController::save_mass_message_tasks() {
    writer_->flush();
    return model_->save_mass_message_tasks();
}

bool MassMessagingController::is_running() const { return runner_.has_job(kRunKey); }

bool MassMessagingController::execute(const std::vector<std::int64_t>& task_ids) {
    if (fleet_mode()) return execute_fleet();
    Job job;
    job.lane = Lane::MassMessaging;
    job.key = kRunKey;
    job.name = "群发";
    job.work = [this, task_ids, accounts = accounts_](JobScope& scope) {
        // The run reads the file: a task just queued is written first.
        writer_->flush();
        run_tasks(scope, task_ids, accounts);
    };
    job.finished = [this](bool) {
        emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Idle, "已结束"});
    };
    if (!runner_.submit(std::move(job))) {
        // One run at a time: two runs would drive the chat client together.
        view()->show_warning(QStringLiteral("任务执行中"), QStringLiteral("已有群发任务正在执行，请先停止或等待其完成。"));
        return false;
    }
    emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Running, "启动中"});
    return true;
}

flow::FlowContext MassMessagingController::run_context(JobScope& scope) {
    flow::FlowContext context(desktop_, settings_, scope.stop_flag(), [this, &scope](const std::string& line) {
        scope.post([this, line] { log_(line); });
    });
    context.status_sink = [this, &scope](const flow::RunStatus& status) {
        scope.post([this, status] { emit run_status_signal(status); });
    };
    context.activity = flow::Activity::MassMessaging;
    return context;
}

bool MassMessagingController::execute_fleet() {
    if (accounts_.empty()) {
        view()->show_warning(QStringLiteral("没有本机账号"),
                             QStringLiteral("请先在『通用配置』中刷新微信列表：本机只领取已登录账号的群发任务。"));
        return false;
    }
    Job job;
    job.lane = Lane::MassMessaging;
    job.key = kRunKey;
    job.name = "群发";
    job.work = [this, accounts = accounts_, settings = fleet_->runner_settings()](JobScope& scope) {
        flow::FlowContext context = run_context(scope);
        context.run_id = journal::run_id("群发", desktop_.clock().local_now());
        std::vector<std::string> names;
        for (const auto& entry : accounts) names.push_back(entry.first);
        // The window's run is one more PC of the fleet: it claims, works and releases as an agent does.
        fleet::FleetRunner runner(context, massmsg::chat_bridge(context, accounts), settings, [names] { return names; });
        try {
            runner.run();
        } catch (const std::exception& e) {
            context.log(std::string("❌ 群发队列出错: ") + e.what());
        }
    };
    job.finished = [this](bool) {
        view()->set_mass_message_stop_enabled(false);
        emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Idle, "已结束"});
        refresh_fleet();
    };
    if (!runner_.submit(std::move(job))) {
        view()->show_warning(QStringLiteral("任务执行中"), QStringLiteral("已有群发任务正在执行，请先停止或等待其完成。"));
        return false;
    }
    view()->set_mass_message_stop_enabled(true);
    emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Running, "启动中"});
    return true;
}

void MassMessagingController::run_tasks(JobScope& scope, const std::vector<std::int64_t>& task_ids,
                                        const massmsg::AccountProcesses& accounts) {
    flow::FlowContext context = run_context(scope);
    context.journal = journal_;
    context.run_id = journal::run_id("群发", desktop_.clock().local_now());
    massmsg::ExecutorReports reports;
    reports.status = [this, &scope](std::int64_t id, const std::string& status) {
        scope.post([this, id, status] {
            model_->on_update_task_status(id, status);
            emit task_status_signal(id, QString::fromStdString(status));
        });
    };
    reports.progress = [this, &scope](std::int64_t id, const std::string& progress) {
        scope.post([this, id, progress] {
            model_->on_update_task_progress(id, progress);
            emit task_progress_signal(id, QString::fromStdString(progress));
        });
    };
    massmsg::TaskExecutor executor(context, massmsg::chat_bridge(context, accounts), std::move(reports), model_->task_file());
    try {
        executor.run(task_ids);
    } catch (const std::exception& e) {
        context.log(std::string("Error: ") + e.what());
    }
}

void MassMessagingController::stop_all_mass_message_tasks() {
    if (!is_running()) {
        log(QStringLiteral("没有正在运行的群发任务，无法停止。"));
        return;
    }
    log(QStringLiteral("收到停止群发任务请求..."));
    // "stopping…" until the run's job has really ended.
    emit run_status_signal({flow::Activity::MassMessaging, flow::RunStatus::State::Stopping, "正在停止…"});
    runner_.stop(Lane::MassMessaging);
    view()->set_mass_message_stop_enabled(false);
    log(QStringLiteral("正在停止群发任务，请稍候..."));
}

}  // namespace korvane::controller
