#pragma once
// One running copy of Korvane per working folder. Two copies on one folder would each keep
// their own task queue and configuration in memory, and the one closed last would write over
// what the other stored; so a second start on a folder that a running copy holds is refused
// before it reads or writes anything there.

#include <QLockFile>
#include <QString>

namespace korvane::app {

inline constexpr const char* kLockFileName = "korvane.lock";

class SingleCopy {
public:
    // Claims `folder` for this process through its lock file. A lock left behind by a copy
    // whose process has ended is taken over.
    explicit SingleCopy(const QString& folder);
    SingleCopy(const SingleCopy&) = delete;
    SingleCopy& operator=(const SingleCopy&) = delete;

    // This process holds the folder (or the lock file could not be made at all, see warning()).
    bool claimed() const { return claimed_; }
    // Why this copy may not run, in the operator's words; empty when it may.
    const QString& refusal() const { return refusal_; }
    // Set when the folder's lock file could not be made (an unwritable folder): the copy runs
    // unguarded and the operator is told so.
    const QString& warning() const { return warning_; }

private:
    QLockFile lock_;
    bool claimed_ = false;
    QString refusal_;
    QString warning_;
};

}  // namespace korvane::app
