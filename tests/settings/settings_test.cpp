// The settings table as the program uses it without a window: the flows' reads of
// LiveSettings, and the configuration file saved from and loaded into a plain form.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "fake_credential_store.h"
#include "map_settings_form.h"
#include "utils/formats/file_io.h"
#include "utils/settings/config_file.h"
#include "utils/settings/setting_keys.h"
#include "utils/settings/settings_reads.h"
#include "utils/settings/settings_table.h"

namespace korvane::testing {
namespace {

TEST(SettingsReads, UnwrittenKeysGiveTheFormDefaultAndMistakesAreCaught) {
    LiveSettings live;
    // What a flow sees before the form wrote anything: the first-run values of the form.
    EXPECT_EQ(settings::read_number(live, "sync_pause_count"), 9);
    EXPECT_EQ(settings::read_number(live, "page_size"), 50);
    EXPECT_FALSE(settings::read_flag(live, "auto_reply"));
    EXPECT_EQ(settings::read_text(live, "reply_message_file"), "");
    EXPECT_EQ(settings::read_optional_number(live, settings::kSelectedPidKey), std::nullopt);
    EXPECT_EQ(settings::read_text(live, settings::kSelectedAccountKey), "unknown");

    live.set_int("sync_pause_count", 4);
    live.set_bool("auto_reply", true);
    live.set_int(settings::kSelectedPidKey, 1234);
    EXPECT_EQ(settings::read_number(live, "sync_pause_count"), 4);
    EXPECT_TRUE(settings::read_flag(live, "auto_reply"));
    EXPECT_EQ(settings::read_optional_number(live, settings::kSelectedPidKey), 1234);

    // A misspelt key or a read of the wrong kind fails loudly instead of reading a default.
    EXPECT_THROW(settings::read_flag(live, "auto_replay"), std::logic_error);
    EXPECT_THROW(settings::read_text(live, "timer_task_fast"), std::logic_error);
    EXPECT_THROW(settings::read_number(live, "auto_reply"), std::logic_error);
    EXPECT_THROW(settings::read_number(LiveSettings{}, settings::kSelectedPidKey), std::logic_error) << "unset, no default";
}

// The handles read what the table says: the form default for a key the form has not
// written, the form's value once written; a key the table lacks is refused when a handle is
// made at run time (declared as a constant it does not compile).
TEST(SettingHandles, ReadTheTablesFormDefaults) {
    const LiveSettings empty;
    for (const settings::Setting& s : settings::table()) {
        SCOPED_TRACE(s.key);
        switch (s.kind) {
            case settings::Kind::Flag: EXPECT_EQ(SettingValue{settings::Flag(s.key).read(empty)}, s.form_default); break;
            case settings::Kind::Text: EXPECT_EQ(SettingValue{settings::Text(s.key).read(empty)}, s.form_default); break;
            case settings::Kind::Number: {
                const auto n = settings::Number(s.key).read_optional(empty);
                EXPECT_EQ(n ? SettingValue{*n} : SettingValue{}, s.form_default);
                break;
            }
        }
    }
    EXPECT_EQ(settings::keys::collect_contacts_period.read(empty), 2);
    EXPECT_EQ(settings::keys::selected_wechat_account.read(empty), "unknown");
    EXPECT_THROW(settings::keys::selected_wechat_pid.read(empty), std::logic_error) << "unset, no default";
    EXPECT_THROW(settings::Flag("auto_replay"), std::logic_error);
    EXPECT_THROW(settings::Number("auto_reply"), std::logic_error);

    LiveSettings live;
    live.set_text("circle_database", "  db.xlsx ");
    live.set_int("auto_like_pages", 7);
    live.set_text("timer_task_slow", "abc");
    EXPECT_EQ(settings::keys::circle_database.read_trimmed(live), "db.xlsx");
    EXPECT_EQ(settings::keys::auto_like_pages.read(live), 7);
    // The intervals take no default: a field without a whole number stops the loop instead.
    EXPECT_EQ(settings::keys::timer_task_slow.entered(live), std::nullopt);
    EXPECT_EQ(settings::keys::timer_task_fast.entered(live), std::nullopt);
    EXPECT_EQ(settings::keys::timer_task_slow.read(live), 1);
}

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("korvane_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path() const { return (dir_ / "config.ini").string(); }
    settings::ConfigFile file(MapSettingsForm& form) {
        return settings::ConfigFile(path(), form, passwords_, [this](const std::string& l) { log_.push_back(l); });
    }

    std::filesystem::path dir_;
    FakeCredentialStore store_;
    std::vector<std::string> log_;
    settings::PasswordKeeper passwords_{store_, [this](const std::string& l) { log_.push_back(l); }};
};

TEST_F(ConfigFileTest, EveryFieldSurvivesSaveAndLoadAndThePasswordOnlyTheStore) {
    // A value unlike the first-run one for every field of the form.
    MapSettingsForm saved;
    for (const settings::Setting& s : settings::table()) {
        if (s.field.empty()) continue;
        switch (s.kind) {
            case settings::Kind::Flag: saved.values[s.key] = true; break;
            case settings::Kind::Number: saved.values[s.key] = SettingValue{s.max} == s.form_default ? s.min : s.max; break;
            case settings::Kind::Text: saved.values[s.key] = "值 " + s.key; break;
        }
    }
    ASSERT_TRUE(file(saved).save());
    const std::string text = formats::read_file(path());
    EXPECT_EQ(text.find(settings::kPasswordKey), std::string::npos);
    EXPECT_EQ(store_.secrets[settings::kPasswordKey], "值 wordpress_password");

    MapSettingsForm loaded;
    ASSERT_TRUE(file(loaded).load());
    EXPECT_EQ(loaded.values, saved.values);
    EXPECT_EQ(log_.back(), "配置文件已加载并更新UI。");
}

TEST_F(ConfigFileTest, MissingKeysTakeTheirFallbackAndStoredNumbersAreClamped) {
    formats::write_file_atomically(path(),
                                   "[General]\ntimer_task_fast = 0\ntimer_task_slow = 99999\n[Automation]\n"
                                   "sync_pause_min = 5\n[Operations]\n[GroupMessage]\n");
    MapSettingsForm form;
    ASSERT_TRUE(file(form).load());
    EXPECT_EQ(form.values["timer_task_fast"], SettingValue{std::int64_t{1}});
    EXPECT_EQ(form.values["timer_task_slow"], SettingValue{std::int64_t{36000}});
    EXPECT_EQ(form.values["sync_pause_min"], SettingValue{std::int64_t{3}});
    EXPECT_EQ(form.values["image_save"], SettingValue{std::string("dl")});
    EXPECT_EQ(form.values["collect_contacts_period"], SettingValue{std::int64_t{30}});
    EXPECT_EQ(form.values["post_mounts"], SettingValue{std::int64_t{1}});
    EXPECT_EQ(form.values["auto_reply"], SettingValue{false});
    EXPECT_FALSE(form.values.count(settings::kSelectedPidKey)) << "the selection is never loaded";
}

}  // namespace
}  // namespace korvane::testing
