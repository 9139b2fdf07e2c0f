#include "view/log_directory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace korvane::view {

namespace {

QDateTime created(const QFileInfo& info) {
    const QDateTime birth = info.birthTime();
    return birth.isValid() ? birth : info.lastModified();
}

}  // namespace

QStringList log_entries(const QString& directory) {
    const QDir dir(directory);
    QStringList entries;
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted))
        if (name.endsWith(QStringLiteral(".log"), Qt::CaseSensitive)) entries << name;
    return entries;
}

QString newest_log(const QString& directory, const QStringList& entries) {
    const QDir dir(directory);
    QString best;
    QDateTime best_time;
    for (const QString& name : entries) {
        const QDateTime t = created(QFileInfo(dir.filePath(name)));
        if (best.isEmpty() || t > best_time) {
            best = name;
            best_time = t;
        }
    }
    return best;
}

CleanLogsResult clean_logs(const QString& directory) {
    CleanLogsResult result;
    const QDir dir(directory);
    if (!dir.exists()) {
        result.error = QStringLiteral("目录不存在: %1").arg(dir.absolutePath());
        return result;
    }
    const QStringList entries = log_entries(directory);
    if (entries.isEmpty()) {
        result.ok = true;
        result.nothing_to_delete = true;
        return result;
    }
    const QString keep = newest_log(directory, entries);
    for (const QString& name : entries) {
        if (name == keep) continue;
        QFile file(dir.filePath(name));
        if (!file.remove()) {
            result.error = QStringLiteral("%1: %2").arg(name, file.errorString());
            return result;
        }
        ++result.deleted;
    }
    result.ok = true;
    return result;
}

}  // namespace korvane::view
