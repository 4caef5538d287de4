#pragma once

#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace qm {

// One process per program file and user: an exclusive lock on a file named after the program file
// in the user's runtime folder. The kernel releases the lock when the process ends, however it ends.
// Beside the lock the first process listens on a local socket of the same name; a later start asks
// it there to bring its window to the front and ends.
class SingleInstance {
public:
    // `name` defaults to the program file's name, `folder` to the user's runtime folder.
    explicit SingleInstance(const QString& name = QString(), const QString& folder = QString());
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first; false when another process holds the lock. When the
    // lock file cannot be made at all, the program runs (true).
    bool Acquire();
    QString LockFilePath() const { return path_ + QStringLiteral(".lock"); }
    QString SocketPath() const { return path_ + QStringLiteral(".socket"); }

    // The first process: listens for later starts (only the same user may connect) and runs `raise`
    // in the event loop for each that asks. False when the socket cannot be made; the program runs
    // on regardless.
    bool Listen(std::function<void()> raise);
    // A later start: asks the first process to raise its window and waits up to `timeoutMs` for its
    // answer. False when nobody listens or answers in time.
    bool AskToRaise(int timeoutMs = 3000) const;

private:
    QString path_; // the folder and name, without the endings of the lock and the socket
    int fd_ = -1;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace qm
