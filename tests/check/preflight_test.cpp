// The checks made when 开始 is pressed: the files of the ticked features only, each problem
// as one line that names the feature, the file and what is wrong.

#include "utils/file_checks/preflight.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "utils/core/console.h"
#include "utils/formats/file_io.h"
#include "utils/settings/setting_keys.h"

namespace korvane::check {
namespace {

namespace fs = std::filesystem;

class PreflightTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() /
                   ("korvane-preflight-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    ConsoleCapture console;
    LiveSettings s;

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "images");
        formats::write_file_atomically((dir / "replies.csv").string(), "你好,回复|您好\n");
        s.set_text("reply_message_file", (dir / "replies.csv").string());
        s.set_text("auto_pass_friend", (dir / "rules.csv").string());
        s.set_text("circle_database", "  " + (dir / "moments.xlsx").string() + " ");
        s.set_text("image_save", (dir / "images").string());
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> lines(RunKind run) { return preflight_lines(files_of_run(s, run)); }
};

TEST_F(PreflightTest, OnlyTheTickedFeaturesFilesAreRead) {
    struct Case {
        std::vector<const char*> ticked;
        RunKind run;
        std::vector<std::string> features;  // of the lines, in order
    };
    const std::vector<Case> cases = {
        {{}, RunKind::Monitoring, {}},
        {{"auto_reply"}, RunKind::Monitoring, {}},  // the template is fine
        {{"auto_friend"}, RunKind::Monitoring, {"自动通过好友"}},
        {{"timed_post", "follow_friend"}, RunKind::Monitoring, {"定时发圈"}},  // one database, read once
        {{"collect_data", "wordpress"}, RunKind::Operations, {"采集朋友圈"}},
        {{"auto_friend", "timed_post"}, RunKind::Operations, {}},  // monitoring features do not run here
    };
    for (const Case& c : cases) {
        LiveSettings fresh;
        for (const char* key : {"reply_message_file", "auto_pass_friend", "circle_database", "image_save"})
            fresh.set_text(key, s.get_text(key));
        for (const char* key : c.ticked) fresh.set_bool(key, true);
        const auto got = preflight_lines(files_of_run(fresh, c.run));
        std::vector<std::string> features;
        for (const std::string& l : got) features.push_back(l.substr(l.find('[') + 1, l.find(']') - l.find('[') - 1));
        EXPECT_EQ(features, c.features) << ::testing::PrintToString(got);
    }
}

TEST_F(PreflightTest, EachProblemNamesTheFeatureTheFileAndWhatIsWrong) {
    s.set_bool("auto_reply", true);
    s.set_text("reply_message_file", (dir / "gone.csv").string());
    s.set_bool("timed_post", true);
    s.set_text("image_save", (dir / "replies.csv").string());  // a file, not a folder
    const std::string gone = (dir / "gone.csv").string();
    const std::string db = (dir / "moments.xlsx").string();
    const auto got = lines(RunKind::Monitoring);
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0], "⚠️ 启动前检查 [自动回复] 回复模板 " + gone + ": ⚠️ 找不到模板文件：" + gone);
    EXPECT_EQ(got[1].rfind("⚠️ 启动前检查 [定时发圈] 朋友圈数据文件 " + db + ": ", 0), 0u) << got[1];
    EXPECT_EQ(got[2], "⚠️ 启动前检查 [定时发圈] 朋友圈图片保存 " + (dir / "replies.csv").string() +
                          ": ⚠️ 图片文件夹不是文件夹：" + (dir / "replies.csv").string());

    s.set_text("reply_message_file", "   ");
    EXPECT_EQ(lines(RunKind::Monitoring)[0], "⚠️ 启动前检查 [自动回复] 回复模板 未设置路径");
}

// Monitoring's files are those its steps declare: a step that reads one more file has it
// checked, under the step's label, with no other change.
TEST_F(PreflightTest, AFileAStepDeclaresIsChecked) {
    monitoring::MonitorSteps steps = monitoring::standard_steps();
    steps.at(settings::keys::auto_like).files.push_back({"点赞名单", &settings::keys::auto_like_person, RunFile::Kind::Rules});
    s.set_text("auto_like_person", (dir / "likes.csv").string());
    s.set_bool("auto_like", true);
    const auto got = preflight_lines(files_of_run(s, RunKind::Monitoring, steps));
    const std::string likes = (dir / "likes.csv").string();
    ASSERT_EQ(got.size(), 1u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0].rfind("⚠️ 启动前检查 [自动点赞] 点赞名单 " + likes + ": ", 0), 0u) << got[0];
    EXPECT_TRUE(preflight_lines(files_of_run(s, RunKind::Monitoring)).empty()) << "the standard steps read no such file";
}

}  // namespace
}  // namespace korvane::check
