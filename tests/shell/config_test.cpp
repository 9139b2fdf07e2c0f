// Loading and saving config/config.ini through the form: the messages, the round trip,
// the fields' ranges and first-run values, the reading rules that matter, clamping, percent
// signs and the password's way to the credential store.

#include <functional>

#include "controller/keychain_credential_store.h"
#include "shell_fixture.h"
#include "utils/settings/settings_table.h"
#include "view/general_tab.h"
#include "view/monitoring_tab.h"
#include "view/operations_tab.h"

namespace korvane::testing {
namespace {

bool has_latin_letter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

using settings::kPasswordKey;

class ConfigTest : public ShellTest {
public:
    std::string config() const { return path("config/config.ini"); }
    LiveSettings& live() { return controller->settings(); }
    int count_lines_starting(const std::string& text, const std::string& prefix) const {
        int n = 0;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(ConfigTest, FirstSaveWritesFourSectionsOf46KeysAndTheBox) {
    start_app();
    view->general_tab->save_general_config_button->click();
    EXPECT_TRUE(has_line("配置文件 " + config() + " 不存在，正在创建新文件..."));
    EXPECT_EQ(boxes, QStringList{"提示|配置文件已保存！"});
    const std::string text = read_file(config());
    EXPECT_EQ(text.rfind("[General]\nweixin_directory = \ntimer_task_fast = 1\n", 0), 0u) << text;
    EXPECT_EQ(count_lines_starting(text, "["), 4);
    int keys = 0;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) keys += l.find(" = ") != std::string::npos ? 1 : 0;
    EXPECT_EQ(keys, 46);
    EXPECT_EQ(text.find(kPasswordKey), std::string::npos);
    EXPECT_NE(text.find("[GroupMessage]\ncontacts_file_path = \ngroup_message_content = \nname_filter = \npage_size = 50\n\n"),
              std::string::npos);
}

// The forms hold the fields' places and names; ranges and first-run values come from the table.
TEST_F(ConfigTest, EveryFieldIsNamedOnceAndStartsWithTheTablesRangeAndValue) {
    start_app();
    for (const settings::Setting& s : settings::table()) {
        if (s.field.empty()) continue;
        SCOPED_TRACE(s.field);
        const QList<QWidget*> named = view->findChildren<QWidget*>(QString::fromStdString(s.field));
        ASSERT_EQ(named.size(), 1);
        if (auto* spin = qobject_cast<QSpinBox*>(named[0])) {
            EXPECT_EQ(spin->minimum(), s.min);
            EXPECT_EQ(spin->maximum(), s.max);
            EXPECT_EQ(spin->value(), std::get<std::int64_t>(s.form_default));
        } else if (auto* box = qobject_cast<QCheckBox*>(named[0])) {
            EXPECT_EQ(box->isChecked(), std::get<bool>(s.form_default));
        } else {
            EXPECT_EQ(qobject_cast<QLineEdit*>(named[0])->text().toStdString(), std::get<std::string>(s.form_default));
        }
    }
}

TEST_F(ConfigTest, SaveThenLoadThenSaveGivesTheSameBytes) {
    start_app();
    view->general_tab->weixin_directory_edit->setText(R"(C:\Program Files\Tencent\Weixin\Weixin.exe)");
    view->general_tab->image_save_edit->setText("dl/头像");
    view->monitoring_tab->timer_task_fast_edit->setValue(7);
    view->monitoring_tab->auto_reply_checkbox->setChecked(true);
    view->monitoring_tab->sync_group_checkbox->setChecked(true);
    view->monitoring_tab->sync_group_list_edit->setText("群A|群B");
    view->monitoring_tab->sync_pause_min_spinbox->setValue(2);
    view->operations_tab->collect_contacts_checkbox->setChecked(true);
    view->operations_tab->export_contact_list_checkbox->setChecked(true);
    view->operations_tab->post_mounts_edit->setValue(0);
    view->operations_tab->password_edit->setText("pw-1");
    view->general_tab->save_general_config_button->click();
    const std::string first = read_file(config());
    EXPECT_EQ(credentials.secrets[kPasswordKey], "pw-1");
    // Check boxes are written True / False, as the file has always held them.
    EXPECT_NE(first.find("\nauto_reply = True\n"), std::string::npos) << first;
    EXPECT_NE(first.find("\nauto_friend = False\n"), std::string::npos) << first;

    stop_app();
    start_app();
    EXPECT_TRUE(has_line("配置文件已加载并更新UI。"));
    EXPECT_EQ(view->general_tab->image_save_edit->text(), QStringLiteral("dl/头像"));
    EXPECT_TRUE(view->monitoring_tab->sync_group_checkbox->isChecked());
    EXPECT_TRUE(view->monitoring_tab->sync_group_checkbox->isEnabled());
    EXPECT_EQ(view->operations_tab->password_edit->text(), QStringLiteral("pw-1"));
    EXPECT_EQ(live().get_int("timer_task_fast"), 7);
    EXPECT_EQ(live().get_text(kPasswordKey), "pw-1");
    view->monitoring_tab->save_automation_button->click();
    EXPECT_EQ(read_file(config()), first);

    // Clearing the password removes the stored entry rather than storing an empty secret.
    view->operations_tab->password_edit->clear();
    view->general_tab->save_general_config_button->click();
    EXPECT_EQ(credentials.secrets.count(kPasswordKey), 0u);
}

TEST_F(ConfigTest, LoadRules) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> expected_lines;  // in order, among the terminal lines
        std::function<void(ConfigTest&)> check;
    };
    const std::string full_general = "[General]\ntimer_task_fast = 2\ntimer_task_slow = 9\n";
    const std::vector<Case> cases{
        {"missing timer key: the load stops there",
         "[General]\nweixin_directory = D:\\wx\\Weixin.exe\n",
         {"正在加载配置文件: {config}"},
         [](ConfigTest& t) {
             EXPECT_EQ(t.view->general_tab->weixin_directory_edit->text(), QStringLiteral("D:\\wx\\Weixin.exe"));
             const auto all = t.lines();
             ASSERT_GE(all.size(), 2u);
             EXPECT_EQ(all[all.size() - 2].rfind("加载配置时发生严重错误: ", 0), 0u) << all[all.size() - 2];
             EXPECT_NE(all.back().find("timer_task_fast"), std::string::npos) << all.back();
             EXPECT_FALSE(t.has_line("配置文件已加载并更新UI。"));
         }},
        {"missing sections are warned about; fallbacks fill missing keys", full_general,
         {"警告: config.ini 缺少 [Automation] 部分。", "警告: config.ini 缺少 [Operations] 部分。",
          "警告: config.ini 缺少 [GroupMessage] 部分。", "配置文件已加载并更新UI。"},
         [](ConfigTest& t) {
             EXPECT_EQ(t.view->general_tab->circle_database_edit->text(), QStringLiteral("config/朋友圈数据库文件.xlsx"));
             EXPECT_EQ(t.view->general_tab->image_save_edit->text(), QStringLiteral("dl"));
             EXPECT_EQ(t.live().get_int("timer_task_slow"), 9);
         }},
        {"section names keep their case", "[general]\ntimer_task_fast = 2\ntimer_task_slow = 2\n",
         {"警告: config.ini 缺少 [General] 部分。"}, nullptr},
        {"booleans and clamping",
         full_general + "[Automation]\nauto_reply = yes\nsync_pause_max = 50\nsync_pause_min = 5\nauto_like_pages = -3\n",
         {"配置文件已加载并更新UI。"},
         [](ConfigTest& t) {
             EXPECT_TRUE(t.view->monitoring_tab->auto_reply_checkbox->isChecked());
             EXPECT_EQ(t.view->monitoring_tab->sync_pause_max_spinbox->value(), 30);
             EXPECT_EQ(t.view->monitoring_tab->sync_pause_min_spinbox->value(), 3);
             EXPECT_EQ(t.live().get_int("auto_like_pages"), 1);
         }},
        {"an unreadable boolean fails the load", full_general + "[Automation]\nauto_reply = maybe\n", {},
         [](ConfigTest& t) {
             EXPECT_FALSE(t.has_line("配置文件已加载并更新UI。"));
             EXPECT_FALSE(t.view->monitoring_tab->auto_reply_checkbox->isChecked());
         }},
        {"%% reads as one %", full_general + "[Automation]\nsync_group_list = a%%b\n", {"配置文件已加载并更新UI。"},
         [](ConfigTest& t) { EXPECT_EQ(t.live().get_text("sync_group_list"), "a%b"); }},
        {"a lone % fails the load", full_general + "[Automation]\nsync_group_list = 100%\n", {},
         [](ConfigTest& t) { EXPECT_FALSE(t.has_line("配置文件已加载并更新UI。")); }},
        {"dependent boxes show the file's value", full_general +
             "[Operations]\ncollect_data = True\ncollect_selected_circle = True\ncollect_contacts = False\n"
             "export_contact_tags = True\n",
         {"配置文件已加载并更新UI。"},
         [](ConfigTest& t) {
             EXPECT_TRUE(t.view->operations_tab->collect_selected_circle_checkbox->isChecked());
             EXPECT_FALSE(t.view->operations_tab->collect_selected_circle_checkbox->isEnabled());
             EXPECT_TRUE(t.view->operations_tab->export_contact_tags_checkbox->isChecked());
             EXPECT_FALSE(t.view->operations_tab->export_contact_tags_checkbox->isEnabled());
             EXPECT_EQ(t.live().get_int("collect_contacts_period"), 30);
             EXPECT_EQ(t.live().get_int("post_mounts"), 1);
         }},
        {"the page size reaches the controller", full_general + "[GroupMessage]\npage_size = 20\n",
         {"配置文件已加载并更新UI。"}, [](ConfigTest& t) { EXPECT_EQ(t.controller->mass_messaging().model().book().page_size(), 20); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(config(), c.file);
        start_app();
        const auto all = lines();
        auto at = all.begin();
        for (std::string expected : c.expected_lines) {
            if (auto p = expected.find("{config}"); p != std::string::npos) expected.replace(p, 8, config());
            at = std::find(at, all.end(), expected);
            EXPECT_NE(at, all.end()) << "missing or out of order: " << expected;
        }
        if (c.check) c.check(*this);
        stop_app();
    }
}

TEST_F(ConfigTest, PercentSignsSaveAndReadBackAsTyped) {
    const QString typed = QStringLiteral("100%|a%%b|%(sync_group)s|%");
    start_app();
    view->monitoring_tab->sync_group_list_edit->setText(typed);
    view->general_tab->save_general_config_button->click();
    EXPECT_EQ(boxes, QStringList{"提示|配置文件已保存！"});
    EXPECT_NE(read_file(config()).find("sync_group_list = 100%%|a%%%%b|%%(sync_group)s|%%\n"), std::string::npos);
    stop_app();
    start_app();
    EXPECT_EQ(view->monitoring_tab->sync_group_list_edit->text(), typed);
    EXPECT_EQ(live().get_text("sync_group_list"), typed.toStdString());
}

// A save that cannot write says so in a box with the reason, not only in the message log.
TEST_F(ConfigTest, AFailedSaveWritesNothingAndSaysWhyInABox) {
    struct Case {
        const char* name;
        std::function<void(ConfigTest&)> break_folder;
    };
    const Case cases[] = {
        {"no config folder", [](ConfigTest& t) { QDir(QString::fromStdString(t.path("config"))).removeRecursively(); }},
        // Root may write anywhere: a file where the folder should be refuses every writer.
        {"config is no folder",
         [](ConfigTest& t) {
             QDir(QString::fromStdString(t.path("config"))).removeRecursively();
             write_file(t.path("config"), "not a folder");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start_app();
        boxes.clear();
        c.break_folder(*this);
        view->general_tab->save_general_config_button->click();
        const std::string last = lines().back();
        ASSERT_EQ(last.rfind("保存配置时出错: ", 0), 0u) << last;
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(config())));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("保存失败|配置文件 "))) << boxes[0].toStdString();
        // The box names the reason the log gives.
        EXPECT_TRUE(boxes[0].contains(QString::fromStdString(last.substr(std::string("保存配置时出错: ").size()))))
            << boxes[0].toStdString();
        stop_app();
        QFile::remove(QString::fromStdString(path("config")));
        QDir().mkdir(QString::fromStdString(path("config")));
    }
}

TEST_F(ConfigTest, AFileThatFailedToLoadIsKeptAsideBeforeTheFirstSaveAndTheOperatorIsTold) {
    const std::string typo = "[General]\ntimer_task_fast = 2\ntimer_task_slow = 9\n[Automation]\nauto_reply = ture\n";
    write_file(config(), typo);
    start_app();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("配置文件加载失败|"))) << boxes[0].toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("config.ini.unreadable"))) << boxes[0].toStdString();

    view->monitoring_tab->save_automation_button->click();
    EXPECT_EQ(read_file(config() + ".unreadable"), typo);
    EXPECT_TRUE(has_line("⚠️ 已将无法加载的配置文件另存为: " + config() + ".unreadable"));
    EXPECT_NE(read_file(config()).find("[GroupMessage]"), std::string::npos);
    // The copy is made once: the next save replaces the file it wrote itself.
    view->general_tab->save_general_config_button->click();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(config() + ".unreadable-2")));
    stop_app();

    // A later broken file does not overwrite the first copy.
    write_file(config(), "[General\n");
    start_app();
    view->general_tab->save_general_config_button->click();
    EXPECT_EQ(read_file(config() + ".unreadable"), typo);
    EXPECT_EQ(read_file(config() + ".unreadable-2"), "[General\n");
}

TEST_F(ConfigTest, APasswordInTheFileMovesToTheStoreAndNeverShows) {
    write_file(config(), "[General]\ntimer_task_fast = 1\ntimer_task_slow = 1\n\n[Operations]\nwordpress_password = s3cret-pw\n");
    start_app();
    EXPECT_EQ(credentials.secrets[kPasswordKey], "s3cret-pw");
    EXPECT_EQ(view->operations_tab->password_edit->text(), QStringLiteral("s3cret-pw"));
    EXPECT_EQ(view->operations_tab->password_edit->echoMode(), QLineEdit::Password);
    const std::string rewritten = read_file(config());
    EXPECT_EQ(rewritten.find("s3cret-pw"), std::string::npos);
    EXPECT_EQ(rewritten.find(kPasswordKey), std::string::npos);
    EXPECT_NE(rewritten.find("[GroupMessage]"), std::string::npos);
    view->general_tab->save_general_config_button->click();
    for (const std::string& l : lines()) EXPECT_EQ(l.find("s3cret-pw"), std::string::npos) << l;
    EXPECT_EQ(read_file(log_file->path().string()).find("s3cret-pw"), std::string::npos);
    for (const std::string& l : console.lines()) EXPECT_EQ(l.find("s3cret-pw"), std::string::npos) << l;
}

TEST_F(ConfigTest, WithoutAStoreThePasswordLivesForTheRunOnlyAndTheLogWarnsOnce) {
    credentials.available = false;
    start_app();
    view->operations_tab->password_edit->setText("run-only");
    view->general_tab->save_general_config_button->click();
    view->general_tab->save_general_config_button->click();
    const auto all = lines();
    const long warnings = std::count_if(all.begin(), all.end(), [](const std::string& l) {
        return l.rfind("⚠️ 系统凭据存储不可用", 0) == 0;
    });
    EXPECT_EQ(warnings, 1);
    // Not "saved!": the operator learns that the password is not kept.
    ASSERT_EQ(boxes.size(), 2);
    for (const QString& box : boxes) {
        EXPECT_TRUE(box.startsWith(QStringLiteral("提示|配置文件已保存，但 WordPress 密码未能存入系统凭据存储")))
            << box.toStdString();
    }
    EXPECT_EQ(read_file(config()).find("run-only"), std::string::npos);
    EXPECT_EQ(live().get_text(kPasswordKey), "run-only");
    for (const std::string& l : all) EXPECT_EQ(l.find("run-only"), std::string::npos) << l;
    // The store's reason in the operator's words in the window; its own English text in the
    // log file only.
    const char* shown = "⚠️ 系统凭据存储不可用（本机没有可用的凭据存储服务），WordPress 密码只保留到本次运行结束，不会写入配置文件。";
    EXPECT_NE(std::find(all.begin(), all.end(), shown), all.end());
    EXPECT_NE(read_file(log_file->path().string()).find("不可用（本机没有可用的凭据存储服务）"), std::string::npos);
    EXPECT_NE(read_file(log_file->path().string()).find("No keychain service available"), std::string::npos);
}

TEST_F(ConfigTest, WithoutAStoreAPasswordInTheFileStaysThereUntilTheStoreHasIt) {
    const std::string text =
        "[General]\ntimer_task_fast = 1\ntimer_task_slow = 1\n\n[Operations]\nwordpress_password = s3cret-pw\n";
    write_file(config(), text);
    credentials.available = false;
    start_app();
    EXPECT_EQ(read_file(config()), text);
    EXPECT_EQ(view->operations_tab->password_edit->text(), QStringLiteral("s3cret-pw"));
    EXPECT_TRUE(has_line("⚠️ WordPress 密码仍留在 " + config() + " 中，系统凭据存储可用后再移出。"));
    stop_app();

    // The next start with the store answering moves it.
    credentials.available = true;
    start_app();
    EXPECT_EQ(credentials.secrets[kPasswordKey], "s3cret-pw");
    EXPECT_EQ(read_file(config()).find("s3cret-pw"), std::string::npos);
}

TEST_F(ConfigTest, EveryFieldChangeReachesLiveSettingsAndTheRulesHold) {
    start_app();
    EXPECT_EQ(live().get_int("sync_pause_count"), 9);
    EXPECT_EQ(live().get_int("page_size"), 50);
    view->general_tab->weixin_directory_edit->setText(" x ");
    EXPECT_EQ(live().get_text("weixin_directory"), " x ");
    view->monitoring_tab->timer_task_slow_edit->setValue(120);
    EXPECT_EQ(live().get_int("timer_task_slow"), 120);

    // 启用群同步 follows 自动回复消息 without losing its tick.
    auto* sync = view->monitoring_tab->sync_group_checkbox;
    EXPECT_FALSE(sync->isEnabled());
    view->monitoring_tab->auto_reply_checkbox->setChecked(true);
    EXPECT_TRUE(sync->isEnabled());
    sync->setChecked(true);
    view->monitoring_tab->auto_reply_checkbox->setChecked(false);
    EXPECT_FALSE(sync->isEnabled());
    EXPECT_TRUE(sync->isChecked());
    EXPECT_TRUE(live().get_bool("sync_group"));

    auto* forward = view->operations_tab->collect_selected_and_forward_checkbox;
    forward->setChecked(true);
    view->operations_tab->collect_data_checkbox->setChecked(true);
    EXPECT_FALSE(forward->isChecked());
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_FALSE(live().get_bool("collect_selected_and_forward"));

    auto* tags = view->operations_tab->export_contact_tags_checkbox;
    view->operations_tab->collect_contacts_checkbox->setChecked(true);
    tags->setChecked(true);
    view->operations_tab->collect_contacts_checkbox->setChecked(false);
    EXPECT_FALSE(tags->isChecked());
    EXPECT_FALSE(tags->isEnabled());
    EXPECT_FALSE(live().get_bool("export_contact_tags"));
}

// Every keychain error reaches the operator as a reason in Chinese: the keychain's own text is
// English, and on a machine without a store only "Unknown error".
TEST(KeychainStore, EveryErrorHasAChineseReason) {
    const struct {
        QKeychain::Error error;
        const char* reason;
    } cases[] = {
        {QKeychain::CouldNotDeleteEntry, "无法删除已保存的凭据"},
        {QKeychain::AccessDeniedByUser, "用户拒绝了访问"},
        {QKeychain::AccessDenied, "系统拒绝了访问"},
        {QKeychain::NoBackendAvailable, "本机没有可用的凭据存储服务"},
        {QKeychain::NotImplemented, "本系统不支持凭据存储"},
        {QKeychain::OtherError, "凭据存储出错"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        EXPECT_EQ(controller::keychain_reason(c.error), c.reason);
        EXPECT_FALSE(has_latin_letter(controller::keychain_reason(c.error)));
    }
}

// The Credential Manager refuses a secret over 2,560 bytes with a bare error code; the app's
// store says why before it asks (the refusal must not be a time-out or the store's own error).
TEST(KeychainStore, ASecretOverTheLimitIsRefusedWithTheLimitNamed) {
    controller::KeychainCredentialStore store(QStringLiteral("korvane-limit-test"), 200);
    try {
        store.write("wordpress_password", std::string(platform::kMaxSecretBytes + 1, 'x'));
        ADD_FAILURE() << "written";
    } catch (const platform::CredentialStoreError& e) {
        EXPECT_NE(std::string(e.what()).find("最多 2560 字节"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("xxx"), std::string::npos) << "the secret itself is never shown";
    }
}

}  // namespace
}  // namespace korvane::testing
