// Every owned file survives its writer being killed at any moment of a save: a child process
// runs one save under ptrace and is killed with SIGKILL just before its n-th file-changing
// system call (so just after the one before it: every open, write, flush, close and rename),
// for every n. After each kill the file reads as the complete old or the complete new
// version, so no row stored before the save is ever lost.

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>

#include <filesystem>
#include <functional>
#include <limits>
#include <set>

#include "platform/clock.h"
#include "python_oracle.h"
#include "utils/contacts/contacts_workbook.h"
#include "utils/contacts/tag_csv.h"
#include "utils/core/console.h"
#include "utils/formats/file_io.h"
#include "utils/formats/ini.h"
#include "utils/formats/xlsx.h"
#include "utils/massmsg/task_file.h"
#include "utils/moments/moments_database.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The tracer is told which stop is the child's exit: the number of file-changing calls of one
// save is not the same from run to run (a workbook holds the time it was written, so its
// compressed size and with it the count of buffered writes varies), and only the exit is sure
// to come after the whole save.
constexpr unsigned kExitStop = 1;

// The system calls a save changes files with, and the child's exit (the point after the whole
// save). The child stops before each of them (a seccomp filter hands only these to the tracer,
// so everything else runs at full speed).
void trap_file_changes() {
    static const unsigned calls[] = {SYS_open,   SYS_openat,    SYS_creat,  SYS_write,     SYS_pwrite64,
                                     SYS_writev, SYS_close,     SYS_fsync,  SYS_fdatasync, SYS_rename,
                                     SYS_renameat, SYS_renameat2, SYS_unlink, SYS_unlinkat, SYS_ftruncate};
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE | kExitStop));
    const auto n = static_cast<unsigned char>(std::size(calls));
    for (unsigned char i = 0; i < n; ++i) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i], static_cast<unsigned char>(n - i), 0));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        _exit(4);
    }
}

struct TracedRun {
    int calls = 0;           // file-changing calls reached, the exit included
    bool whole_save = false;  // the child got to its exit: the save ran to its end
};

// Runs `save` in a traced child. With `kill_at` > 0 the child is killed with SIGKILL when it
// is about to make its kill_at-th file-changing system call, or at its exit if the save makes
// fewer calls than that.
TracedRun traced_save(const std::function<void()>& save, int kill_at) {
    const pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        trap_file_changes();
        try {
            save();
        } catch (...) {
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACESECCOMP | PTRACE_O_EXITKILL));
    TracedRun run;
    int signal = 0;
    for (;;) {
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
        signal = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << "the save failed in the child (4: no seccomp)";
            run.whole_save = true;
            return run;
        }
        if (WIFSIGNALED(status)) {
            ADD_FAILURE() << "the child died of signal " << WTERMSIG(status);
            run.whole_save = true;  // nothing more to trace
            return run;
        }
        if ((status >> 8) == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            unsigned long stop = 0;
            ptrace(PTRACE_GETEVENTMSG, pid, nullptr, &stop);
            ++run.calls;
            run.whole_save = stop == kExitStop;
            if (run.calls == kill_at || (kill_at > 0 && run.whole_save)) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return run;
            }
        } else if (WIFSTOPPED(status)) {
            signal = WSTOPSIG(status);  // a signal of the child's own: pass it on
        }
    }
}

struct SaveCase {
    const char* name;
    std::function<void()> make_old;  // puts the old version on disk
    std::function<void()> save;      // writes the new version
    std::function<std::string()> reading;  // what the program reads from the file now
};

std::string workbook_reading(const std::string& path) {
    std::string out;
    for (const auto& sheet : formats::read_xlsx(path).sheets) {
        for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
            for (const auto& text : sheet.row_texts(r, sheet.max_column())) out += text + "\x1f";
            out += '\n';
        }
    }
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

class CrashSafeSave : public ::testing::Test {
protected:
    // Kills the save before each of its file-changing calls and checks the file after each kill.
    void prove(const SaveCase& c) {
        SCOPED_TRACE(c.name);
        c.make_old();
        const std::string old_reading = c.reading();
        c.save();
        const std::string new_reading = c.reading();
        ASSERT_NE(old_reading, new_reading);
        c.make_old();
        const int stops = traced_save(c.save, 0).calls;
        ASSERT_GT(stops, 0);
        ASSERT_EQ(c.reading(), new_reading);
        // Long saves (a workbook's many buffered writes) are cut at about 30 evenly spread calls;
        // the last kill comes at the child's exit, however many calls this run made.
        const int stride = std::max(1, stops / 30);
        bool saw_old = false, saw_new = false;
        for (int at = 1;; at = std::min(at + stride, stops)) {
            c.make_old();
            const TracedRun run = traced_save(c.save, at == stops ? std::numeric_limits<int>::max() : at);
            std::string now;
            try {
                now = c.reading();
            } catch (const std::exception& e) {
                FAIL() << "killed at stop " << at << " of " << stops << ": the file cannot be read: " << e.what();
            }
            ASSERT_TRUE(now == old_reading || now == new_reading) << "killed at stop " << at << " of " << stops;
            saw_old |= now == old_reading;
            saw_new |= now == new_reading;
            if (run.whole_save) break;
        }
        // The kills spanned the save: some came before the replace, some after it.
        EXPECT_TRUE(saw_old);
        EXPECT_TRUE(saw_new);
    }

    testing::TempDir dir_;
};

TEST_F(CrashSafeSave, ConfigurationFile) {
    const std::string path = dir_.file("config.ini");
    auto doc = [](const std::string& reply_file) {
        formats::IniDocument d;
        auto& general = d.add_section("General");
        general.set("timer_task_fast", "3");
        general.set("timer_task_slow", "300");
        auto& automation = d.add_section("Automation");
        automation.set("auto_reply", "True");
        automation.set("reply_message_file", reply_file);
        return d;
    };
    prove({"config.ini", [&] { formats::save_ini(path, doc("config/自动回复响应设置.csv")); },
           [&] { formats::save_ini(path, doc("config/新的回复.csv")); }, [&] { return formats::read_file(path); }});
}

TEST_F(CrashSafeSave, TaskFile) {
    const std::string path = dir_.file("mass_message_tasks.json");
    const std::vector<massmsg::ContactRecord> contacts = {
        {"张三", "小张", "wxid_a", "", "客户", "", "仅聊天", "通过搜索微信号添加"}};
    const auto first = massmsg::make_task(1, contacts, {{"文本", "您好"}}, "2024-03-05 09:30:00", 10, 60);
    const auto second = massmsg::make_task(2, contacts, {{"图片", "C:\\img\\新品.jpg"}}, "2024-03-06 09:30:00", 5, 30);
    prove({"task file", [&] { massmsg::save_mass_message_tasks(path, {first}); },
           [&] { massmsg::save_mass_message_tasks(path, {first, second}); }, [&] { return formats::read_file(path); }});
}

TEST_F(CrashSafeSave, MomentsWorkbookStamp) {
    const std::string path = dir_.file("朋友圈数据库文件.xlsx");
    platform::VirtualClock clock;
    const std::string key = moments::post_key("新品上市");
    ConsoleCapture quiet;
    const Rows rows = {{"日期时间", "微信号", "内容", "图片路径", "发文状态", "跟圈状态", "unique_key"},
                       {"2024年03月05日 09:30", "张三", "早上好", "D:\\dl\\a.jpg", "", "", moments::post_key("早上好")},
                       {"2024年03月05日 10:30", "李四", "新品上市", "D:\\dl\\b.jpg", "", "", key}};
    prove({"Moments stamp", [&] { formats::write_xlsx(path, formats::single_sheet_workbook("Sheet1", rows)); },
           [&] { moments::MomentsDatabase(path, clock).update_excel_status(key, "跟圈状态", "已跟圈", path); },
           [&] { return workbook_reading(path); }});
}

TEST_F(CrashSafeSave, ContactsBatchAndItsDeduplicatedRebuild) {
    const std::string raw = dir_.file("好友_小柯助手.xlsx");
    const std::string dedup = contacts::dedup_path_for(raw);
    Rows stored = {contacts::kContactHeaders};
    for (int i = 0; i < 30; ++i) {
        stored.push_back({"联系人" + std::to_string(i), "", "wxid_" + std::to_string(i % 20), "", "客户", "", "", ""});
    }
    std::vector<contacts::ContactDetails> batch;
    for (int i = 30; i < 40; ++i) batch.push_back({{"显示名称", "新朋友" + std::to_string(i)}, {"微信号", "wxid_n" + std::to_string(i)}});
    const auto write_raw = [&] { formats::write_xlsx(raw, formats::single_sheet_workbook(contacts::kContactsSheet, stored)); };
    ConsoleCapture quiet;
    prove({"Contacts batch", write_raw, [&] { contacts::append_contacts(raw, batch, [](const std::string&) {}); },
           [&] { return workbook_reading(raw); }});

    // The rebuild of the deduplicated copy, from a raw file that gained rows since the last one.
    Rows older = {stored.begin(), stored.begin() + 6};
    prove({"deduplicated copy",
           [&] {
               formats::write_xlsx(dedup, formats::single_sheet_workbook(contacts::kContactsSheet, older));
               write_raw();
           },
           [&] {
               if (contacts::deduplicate_excel_contacts(raw) != dedup) throw std::runtime_error("the rebuild failed");
           },
           [&] { return workbook_reading(dedup); }});
}

TEST_F(CrashSafeSave, TagCsv) {
    const std::string path = dir_.file("通讯录标签导出_小柯助手.csv");
    prove({"tag CSV", [&] { contacts::write_tag_csv(path, {"客户", "同事"}); },
           [&] { contacts::write_tag_csv(path, {"客户", "同事", "VIP", "供应商"}); },
           [&] { return formats::read_file(path); }});
}

}  // namespace
}  // namespace korvane
