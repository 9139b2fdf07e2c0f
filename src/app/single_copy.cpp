#include "app/single_copy.h"

#include <QDir>

namespace korvane::app {

SingleCopy::SingleCopy(const QString& folder) : lock_(QDir(folder).filePath(QString::fromUtf8(kLockFileName))) {
    // Only a lock whose process has ended is stale: a copy that has run for days still holds
    // its folder (Qt's default would give the lock up after 30 s).
    lock_.setStaleLockTime(0);
    if (lock_.tryLock(0)) {
        claimed_ = true;
        return;
    }
    if (lock_.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host, program;
        const bool known = lock_.getLockInfo(&pid, &host, &program);
        refusal_ = QStringLiteral("Korvane 已在此工作文件夹中运行%1：\n%2\n\n请切换到已打开的 Korvane 窗口；"
                                  "要同时运行第二个，请在另一个文件夹中启动。本次启动未读取、未修改任何文件。")
                       .arg(known ? QStringLiteral("（进程 %1）").arg(pid) : QString(), QDir::toNativeSeparators(folder));
        return;
    }
    // The folder refuses the lock file itself: nothing can be guarded, and nothing stops the run.
    claimed_ = true;
    warning_ = QStringLiteral("⚠️ 无法在工作文件夹中创建 %1，无法防止在同一文件夹中同时运行两个 Korvane：%2")
                   .arg(QString::fromUtf8(kLockFileName), QDir::toNativeSeparators(folder));
}

}  // namespace korvane::app
