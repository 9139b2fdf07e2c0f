// One running copy per working folder: a second start on a folder that a running copy holds
// is refused before it touches a file there; a lock left by a copy that has ended is taken over.

#include <QCoreApplication>
#include <QDateTime>
#include <QDirIterator>
#include <QProcess>

#include "app/single_copy.h"
#include "shell_fixture.h"
#include "view/mass_message_tab.h"

namespace korvane::testing {
namespace {

// Every file under the folder with its bytes.
std::map<QString, std::string> folder_files(const QString& folder) {
    std::map<QString, std::string> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        files[file] = f.readAll().toStdString();
    }
    return files;
}

const char* const kTasks = R"([
    {"ID": 10, "contacts": [{"显示名称": "张三", "微信号": "wxid_a"}], "messages": [["文本", "周末特惠"]],
     "start_time": "2024-03-05 09:30:00", "send_count": 10, "rest_time": 60, "status": "待执行", "progress": 0,
     "total_to_send": 1}
])";

TEST_F(ShellTest, ASecondStartOnAFolderARunningCopyHoldsIsRefusedAndTouchesNoFile) {
    write_file(path("config/mass_message_tasks.json"), kTasks);
    const app::SingleCopy first(dir.path());
    ASSERT_TRUE(first.claimed());
    EXPECT_TRUE(first.warning().isEmpty());
    start_app();
    ASSERT_EQ(view->mass_message_tab->task_list_table->rowCount(), 1);
    const auto before = folder_files(dir.path());

    {
        const app::SingleCopy second(dir.path());
        EXPECT_FALSE(second.claimed());
        EXPECT_TRUE(second.refusal().contains(QStringLiteral("Korvane 已在此工作文件夹中运行")));
        EXPECT_TRUE(second.refusal().contains(QString::number(QCoreApplication::applicationPid())));
        EXPECT_TRUE(second.refusal().contains(QDir::toNativeSeparators(dir.path())));
    }
    // Neither the refusal nor its end changed a file, the first copy's lock included.
    EXPECT_EQ(folder_files(dir.path()), before);
    // A copy that has run for hours holds its folder still.
    {
        QFile lock(QDir(dir.path()).filePath(QString::fromUtf8(app::kLockFileName)));
        ASSERT_TRUE(lock.open(QIODevice::ReadWrite));
        ASSERT_TRUE(lock.setFileTime(QDateTime::currentDateTime().addSecs(-5 * 3600), QFileDevice::FileModificationTime));
    }
    const app::SingleCopy still_refused(dir.path());
    EXPECT_FALSE(still_refused.claimed());

    // Another folder is another copy's.
    QTemporaryDir other;
    const app::SingleCopy elsewhere(other.path());
    EXPECT_TRUE(elsewhere.claimed());

    // The first copy closes with its task file as it holds it.
    view->close();
    stop_app();
    EXPECT_NE(read_file(path("config/mass_message_tasks.json")).find("周末特惠"), std::string::npos);
}

TEST_F(ShellTest, ALockLeftByACopyThatHasEndedIsTakenOverAndAClosedCopyFreesItsFolder) {
    const QString lock_path = QDir(dir.path()).filePath(QString::fromUtf8(app::kLockFileName));
    // The lock file as a copy writes it, with the process ID of a process that has ended.
    QByteArray held;
    {
        const app::SingleCopy copy(dir.path());
        ASSERT_TRUE(copy.claimed());
        QFile f(lock_path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        held = f.readAll();
    }
    EXPECT_FALSE(QFileInfo::exists(lock_path)) << "a copy that closed leaves its folder free";
    QByteArray stale = held;
    const QByteArray own = QByteArray::number(QCoreApplication::applicationPid());
    ASSERT_TRUE(stale.startsWith(own + '\n'));
    qint64 gone = 0;
    {
        // A process that runs no test and ends at once.
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=-*")});
        ASSERT_TRUE(p.waitForStarted(30000));
        gone = p.processId();
        ASSERT_TRUE(p.waitForFinished(30000));
    }
    stale.replace(0, own.size(), QByteArray::number(gone));
    {
        QFile f(lock_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stale);
    }

    const app::SingleCopy copy(dir.path());
    EXPECT_TRUE(copy.claimed()) << copy.refusal().toStdString();
    QFile f(lock_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith(own + '\n'));
}

}  // namespace
}  // namespace korvane::testing
