// What each flow costs per unit of work on the simulated client, on the virtual clock: the
// virtual seconds it takes, the client's own share of them (its reaction delays), the calls
// made on the desktop port, and the UI Automation requests the Windows adapter would make for
// them. Each flow runs at two sizes; the figures per unit are the difference between the two
// runs divided by the difference in units, so set-up costs fall out.
//
// Requests, by the Windows adapter's rules: a children listing, a live read (rectangle,
// value, liveness, comparison) and an action (focus, value set) are one request each; a
// search (first or all matches) is one request within a window, one per top-level window
// tried from the desktop root after the listing of the windows; the name, class, automation
// ID, type and process are cached: free.
// Synthetic input and window calls are desktop calls, not requests.
//
// Run: build with scripts/build.sh --bench, then build/bench/bench_flow_cost [quickest|spread|slowest]
// [trace] (how the simulated client reacts, quickest by default; trace writes each measured
// request to stderr). Not a test.

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/clock.h"
#include "platform/memory/memory_desktop.h"
#include "sim/client.h"
#include "sim/scenario.h"
#include "utils/contacts/contact_export.h"
#include "utils/core/console.h"
#include "utils/flow/flow_context.h"
#include "utils/formats/xlsx.h"
#include "utils/massmsg/chat_bridge.h"
#include "utils/massmsg/mass_messaging.h"
#include "utils/massmsg/task_executor.h"
#include "utils/moments/album_collect.h"
#include "utils/moments/moments_database.h"
#include "utils/moments/publish.h"
#include "utils/monitoring/fast_task.h"
#include "utils/monitoring/monitor_loop.h"
#include "utils/monitoring/monitor_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace korvane;
using platform::ElementNode;
using platform::NodePtr;

struct Counts {
    long calls = 0;
    long requests = 0;
};

// With "trace", each request made while a flow is measured is written to stderr with the
// element it went to, to tell which requests a flow still makes.
bool g_trace = false;
bool g_measuring = false;
void trace(const char* what, const ElementNode& node) {
    if (!g_trace || !g_measuring) return;
    std::string label;
    try {
        label = std::string(platform::control_type_name(node.control_type())) + " \"" + node.name() + "\"";
    } catch (const std::exception&) {
        label = "(gone)";
    }
    std::fprintf(stderr, "request: %s %s\n", what, label.c_str());
}

// The desktop port seen through a counter. Every node handed out is wrapped, so every read
// and action on it is counted.
class CountingDesktop;

class CountingNode final : public ElementNode {
public:
    CountingNode(CountingDesktop& desktop, NodePtr inner, bool root) : desktop_(desktop), inner_(std::move(inner)), root_(root) {}

    std::string name() const override { return free_read([&] { return inner_->name(); }); }
    std::string class_name() const override { return free_read([&] { return inner_->class_name(); }); }
    std::string automation_id() const override { return free_read([&] { return inner_->automation_id(); }); }
    platform::ControlType control_type() const override { return free_read([&] { return inner_->control_type(); }); }
    long process_id() const override { return free_read([&] { return inner_->process_id(); }); }
    platform::NativeHandle native_window_handle() const override {
        return free_read([&] { return inner_->native_window_handle(); });
    }
    platform::NativeHandle host_window() const override { return free_read([&] { return inner_->host_window(); }); }
    platform::Rect bounding_rectangle() const override {
        return request("rectangle", [&] { return inner_->bounding_rectangle(); });
    }
    platform::Rect on_screen_rectangle() const override {
        return request("rectangle", [&] { return inner_->on_screen_rectangle(); });
    }
    bool is_alive() const override { return request("alive", [&] { return inner_->is_alive(); }); }
    std::string value() const override { return request("value", [&] { return inner_->value(); }); }
    std::optional<double> vertical_scroll_percent() const override {
        return request("scroll", [&] { return inner_->vertical_scroll_percent(); });
    }
    void set_focus() override {
        request("focus", [&] { inner_->set_focus(); return 0; });
    }
    void set_value(const std::string& text) override {
        request("set value", [&] { inner_->set_value(text); return 0; });
    }
    bool same_as(const ElementNode& other) const override;
    NodePtr refreshed() const override;
    std::vector<NodePtr> children() const override;
    NodePtr find_first(const platform::ElementQuery& query, const platform::SearchDeadline& deadline) const override;
    std::vector<NodePtr> find_all(const platform::ElementQuery& query,
                                  const platform::SearchDeadline& deadline) const override;

    const NodePtr& inner() const { return inner_; }

private:
    template <class F>
    auto free_read(F f) const -> decltype(f());
    template <class F>
    auto request(const char* what, F f) const -> decltype(f());
    std::vector<NodePtr> search(const platform::ElementQuery& query, const platform::SearchDeadline& deadline,
                                bool first_only) const;

    CountingDesktop& desktop_;
    NodePtr inner_;
    bool root_;
};

class CountingDesktop final : public platform::Desktop {
public:
    explicit CountingDesktop(platform::Desktop& inner) : inner_(inner) {}
    Counts counts;

    NodePtr wrap(NodePtr node, bool root = false) {
        return node ? std::make_shared<CountingNode>(*this, std::move(node), root) : nullptr;
    }

    NodePtr root() override {
        ++counts.calls;
        return wrap(inner_.root(), true);
    }
    platform::Clock& clock() override { return inner_.clock(); }
    std::unique_ptr<platform::ThreadScope> enter_thread() override { return inner_.enter_thread(); }
    bool move_pointer(platform::Point p) override { return call([&] { return inner_.move_pointer(p); }); }
    platform::Point pointer_position() override { return call([&] { return inner_.pointer_position(); }); }
    void click(platform::MouseButton b) override { call([&] { inner_.click(b); }); }
    void wheel(int delta) override { call([&] { inner_.wheel(delta); }); }
    void press_key(platform::Key key, unsigned modifiers) override { call([&] { inner_.press_key(key, modifiers); }); }
    void type_text(const std::string& text) override { call([&] { inner_.type_text(text); }); }
    platform::Size screen_size() override { return call([&] { return inner_.screen_size(); }); }
    bool on_monitor(platform::Point p) override { return call([&] { return inner_.on_monitor(p); }); }
    platform::TopWindow window_at(platform::Point p) override { return call([&] { return inner_.window_at(p); }); }
    platform::TopWindow top_window_of(platform::NativeHandle w) override {
        return call([&] { return inner_.top_window_of(w); });
    }
    platform::NativeHandle front_window_of(long pid) override { return call([&] { return inner_.front_window_of(pid); }); }
    bool move_window(platform::NativeHandle w, long x, long y, long width, long height) override {
        return call([&] { return inner_.move_window(w, x, y, width, height); });
    }
    bool set_topmost(platform::NativeHandle w, bool topmost) override {
        return call([&] { return inner_.set_topmost(w, topmost); });
    }
    bool set_foreground(platform::NativeHandle w) override { return call([&] { return inner_.set_foreground(w); }); }
    platform::NativeHandle foreground_window() override { return call([&] { return inner_.foreground_window(); }); }
    bool post_input_language_request(platform::NativeHandle w, unsigned id) override {
        return call([&] { return inner_.post_input_language_request(w, id); });
    }
    unsigned window_dpi(platform::NativeHandle w) override { return call([&] { return inner_.window_dpi(w); }); }
    std::optional<std::uint64_t> set_clipboard_text(const std::string& text) override {
        return call([&] { return inner_.set_clipboard_text(text); });
    }
    std::uint64_t clipboard_sequence() override { return call([&] { return inner_.clipboard_sequence(); }); }
    long clipboard_owner() override { return call([&] { return inner_.clipboard_owner(); }); }
    std::optional<std::string> clipboard_text() override { return call([&] { return inner_.clipboard_text(); }); }
    std::vector<platform::ProcessInfo> list_processes(const std::string& image) override {
        return call([&] { return inner_.list_processes(image); });
    }
    int kill_processes(const std::string& image) override { return call([&] { return inner_.kill_processes(image); }); }
    bool kill_process(long pid) override { return call([&] { return inner_.kill_process(pid); }); }
    platform::Integrity process_integrity(long pid) override { return call([&] { return inner_.process_integrity(pid); }); }
    platform::Integrity own_integrity() override { return call([&] { return inner_.own_integrity(); }); }
    bool start_program(const std::string& path, const std::vector<std::string>& args) override {
        return call([&] { return inner_.start_program(path, args); });
    }
    bool open_path(const std::string& path) override { return call([&] { return inner_.open_path(path); }); }
    bool session_locked() override { return call([&] { return inner_.session_locked(); }); }
    bool capture_screen(const platform::Rect& area, const std::string& png) override {
        return call([&] { return inner_.capture_screen(area, png); });
    }

private:
    template <class F>
    auto call(F f) -> decltype(f()) {
        ++counts.calls;
        return f();
    }
    platform::Desktop& inner_;
};

template <class F>
auto CountingNode::free_read(F f) const -> decltype(f()) {
    ++desktop_.counts.calls;
    return f();
}

template <class F>
auto CountingNode::request(const char* what, F f) const -> decltype(f()) {
    ++desktop_.counts.calls;
    ++desktop_.counts.requests;
    trace(what, *inner_);
    return f();
}

bool CountingNode::same_as(const ElementNode& other) const {
    const auto* counted = dynamic_cast<const CountingNode*>(&other);
    const ElementNode& target = counted ? *counted->inner_ : other;
    if (&target == inner_.get()) return free_read([] { return true; });
    return request("compare", [&] { return inner_->same_as(target); });
}

NodePtr CountingNode::refreshed() const {
    return desktop_.wrap(request("refresh", [&] { return inner_->refreshed(); }), root_);
}

std::vector<NodePtr> CountingNode::children() const {
    std::vector<NodePtr> kids = request("children", [&] { return inner_->children(); });
    for (auto& k : kids) k = desktop_.wrap(k);
    return kids;
}

NodePtr CountingNode::find_first(const platform::ElementQuery& query, const platform::SearchDeadline& deadline) const {
    std::vector<NodePtr> found = search(query, deadline, true);
    return found.empty() ? nullptr : found.front();
}

std::vector<NodePtr> CountingNode::find_all(const platform::ElementQuery& query,
                                            const platform::SearchDeadline& deadline) const {
    return search(query, deadline, false);
}

std::vector<NodePtr> CountingNode::search(const platform::ElementQuery& query, const platform::SearchDeadline& deadline,
                                          bool first_only) const {
    ++desktop_.counts.calls;
    std::vector<NodePtr> out;
    if (query.finds_nothing()) return out;
    auto keep = [&](std::vector<NodePtr> got) {
        for (NodePtr& n : got) out.push_back(desktop_.wrap(std::move(n)));
    };
    auto below = [&](const ElementNode& from) {
        if (first_only) {
            if (NodePtr n = from.find_first(query, deadline)) keep({n});
        } else {
            keep(from.find_all(query, deadline));
        }
    };
    if (!root_ || query.children_only()) {
        ++desktop_.counts.requests;
        trace(first_only ? "find first" : "find all", *inner_);
        below(*inner_);
        return out;
    }
    // From the root: the listing of the windows, then one search per window (the window
    // itself included) until one answers.
    ++desktop_.counts.requests;
    trace("windows of the root", *inner_);
    for (const NodePtr& window : inner_->children()) {
        ++desktop_.counts.requests;
        trace(first_only ? "find first in" : "find all in", *window);
        if (query.matches(*window)) {
            keep({window});
            if (first_only) return out;
        }
        below(*window);
        if (first_only && !out.empty()) return out;
    }
    return out;
}

// One run of a flow at one size.
struct Figures {
    double units = 0;
    double seconds = 0;
    double reaction = 0;
    double calls = 0;
    double requests = 0;
};

// A fresh desktop, clock and settings for each run; `build` sets up the clients and returns
// the work, which is measured.
struct Bed {
    platform::VirtualClock clock;
    platform::memory::MemoryDesktop memory{clock};
    CountingDesktop desktop{memory};
    LiveSettings settings;
    std::atomic<bool> stop{false};
    flow::FlowContext ctx{desktop, settings, stop, [](const std::string&) {}, {}, [](const std::string&) {}};
    std::vector<std::unique_ptr<sim::SimClient>> clients;
    fs::path dir;

    explicit Bed(const std::string& name) {
        // A folder of this process's own: two runs at once must not share their files.
        dir = fs::temp_directory_path() / ("korvane_flow_cost_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    ~Bed() {
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(dir);
    }
    sim::SimClient& client() {
        clients.push_back(std::make_unique<sim::SimClient>(
            memory, sim::scenario::account("客服" + std::to_string(clients.size() + 1), "wxid_bench"), 0, 0));
        return *clients.back();
    }
    platform::UiElement window(sim::SimClient& c) { return platform::UiElement(desktop, desktop.wrap(c.main_window())); }
    double reaction() const {
        double sum = 0;
        for (const auto& c : clients) sum += c->reaction_seconds();
        return sum;
    }
    // Measures fn, which returns the units of work it did.
    Figures measure(const std::function<double()>& fn) {
        const double reaction_before = reaction();
        desktop.counts = {};
        const double start = clock.steady_seconds();
        Figures f;
        g_measuring = true;
        f.units = fn();
        g_measuring = false;
        f.seconds = clock.steady_seconds() - start;
        f.reaction = reaction() - reaction_before;
        f.calls = static_cast<double>(desktop.counts.calls);
        f.requests = static_cast<double>(desktop.counts.requests);
        return f;
    }
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    void monitoring_pass(monitoring::Pass pass) {
        monitoring::MonitorLoop loop(ctx, monitoring::standard_steps(monitoring::seeded_uniform_int(7)));
        loop.run_pass(pass, 1);
    }
};

void monitoring_settings(LiveSettings& s) {
    for (const char* key : {"auto_reply", "auto_friend", "auto_like", "timed_post", "follow_friend", "sync_group",
                            "strict_matching", "allow_to_see", "not_allow_to_see"})
        s.set_bool(key, false);
    s.set_int("sync_pause_count", 3);
    s.set_int("sync_pause_min", 1);
    s.set_int("sync_pause_max", 3);
    s.set_int("auto_like_pages", 1);
}

// Auto-reply on, with a template that answers 你好.
void auto_reply_settings(Bed& bed) {
    monitoring_settings(bed.settings);
    bed.settings.set_bool("auto_reply", true);
    bed.write(bed.dir / "reply.csv", "你好,回复|您好\n");
    bed.settings.set_text("reply_message_file", (bed.dir / "reply.csv").string());
}

Figures auto_reply(int chats) {
    Bed bed("reply");
    auto_reply_settings(bed);
    sim::SimClient& c = bed.client();
    for (int i = 0; i < chats; ++i) c.add_chat(sim::scenario::person("顾客" + std::to_string(i), {"你好"}));
    return bed.measure([&] {
        bed.monitoring_pass(monitoring::Pass::Fast);
        double answered = 0;
        for (const auto& chat : c.chats()) answered += chat.sent().empty() ? 0 : 1;
        return answered;
    });
}

Figures idle_fast_pass(int passes) {
    Bed bed("idle");
    auto_reply_settings(bed);
    sim::SimClient& c = bed.client();
    for (int i = 0; i < 8; ++i) c.add_chat(sim::scenario::person("顾客" + std::to_string(i)));
    return bed.measure([&] {
        for (int p = 0; p < passes; ++p) bed.monitoring_pass(monitoring::Pass::Fast);
        return static_cast<double>(passes);
    });
}

Figures friend_requests(int requests) {
    Bed bed("friends");
    monitoring_settings(bed.settings);
    bed.settings.set_bool("auto_friend", true);
    bed.write(bed.dir / "rules.csv", "代理,A,B,VIP|重点,老客户介绍,\n");
    bed.settings.set_text("auto_pass_friend", (bed.dir / "rules.csv").string());
    sim::SimClient& c = bed.client();
    c.account().tags = {"VIP"};
    for (int i = 0; i < requests; ++i)
        c.add_friend_request(sim::scenario::friend_request("申请人" + std::to_string(i), "你好，想做代理"));
    return bed.measure([&] {
        for (int i = 0; i < requests; ++i) bed.monitoring_pass(monitoring::Pass::Slow);
        return static_cast<double>(c.account().record.filed.size());
    });
}

Figures moments_like(int pages) {
    Bed bed("like");
    monitoring_settings(bed.settings);
    bed.settings.set_bool("auto_like", true);
    bed.settings.set_int("auto_like_pages", pages);
    sim::SimClient& c = bed.client();
    for (int i = 0; i < 8 * pages + 10; ++i)
        c.add_post(sim::scenario::post("好友" + std::to_string(i), "动态" + std::to_string(i)));
    return bed.measure([&] {
        bed.monitoring_pass(monitoring::Pass::Slow);
        return static_cast<double>(c.account().record.likes.size());
    });
}

std::string database_with(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& posts) {
    std::vector<std::vector<std::string>> rows{{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}};
    for (const auto& [text, pictures] : posts)
        rows.push_back({"2024年03月01日 09:00", "小王", text, pictures, "未发布", "未跟圈", moments::post_key(text)});
    const std::string path = (dir / "朋友圈数据库文件.xlsx").string();
    formats::write_xlsx(path, formats::single_sheet_workbook("Sheet1", rows));
    return path;
}

// Each post visible to one tag, or to everyone.
Figures publish_posts(int posts, bool to_one_tag) {
    Bed bed("publish");
    monitoring_settings(bed.settings);
    bed.settings.set_bool("allow_to_see", to_one_tag);
    bed.settings.set_text("tag_privilege", to_one_tag ? "客户" : "");
    fs::create_directories(bed.dir / "dl");
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < posts; ++i) {
        const std::string picture = (bed.dir / "dl" / ("图" + std::to_string(i) + ".png")).string();
        bed.write(picture, "\x89PNG");
        rows.push_back({"动态" + std::to_string(i), picture});
    }
    bed.settings.set_text("circle_database", database_with(bed.dir, rows));
    sim::SimClient& c = bed.client();
    c.account().tags = {"客户"};
    return bed.measure([&] {
        moments::CirclePublisher publisher(bed.ctx, [](int low, int) { return low; });
        for (const auto& [text, pictures] : rows) publisher.publish_circle(text, pictures, moments::post_key(text));
        return static_cast<double>(c.account().record.published.size());
    });
}

Figures moments_publish(int posts) { return publish_posts(posts, false); }
Figures moments_publish_to_a_tag(int posts) { return publish_posts(posts, true); }

Figures album_collect(int pages) {
    Bed bed("album");
    monitoring_settings(bed.settings);
    bed.settings.set_text("circle_database", database_with(bed.dir, {}));
    bed.settings.set_text("image_save", (bed.dir / "采集图片").string());
    bed.settings.set_text("text_replace_edit", "");
    bed.settings.set_bool("collect_selected_and_forward", false);
    sim::SimClient& c = bed.client();
    std::vector<sim::MomentsPost> posts;
    for (int i = 0; i < 5 * pages + 5; ++i) {
        const std::string n = std::to_string(i);
        posts.push_back(sim::scenario::post("", "第" + n + "条动态", {"p" + n + "a.png", "p" + n + "b.png"},
                                            "2023年12月" + std::to_string(i % 28 + 1) + "日 08:30"));
    }
    c.add_chat(sim::scenario::person("小王"));
    c.add_album(sim::scenario::album("小王", posts));
    return bed.measure([&] {
        moments::collect_friend_circle(bed.ctx, "小王", pages);
        return static_cast<double>(c.account().record.saved_pictures.size()) / 2.0;
    });
}

Figures contact_export(int contacts) {
    Bed bed("export");
    monitoring_settings(bed.settings);
    bed.settings.set_int("collect_contacts_period", 30);
    sim::SimClient& c = bed.client();
    for (int i = 0; i < contacts; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "联系人%03d", i);
        sim::SimContact k = sim::scenario::contact(name, "wxid_" + std::to_string(i), "上海");
        k.remark = "客户";
        k.tags = {"VIP"};
        k.source = "通过搜索微信号添加";
        c.add_contact(k);
    }
    return bed.measure([&] {
        contacts::export_contact_list(bed.ctx, bed.window(c));
        return static_cast<double>(contacts);
    });
}

Figures mass_message(int recipients) {
    Bed bed("mass");
    monitoring_settings(bed.settings);
    sim::SimClient& c = bed.client();
    std::vector<massmsg::ContactRecord> contacts;
    for (int i = 0; i < recipients; ++i) {
        char name[32];  // no name is a part of another, so each search finds one chat
        std::snprintf(name, sizeof name, "收件人%03d", i);
        c.add_chat(sim::scenario::person(name));
        contacts.push_back({name, "", "wxid_" + std::to_string(i), "", "", "", "", ""});
    }
    const std::string file = (bed.dir / "tasks.json").string();
    massmsg::save_mass_message_tasks(file, {massmsg::make_task(1, contacts, {{"文本", "早上好"}}, "", 10, 60)});
    return bed.measure([&] {
        massmsg::TaskExecutor executor(bed.ctx, massmsg::chat_bridge(bed.ctx), {}, file);
        executor.run({1});
        double sent = 0;
        for (const auto& chat : c.chats()) sent += chat.sent().empty() ? 0 : 1;
        return sent;
    });
}

// A flow, its two sizes, the pacing waits it makes per unit on purpose (to look human and
// protect the account), and the most UI Automation requests per unit it should need (none:
// no goal set).
struct Flow {
    const char* name;
    std::function<Figures(int)> run;
    int small, large;
    double pacing;
    std::optional<double> request_goal;
};

// The goal for virtual seconds per unit: the client's own reaction and the pacing, a quarter
// more, and 0.2 s of polling.
double seconds_goal(double reaction, double pacing) { return 1.25 * (reaction + pacing) + 0.2; }

}  // namespace

int main(int argc, char** argv) {
    sim::ReactionPace pace;
    g_trace = argc > 2 && std::string(argv[2]) == "trace";
    if (argc > 1) {
        const auto kind = sim::reaction_kind_from_name(argv[1]);
        if (!kind) {
            std::fprintf(stderr, "usage: bench_flow_cost [quickest|spread|slowest] [trace]\n");
            return 2;
        }
        pace.kind = *kind;
    }
    sim::set_default_reaction_pace(pace);
    // The flows' console lines would bury the table.
    set_console_sink([](const std::string&) {});
    const fs::path previous = fs::current_path();
    const Flow flows[] = {
        {"auto-reply, one text chat", auto_reply, 2, 6, 0, 8},
        {"friend request: accept, remark, 2 tags, description", friend_requests, 1, 3, 0, 40},
        // 3 s before each Moments cell.
        {"Moments like", moments_like, 1, 2, 3.0, std::nullopt},
        {"Moments publish, 1 picture", moments_publish, 1, 3, 0, std::nullopt},
        {"Moments publish, 1 picture, visible to one tag", moments_publish_to_a_tag, 1, 3, 0, std::nullopt},
        {"album post with 2 pictures collected", album_collect, 2, 4, 0, std::nullopt},
        // A rest of 30 s after the first screen that fills a batch of 30 contacts: at these
        // sizes, two rests apart over 60 contacts, the rests measured per unit are that pacing.
        {"contact exported", contact_export, 40, 100, 1.0, 20},
        // A rest of 60 s after every 10 recipients.
        {"mass message to one contact", mass_message, 10, 20, 6.0, std::nullopt},
        {"idle fast pass (nothing unread)", idle_fast_pass, 1, 3, 0, 6},
    };
    std::printf("| flow | units (small, large) | virtual s / unit | client's reaction s / unit | pacing s / unit | goal s / unit | desktop calls / unit | UI Automation requests / unit | goal requests / unit |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    // The small run whole, with what it costs beyond its units (opening a window, a refresh
    // at the end).
    std::vector<std::string> whole_runs;
    for (const Flow& flow : flows) {
        if (g_trace) std::fprintf(stderr, "run: %s, %d\n", flow.name, flow.small);
        const Figures a = flow.run(flow.small);
        if (g_trace) std::fprintf(stderr, "run: %s, %d\n", flow.name, flow.large);
        const Figures b = flow.run(flow.large);
        const double du = b.units - a.units;
        if (du <= 0) {
            std::printf("| %s | %.0f, %.0f | no work done | | | | | | |\n", flow.name, a.units, b.units);
            continue;
        }
        const double seconds = (b.seconds - a.seconds) / du, reaction = (b.reaction - a.reaction) / du;
        char run_line[256];
        std::snprintf(run_line, sizeof run_line, "| %s | %.0f | %.1f | %.1f |\n", flow.name, a.units, a.seconds,
                      a.reaction);
        whole_runs.push_back(run_line);
        const double requests = (b.requests - a.requests) / du;
        const double goal = seconds_goal(reaction, flow.pacing);
        char request_goal[32] = "";
        if (flow.request_goal)
            std::snprintf(request_goal, sizeof request_goal, "%.0f%s", *flow.request_goal,
                          requests <= *flow.request_goal ? "" : " (not met)");
        std::printf("| %s | %.0f, %.0f | %.1f | %.1f | %.1f | %.1f%s | %.0f | %.0f | %s |\n", flow.name, a.units, b.units,
                    seconds, reaction, flow.pacing, goal, seconds <= goal ? "" : " (not met)",
                    (b.calls - a.calls) / du, requests, request_goal);
    }
    std::printf("\n| flow (the small run) | units | virtual s | client's reaction s |\n|---|---|---|---|\n");
    for (const std::string& line : whole_runs) std::printf("%s", line.c_str());
    fs::current_path(previous);
    return 0;
}
