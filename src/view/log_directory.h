#pragma once
// The log folder as the 日志 menu sees it: the .log entries (exact case), the newest of them
// by creation time, and deleting all but the newest.

#include <QString>
#include <QStringList>

namespace korvane::view {

// Names in the folder ending with ".log" (exact case), in directory-listing order.
QStringList log_entries(const QString& directory);
// The entry with the newest creation time (the first of them on a tie); empty when none.
QString newest_log(const QString& directory, const QStringList& entries);

struct CleanLogsResult {
    bool ok = false;
    bool nothing_to_delete = false;  // no .log entry at all
    int deleted = 0;
    QString error;
};
// Deletes every .log entry but the newest, one after the other in listing order. Stops at
// the first failure; what was deleted before it stays deleted.
CleanLogsResult clean_logs(const QString& directory);

}  // namespace korvane::view
