#pragma once
// Simulated clients with Moments timelines, a Moments database workbook with picture files,
// and slow passes of the monitoring loop.

#include <algorithm>

#include "chat_scenario.h"
#include "sim/moments/moments_window.h"
#include "utils/formats/xlsx.h"
#include "utils/moments/moments_database.h"

namespace korvane::testing {

using sim::MomentsPost;
using sim::scenario::post;
using Rows = std::vector<std::vector<std::string>>;

class MomentsScenarioTest : public ChatScenarioTest {
protected:
    std::string database;

    void SetUp() override {
        ChatScenarioTest::SetUp();
        for (const char* key : {"auto_reply", "auto_friend", "auto_like", "timed_post", "follow_friend",
                                "allow_to_see", "not_allow_to_see"})
            settings.set_bool(key, false);
        settings.set_int("auto_like_pages", 1);
        database = (dir / "朋友圈数据库文件.xlsx").string();
        settings.set_text("circle_database", database);
        write_database({});
    }

    void at(int hour, int minute) { clock.set_local_time(platform::LocalTime{2024, 3, 5, hour, minute, 0, 0, 2}); }

    // One slow pass of the monitoring loop over the main windows open now.
    void slow_pass() {
        monitoring::MonitorLoop loop(flow_context, monitoring::standard_steps(monitoring::seeded_uniform_int(seed)));
        loop.run_pass(monitoring::Pass::Slow, 1);
    }

    // A picture file in a folder of its own (never the one the file dialog starts in).
    std::string picture(const std::string& name) {
        const auto folder = dir / "dl";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << "\x89PNG";
        return (folder / name).string();
    }

    // Rows under the header: A to G.
    void write_database(const Rows& data) {
        Rows rows{{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"}};
        rows.insert(rows.end(), data.begin(), data.end());
        formats::write_xlsx(database, formats::single_sheet_workbook("Sheet1", rows));
    }
    static std::vector<std::string> row(const std::string& text, const std::string& pictures,
                                        const std::string& posted = "未跟圈") {
        return {"2024年03月01日 09:00", "小王", text, pictures, "未发布", posted, moments::post_key(text)};
    }
    Rows database_rows() { return moments::MomentsDatabase(database, clock).read_rows(database); }

    static std::string without_zero_width(std::string text) {
        const std::string mark = "\u200b";
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) text.erase(at, mark.size());
        return text;
    }
    std::size_t count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
    // The lines that start with prefix, in order.
    std::vector<std::string> lines_starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : log)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    int key_presses(platform::Key key) const {
        int n = 0;
        for (const auto& e : desktop.inputs())
            if (e.kind == platform::memory::InputEvent::Kind::Key && e.key == key) ++n;
        return n;
    }
};

}  // namespace korvane::testing
