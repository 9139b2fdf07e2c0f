#include "utils/core/live_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace korvane {
namespace {

// The GUI thread writes while workers read: every read sees one whole value that was written
// (never a torn string, never a missing key once written), and the last write wins. Run under
// ThreadSanitizer by the CI's tsan stage.
TEST(LiveSettings, ReadersSeeWholeValuesWhileTheFormWrites) {
    LiveSettings settings;
    settings.set_text("reply_message_file", "config/a.csv");
    settings.set_int("timer_task_fast", 1);
    settings.set_bool("auto_reply", false);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    const std::string long_path(200, 'x');

    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!done.load()) {
                const std::string path = settings.get_text("reply_message_file");
                if (path != "config/a.csv" && path != long_path) ++bad;
                const auto fast = settings.get_int("timer_task_fast", -1);
                if (fast < 1 || fast > 600) ++bad;
                settings.get_bool("auto_reply");
                if (!settings.has("reply_message_file")) ++bad;
            }
        });
    }
    for (int i = 0; i < 20000; ++i) {
        settings.set_text("reply_message_file", i % 2 ? long_path : "config/a.csv");
        settings.set_int("timer_task_fast", 1 + i % 600);
        settings.set_bool("auto_reply", i % 3 == 0);
        settings.set_text("wordpress_password", "secret");
        settings.clear("wordpress_password");
    }
    settings.set_int("timer_task_fast", 7);
    done = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_EQ(settings.get_int("timer_task_fast"), 7);
    EXPECT_FALSE(settings.has("wordpress_password"));
}

}  // namespace
}  // namespace korvane
