#pragma once

#include <QString>

namespace qm {

// One process per program file and user: an exclusive lock on a file named after the program file
// in the user's runtime folder. The kernel releases the lock when the process ends, however it ends.
class SingleInstance {
public:
    // `name` defaults to the program file's name.
    explicit SingleInstance(const QString& name = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first; false when another process holds the lock. When the
    // lock file cannot be made at all, the program runs (true).
    bool Acquire();
    QString LockFilePath() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

} // namespace qm
