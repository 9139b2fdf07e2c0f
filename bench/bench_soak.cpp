// A day of work on two misbehaving demo clients, on the virtual clock: the monitoring loop
// answers chats, forwards a group-sync source, accepts friend requests, likes, posts at set
// times and follows a friend; an operations run (album collection, tag and contact export)
// every 6 hours; a mass-message task to 500 recipients; one fault every 10 minutes. Then it
// checks what a real PC would show and prints the figures:
//
//   bench_soak [--hours=24] [--seed=1] [--fault-every=600]
//
// Exit status 1 when a goal is missed (inputs outside the clients, messages sent twice or into
// the wrong chat, stored rows lost, failures without a named line).

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "sim/chat/chat_page.h"
#include "sim/demo_scenario.h"
#include "sim/moments/moments_window.h"
#include "sim/scenario.h"
#include "utils/core/console.h"
#include "utils/core/live_settings.h"
#include "utils/core/operator_text.h"
#include "utils/formats/xlsx.h"
#include "utils/journal/journal.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/task_executor.h"
#include "utils/massmsg/task_file.h"
#include "utils/moments/moments_database.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"
#include "utils/operations/operations_run.h"
#include "utils/operations/operations_runner.h"

namespace fs = std::filesystem;
using namespace korvane;
using platform::memory::InputEvent;

namespace {

const char* option(int argc, char** argv, const char* name) {
    const std::size_t n = std::strlen(name);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], name, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
    return nullptr;
}

constexpr int kRecipients = 500;
const std::string kMassText = "您好，新品已上架，欢迎咨询";
const std::string kSyncSource = "孙八";
const std::string kSyncGroup = "代理群";
const std::string kSyncKeyword = "报价";
const std::string kFollowed = "赵六";

// What the people write, and what the demo reply template should answer: the soak's own
// table of the template's rows (keyword contained → answer).
struct Incoming {
    const char* text;
    const char* answer;  // "text:…", "file:…" or "" for none
};
const Incoming kIncoming[] = {
    {"你好，在吗？", "text:您好，我是小柯助手，请问有什么可以帮您？"},
    {"麻烦发一份资料", "file:产品介绍.pdf"},
    {"价格怎么算", "text:您好，价格表稍后发您"},
    {"周末有空吗", ""},
    {"收到，谢谢", ""},
};
std::string expected_answer(const std::string& text) {
    for (const Incoming& i : kIncoming)
        if (text == i.text) return i.answer;
    // The demo's own first messages.
    if (text.find("你好") != std::string::npos) return "text:您好，我是小柯助手，请问有什么可以帮您？";
    if (text.find("资料") != std::string::npos) return "file:产品介绍.pdf";
    if (text.find("价格") != std::string::npos) return "text:您好，价格表稍后发您";
    return "";
}

std::string item(const sim::SimMessage& m) { return (m.kind == sim::MessageKind::File ? "file:" : "text:") + m.text; }

struct Figures {
    std::map<std::string, int> faults;
    int outside_inputs = 0;
    int twice_or_wrong = 0;
    int rows_lost = 0;
    int named_failures = 0;
    int unnamed_failures = 0;
    std::vector<std::string> unnamed_lines;
    std::vector<std::string> wrong_sends;
    std::vector<std::string> lost_rows;
    long lines = 0;
    int replies = 0, forwards = 0, friends = 0, likes = 0, published = 0, mass_sent = 0, operations_runs = 0;
};

// A failure line whose text says nothing of what went wrong: a library's exception text or none.
bool unnamed(const std::string& line) {
    static const char* const markers[] = {"unknown failure", "std::", "basic_string", "vector::", "map::at", "stoi",
                                          "stol", "bad_alloc", "bad_optional_access", "bad_function_call"};
    for (const char* m : markers)
        if (line.find(m) != std::string::npos) return true;
    for (const char* prefix : {"Error: ", "错误发生在: ", "❌ "}) {
        const std::size_t n = std::strlen(prefix);
        if (line.rfind(prefix, 0) == 0 && line.find_first_not_of(' ', n) == std::string::npos) return true;
    }
    return false;
}

class Soak {
public:
    Soak(double hours, std::uint32_t seed, double fault_every)
        : hours_(hours), seed_(seed), clock_(platform::LocalTime{2024, 3, 5, 8, 0, 0, 0, 2}) {
        sim::set_default_reaction_pace({sim::ReactionPace::Kind::Spread, seed});
        sim::DemoOptions options;
        options.faults = sim::FaultPlan{fault_every, seed, sim::all_fault_kinds()};
        demo_ = std::make_unique<sim::DemoScenario>(clock_, options);
        set_up_files();
        set_up_clients();
        set_up_settings();
        journal_ = std::make_unique<journal::Journal>((fs::current_path() / "config" / "journal.sqlite").string());
        demo_->memory().on_input([this](const InputEvent& e) { watch(e); });
    }

    int run() {
        const std::clock_t cpu_start = std::clock();
        const double end = clock_.steady_seconds() + hours_ * 3600;
        double next_operations = clock_.steady_seconds() + 5 * 60;
        double next_traffic = clock_.steady_seconds() + 60;
        double next_request = clock_.steady_seconds() + 3600;
        double next_post = clock_.steady_seconds() + 2 * 3600;
        // Two hours in, or a quarter into a shorter run.
        const double mass_at = clock_.steady_seconds() + std::min(2 * 3600.0, hours_ * 3600 / 4);
        bool mass_done = false;
        int mass_runs = 0;
        std::mt19937 traffic(seed_);
        flow::FlowContext& monitoring = context("监控");
        monitoring::MonitorLoop loop(monitoring, monitoring::standard_steps(monitoring::seeded_uniform_int(seed_)));
        long tick = 0;
        while (clock_.steady_seconds() < end) {
            const double now = clock_.steady_seconds();
            if (now >= next_traffic) {
                incoming(traffic);
                next_traffic = now + 240 + static_cast<double>(traffic() % 240);
            }
            if (now >= next_request) {
                request(traffic);
                next_request = now + 3 * 3600;
            }
            if (now >= next_post) {
                followed_post();
                next_post = now + 4 * 3600;
            }
            if (now >= next_operations) {
                operations_run();
                next_operations = now + 6 * 3600;
            }
            if (!mass_done && now >= mass_at + mass_runs * 1800.0) {
                // Pressed again by the operator until every recipient has it (the journal
                // keeps the run from sending anyone a second time).
                mass_done = mass_run() || ++mass_runs >= 6;
            }
            ++tick;
            if (trace_) {
                const auto injected = demo_->faults()->injected();
                if (injected != traced_faults_) {
                    for (const auto& [kind, n] : injected)
                        if (traced_faults_[kind] != n) {
                            const platform::LocalTime t = clock_.local_now();
                            std::fprintf(trace_, "%02d %02d:%02d:%02d [fault] %s\n", t.day, t.hour, t.minute, t.second,
                                         sim::fault_name(kind));
                        }
                    traced_faults_ = injected;
                }
            }
            loop.run_pass(monitoring::Pass::Fast, 1);
            if (tick % 120 == 0) loop.run_pass(monitoring::Pass::Slow, 120);
            // Through the desktop's clock, as the loop's own tick sleeps: the faults' time passes.
            demo_->desktop().clock().sleep(monitoring::MonitorLoop::kTickSleepSeconds);
        }
        // The faults still under way end (a client comes back) before the clients are read.
        for (int i = 0; i < 400 && !demo_->faults()->settled(); ++i) demo_->desktop().clock().sleep(1);
        cpu_seconds_ = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
        check();
        return report();
    }

private:
    void set_up_files() {
        fs::create_directories("config");
        fs::create_directories("dl");
        fs::create_directories("demo");
        fs::copy_file(KORVANE_SOURCE_DIR "/demo/自动回复响应设置.csv", "config/自动回复响应设置.csv", fs::copy_options::overwrite_existing);
        fs::copy_file(KORVANE_SOURCE_DIR "/demo/自动验证规则配置.csv", "config/自动验证规则配置.csv", fs::copy_options::overwrite_existing);
        fs::copy_file(KORVANE_SOURCE_DIR "/demo/产品介绍.pdf", "demo/产品介绍.pdf", fs::copy_options::overwrite_existing);
        // Posts for the timed posting, each with a picture.
        std::vector<std::vector<std::string>> rows{{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}};
        for (int i = 1; i <= 12; ++i) {
            const std::string text = "第" + std::to_string(i) + "期新品推荐";
            const std::string picture = (fs::current_path() / "dl" / ("soak_" + std::to_string(i) + ".png")).string();
            std::ofstream(picture, std::ios::binary) << "\x89PNG";
            rows.push_back({"2024年03月01日 09:00", "小柯助手", text, picture, "未发布", "未跟圈", moments::post_key(text)});
        }
        database_ = (fs::current_path() / "config" / "朋友圈数据库文件.xlsx").string();
        formats::write_xlsx(database_, formats::single_sheet_workbook("Sheet1", rows));
        seeded_rows_ = rows;
    }

    void set_up_clients() {
        sim::SimClient& one = demo_->client_at(0);
        for (int i = 1; i <= kRecipients; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "群发客户%03d", i);
            // A chat each, as the client's search finds people by their chats.
            one.add_chat(sim::scenario::person(name, {}, {}, "昨天"));
            recipients_.insert(name);
        }
        sim::SimClient& two = demo_->client_at(1);
        two.add_chat(sim::scenario::group(kSyncGroup, {"钱七", "孙八"}));
        two.add_chat(sim::scenario::person(kFollowed, {}));
        two.add_album(demo_->client_at(0).account().album(kFollowed) ? *demo_->client_at(0).account().album(kFollowed)
                                                                      : sim::scenario::album(kFollowed, {}));
    }

    void set_up_settings() {
        settings_.set_int("timer_task_fast", 1);
        settings_.set_int("timer_task_slow", 120);
        settings_.set_bool("auto_reply", true);
        settings_.set_text("reply_message_file", "config/自动回复响应设置.csv");
        settings_.set_bool("sync_group", true);
        settings_.set_text("sync_group_edit", kSyncSource);
        settings_.set_text("sync_group_keyword", kSyncKeyword);
        settings_.set_text("sync_group_list", kSyncGroup);
        settings_.set_int("sync_pause_count", 3);
        settings_.set_int("sync_pause_min", 1);
        settings_.set_int("sync_pause_max", 3);
        settings_.set_bool("auto_friend", true);
        settings_.set_text("auto_pass_friend", "config/自动验证规则配置.csv");
        settings_.set_bool("auto_like", true);
        settings_.set_int("auto_like_pages", 1);
        settings_.set_bool("timed_post", true);
        settings_.set_text("post_time", "09:00|13:00|17:00|21:00");
        settings_.set_text("circle_database", database_);
        settings_.set_text("image_save", (fs::current_path() / "dl").string());
        settings_.set_bool("follow_friend", true);
        settings_.set_text("follow_friend_edit", kFollowed);
        settings_.set_bool("collect_data", true);
        settings_.set_text("collect_object", "赵六");
        settings_.set_int("collect_mount", 2);
        settings_.set_bool("collect_selected_circle", false);
        settings_.set_bool("collect_selected_and_forward", false);
        settings_.set_bool("collect_contacts", true);
        settings_.set_bool("export_contact_tags", true);
        settings_.set_bool("export_contact_list", true);
        settings_.set_bool("wordpress", false);
    }

    flow::FlowContext& context(const std::string& what) {
        contexts_.push_back(std::make_unique<flow::FlowContext>(demo_->desktop(), settings_, stop_,
                                                                [this](const std::string& line) { hear(line); },
                                                                std::function<void()>{}, [](const std::string&) {}));
        flow::FlowContext& c = *contexts_.back();
        c.journal = journal_.get();
        c.run_id = journal::run_id(what, clock_.local_now());
        return c;
    }

    void hear(const std::string& line) {
        ++figures_.lines;
        if (trace_) {
            const platform::LocalTime t = clock_.local_now();
            std::fprintf(trace_, "%02d %02d:%02d:%02d %s\n", t.day, t.hour, t.minute, t.second, line.c_str());
        }
        if (operator_text::notice_of(line) != operator_text::Notice::Failure) return;
        if (unnamed(line)) {
            ++figures_.unnamed_failures;
            if (figures_.unnamed_lines.size() < 10) figures_.unnamed_lines.push_back(line);
        } else {
            ++figures_.named_failures;
            ++failure_texts_[line.substr(0, std::min<std::size_t>(line.size(), 90))];
        }
    }

    // Clicks, keys and typing must reach a client's window.
    void watch(const InputEvent& e) {
        if (e.kind == InputEvent::Kind::Move) return;
        bool outside = e.window == 0 || e.window == demo_->faults()->operator_window();
        if (!outside) {
            if (const auto w = demo_->memory().window_by_handle(e.window)) {
                bool client = false;
                for (const auto& p : demo_->memory().list_processes("Weixin.exe"))
                    if (p.pid == w->process_id()) client = true;
                outside = !client;
            }
        }
        if (outside) ++figures_.outside_inputs;
    }

    sim::SimClient* running(const std::string& wechat_id) {
        for (sim::SimClient* c : demo_->running_clients())
            if (c->account().wechat_id == wechat_id) return c;
        return nullptr;
    }

    void incoming(std::mt19937& random) {
        std::vector<std::pair<sim::SimClient*, std::string>> people;
        for (sim::SimClient* c : demo_->running_clients())
            for (const sim::SimChat& chat : c->chats())
                if (!chat.group && chat.account_kind.empty() && chat.name.rfind("群发客户", 0) != 0) people.push_back({c, chat.name});
        if (people.empty()) return;
        const auto& [client, name] = people[random() % people.size()];
        std::string text = kIncoming[random() % (sizeof kIncoming / sizeof kIncoming[0])].text;
        if (name == kSyncSource && random() % 2 == 0) text = "今日" + kSyncKeyword + "：每箱" + std::to_string(100 + random() % 50) + "元";
        std::lock_guard<std::recursive_mutex> lock(client->desktop().mutex());
        const auto index = client->index_of(name);
        if (!index) return;
        client->chat_page().deliver(*index, sim::SimMessage::text_from(text));
        if (client->open_chat_name() != name) ++client->chat_at(*index).unread;
        const platform::LocalTime t = clock_.local_now();
        char hhmm[8];
        std::snprintf(hhmm, sizeof hhmm, "%02d:%02d", t.hour, t.minute);
        client->chat_at(*index).time = hhmm;
        client->chat_page().refresh();
    }

    void request(std::mt19937& random) {
        const auto clients = demo_->running_clients();
        if (clients.empty()) return;
        static int n = 0;
        clients[random() % clients.size()]->add_friend_request(
            sim::scenario::friend_request("新朋友" + std::to_string(++n), "你好，我是做代理的"));
    }

    // The followed friend posts something new (with a picture) that each client's album shows.
    void followed_post() {
        ++followed_posts_;
        for (sim::SimClient* c : demo_->running_clients()) {
            std::lock_guard<std::recursive_mutex> lock(c->desktop().mutex());
            for (sim::FriendAlbum& album : c->account().albums)
                if (album.owner == kFollowed)
                    album.posts.insert(album.posts.begin(),
                                       sim::scenario::post(kFollowed, "今天的新动态" + std::to_string(followed_posts_),
                                                           {kFollowed + "_new_" + std::to_string(followed_posts_) + ".png"},
                                                           "2024年3月5日 08:00"));
        }
    }

    void operations_run() {
        // The operator ticks the first client in the instance list, as it is now.
        if (sim::SimClient* one = running("wxid_korvane_demo1")) {
            settings_.set_int("selected_wechat_pid", one->pid());
            settings_.set_text("selected_wechat_account", "wxid_korvane_demo1");
        }
        flow::FlowContext& c = context("运营");
        const operations::OperationsSteps steps = operations::standard_operations();
        ++figures_.operations_runs;
        operations::run_operations_worker(c, [&](flow::FlowContext& ctx) { return operations::run_operations(ctx, steps); });
    }

    // True when every recipient has the message.
    bool mass_run() {
        sim::SimClient* one = running("wxid_korvane_demo1");
        if (!one) return false;
        mass_started_ = true;
        flow::FlowContext& c = context("群发");
        const std::string file = (fs::current_path() / "config" / "mass_message_tasks.json").string();
        if (!fs::exists(file)) {
            std::vector<massmsg::ContactRecord> contacts;
            for (const std::string& name : recipients_) contacts.push_back({name, "", "", "", "", "", "", ""});
            massmsg::save_mass_message_tasks(
                file, {massmsg::make_task(1, contacts, {{"文本", kMassText}}, "", 50, 60, "wxid_korvane_demo1")});
        }
        massmsg::AccountProcesses accounts{{"wxid_korvane_demo1", one->pid()}};
        massmsg::TaskExecutor executor(c, massmsg::chat_bridge(c, accounts), {}, file);
        executor.run({1});
        journal::Filter done;
        done.kind = journal::kind::kMassMessage;
        done.outcome = journal::Outcome::Done;
        return static_cast<int>(journal_->page(done, std::nullopt, 2 * kRecipients).size()) >= kRecipients;
    }

    sim::SimClient* latest(const std::string& wechat_id) {
        sim::SimClient* found = nullptr;
        for (sim::SimClient* c : demo_->clients())
            if (c->account().wechat_id == wechat_id) found = c;
        return found;
    }

    void wrong(const std::string& what) {
        ++figures_.twice_or_wrong;
        if (figures_.wrong_sends.size() < 10) figures_.wrong_sends.push_back(what);
    }
    void lost(const std::string& what) {
        ++figures_.rows_lost;
        if (figures_.lost_rows.size() < 10) figures_.lost_rows.push_back(what);
    }

    void check() {
        for (const auto& [kind, n] : demo_->faults()->injected()) figures_.faults[sim::fault_name(kind)] = n;
        std::map<std::string, int> mass_copies;
        for (const char* id : {"wxid_korvane_demo1", "wxid_korvane_demo2"}) {
            sim::SimClient* c = latest(id);
            if (!c) continue;
            std::lock_guard<std::recursive_mutex> lock(c->desktop().mutex());
            figures_.friends += static_cast<int>(c->account().record.accepted_requests.size());
            figures_.likes += static_cast<int>(c->account().record.likes.size());
            figures_.published += static_cast<int>(c->account().record.published.size());
            std::multiset<std::string> sync_sent;
            for (const sim::SimChat& chat : c->chats()) {
                std::multiset<std::string> pending;
                for (std::size_t k = 0; k < chat.history.size(); ++k) {
                    const sim::SimMessage& m = chat.history[k];
                    if (m.kind == sim::MessageKind::TimeSeparator) continue;
                    if (!m.outgoing) {
                        // Group sync takes the source's messages and any with the keyword; the
                        // rest may be answered from the template.
                        if (chat.name == kSyncSource || m.text.find(kSyncKeyword) != std::string::npos)
                            sync_sent.insert(m.text);
                        else if (const std::string answer = expected_answer(m.text); !answer.empty())
                            pending.insert(answer);
                        continue;
                    }
                    if (m.text == kMassText) {
                        ++mass_copies[chat.name];
                        if (!recipients_.count(chat.name)) wrong(std::string(id) + " " + chat.name + ": " + m.text);
                        continue;
                    }
                    if (chat.name == kSyncGroup) {
                        const auto at = sync_sent.find(m.text);
                        if (at == sync_sent.end()) wrong(std::string(id) + " " + chat.name + " (sync): " + m.text);
                        else sync_sent.erase(at), ++figures_.forwards;
                        continue;
                    }
                    const auto at = pending.find(item(m));
                    if (at == pending.end()) {
                        std::string before;
                        for (std::size_t j = k > 6 ? k - 6 : 0; j < k; ++j)
                            before += std::string(chat.history[j].outgoing ? " >" : " <") + item(chat.history[j]);
                        wrong(std::string(id) + " " + chat.name + ": " + item(m) + " after" + before);
                    } else {
                        pending.erase(at);
                        ++figures_.replies;
                    }
                }
            }
            // An invitation goes out once for each request to join.
            if (const sim::SimChat* club = c->account().chat("客户交流群")) {
                std::map<std::string, int> invited;
                for (const auto& p : club->invited)
                    if (++invited[p] > 1) wrong(std::string(id) + " 客户交流群: " + p + " invited twice");
            }
        }
        for (const auto& [name, n] : mass_copies) {
            figures_.mass_sent += n;
            if (n > 1) wrong(name + ": mass message " + std::to_string(n) + " times");
        }
        check_rows(mass_copies);
    }

    // The journal against the clients, the Moments database against what was in it and what
    // the flows say they stored, the task file and the contact export.
    void check_rows(const std::map<std::string, int>& mass_copies) {
        for (const std::string& problem : journal_->integrity_check())
            if (problem != "ok") lost("journal: " + problem);
        journal::Filter done;
        done.kind = journal::kind::kMassMessage;
        done.outcome = journal::Outcome::Done;
        std::set<std::string> done_rows;
        for (const journal::Row& r : journal_->page(done, std::nullopt, 4 * kRecipients)) done_rows.insert(r.target);
        for (const auto& [name, n] : mass_copies)
            if (!done_rows.count(name)) lost("journal: no done row for " + name);
        for (const std::string& name : done_rows)
            if (!mass_copies.count(name)) lost("journal: done row for " + name + " whose chat lacks the message");

        moments::MomentsDatabase db(database_, clock_);
        std::vector<std::vector<std::string>> now;
        try {
            now = db.read_rows(database_);
        } catch (const std::exception& e) {
            lost(std::string("Moments database unreadable: ") + e.what());
        }
        for (std::size_t i = 1; i < seeded_rows_.size(); ++i) {
            const auto& seeded = seeded_rows_[i];
            const auto row = std::find_if(now.begin(), now.end(), [&](const std::vector<std::string>& r) {
                return r.size() > 6 && r[6] == seeded[6];
            });
            if (row == now.end() || (*row)[2] != seeded[2] || (*row)[3] != seeded[3]) lost("Moments database: " + seeded[2]);
        }
        for (std::size_t i = 1; i < now.size(); ++i)
            if (now[i].size() > 6 && !now[i][2].empty() && now[i][6] != moments::post_key(now[i][2]))
                lost("Moments database key: " + now[i][2]);
        moments_rows_ = static_cast<int>(now.size()) - 1;

        if (mass_started_) try {
            const auto queue = massmsg::load_mass_message_tasks(
                (fs::current_path() / "config" / "mass_message_tasks.json").string(), [](const std::string&) {});
            if (queue.tasks.empty()) lost("task file: the task is gone");
        } catch (const std::exception& e) {
            lost(std::string("task file: ") + e.what());
        }
        const fs::path exported = fs::current_path() / "exports" / "好友_wxid_korvane_demo1.xlsx";
        if (fs::exists(exported)) {
            try {
                const formats::Workbook book = formats::read_xlsx(exported.string());
                // A resumed export adds the contacts it had not reached: none stands twice.
                std::set<std::string> rows;
                for (const auto& sheet : book.sheets)
                    for (std::size_t r = 1; r < sheet.rows.size(); ++r) {
                        std::string row;
                        for (const auto& cell : sheet.rows[r]) row += cell.text + "|";
                        if (!rows.insert(row).second) lost("contact export: " + row + " twice");
                    }
                exported_contacts_ = static_cast<int>(rows.size());
            } catch (const std::exception& e) {
                lost(std::string("contact export: ") + e.what());
            }
        }
    }

    int report() {
        std::printf("soak: %.0f virtual hours, two clients, seed %u\n", hours_, seed_);
        int faults = 0;
        for (const auto& [kind, n] : figures_.faults) faults += n;
        std::printf("faults injected: %d", faults);
        for (const auto& [kind, n] : figures_.faults) std::printf("  %s %d", kind.c_str(), n);
        std::printf("\nwork done: %d replies, %d group-sync forwards, %d friends accepted, %d likes, %d posts published, "
                    "%d/%d mass messages, %d operations runs, %d Moments rows, %d contacts exported, %ld log lines\n",
                    figures_.replies, figures_.forwards, figures_.friends, figures_.likes, figures_.published,
                    figures_.mass_sent, kRecipients, figures_.operations_runs, moments_rows_, exported_contacts_,
                    figures_.lines);
        std::printf("inputs outside the clients' windows: %d (goal 0)\n", figures_.outside_inputs);
        std::printf("messages sent twice or into the wrong chat: %d (goal 0)\n", figures_.twice_or_wrong);
        for (const auto& w : figures_.wrong_sends) std::printf("  %s\n", w.c_str());
        std::printf("stored rows lost or corrupted: %d (goal 0)\n", figures_.rows_lost);
        for (const auto& l : figures_.lost_rows) std::printf("  %s\n", l.c_str());
        std::printf("steps stopped with a named failure: %d\n", figures_.named_failures);
        std::vector<std::pair<int, std::string>> common;
        for (const auto& [text, n] : failure_texts_) common.push_back({n, text});
        std::sort(common.rbegin(), common.rend());
        for (std::size_t i = 0; i < common.size() && i < 8; ++i) std::printf("  %5d  %s\n", common[i].first, common[i].second.c_str());
        std::printf("steps that failed without a named line: %d (goal 0)\n", figures_.unnamed_failures);
        for (const auto& l : figures_.unnamed_lines) std::printf("  %s\n", l.c_str());
        std::printf("CPU seconds per virtual hour: %.3f (%.1f s in all)\n", cpu_seconds_ / hours_, cpu_seconds_);
        const bool met = figures_.outside_inputs == 0 && figures_.twice_or_wrong == 0 && figures_.rows_lost == 0 &&
                         figures_.unnamed_failures == 0 && faults > 0;
        std::printf("%s\n", met ? "goals met" : "GOALS MISSED");
        return met ? 0 : 1;
    }

    double hours_;
    std::uint32_t seed_;
    platform::VirtualClock clock_;
    std::unique_ptr<sim::DemoScenario> demo_;
    LiveSettings settings_;
    std::atomic<bool> stop_{false};
    std::unique_ptr<journal::Journal> journal_;
    std::vector<std::unique_ptr<flow::FlowContext>> contexts_;
    std::string database_;
    std::vector<std::vector<std::string>> seeded_rows_;
    std::set<std::string> recipients_;
    Figures figures_;
    std::map<std::string, int> failure_texts_;
    double cpu_seconds_ = 0;

public:
    // Every message-log line goes here too, stamped with the virtual time; null: nowhere.
    std::FILE* trace_ = nullptr;
    int moments_rows_ = 0;
    bool mass_started_ = false;
    int followed_posts_ = 0;
    std::map<sim::FaultKind, int> traced_faults_;
    int exported_contacts_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const double hours = option(argc, argv, "--hours") ? std::atof(option(argc, argv, "--hours")) : 24;
    const auto seed = static_cast<std::uint32_t>(option(argc, argv, "--seed") ? std::atol(option(argc, argv, "--seed")) : 1);
    const double every = option(argc, argv, "--fault-every") ? std::atof(option(argc, argv, "--fault-every")) : 600;
    // The run's files (settings, templates, the database, the journal, exports) in a folder of its own.
    char pattern[] = "/tmp/korvane-soak-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        std::perror("bench_soak: mkdtemp");
        return 2;
    }
    fs::current_path(dir);
    korvane::set_console_sink([](const std::string&) {});  // the flows' console lines are not the figures
    Soak soak(hours, seed, every);
    // --log=FILE keeps every message-log line of the run.
    std::FILE* trace = nullptr;
    if (const char* path = option(argc, argv, "--log")) trace = std::fopen(path, "w");
    soak.trace_ = trace;
    const int code = soak.run();
    if (trace) std::fclose(trace);
    std::error_code ec;
    fs::current_path("/");
    fs::remove_all(dir, ec);
    return code;
}
