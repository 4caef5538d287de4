#include "SingleInstance.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qm {

namespace {

// What a later start sends, and what the first answers once its window is in front.
const QByteArray kRaise = QByteArrayLiteral("raise\n");
const QByteArray kRaised = QByteArrayLiteral("raised\n");

} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    QString where =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : folder;
    if (where.isEmpty()) where = QDir::tempPath();
    path_ = where + QLatin1Char('/') + (name.isEmpty() ? ProgramFileName() : name);
}

SingleInstance::~SingleInstance() {
    server_.reset(); // the socket file goes before the lock that guards it
    if (fd_ >= 0) ::close(fd_);
}

bool SingleInstance::Acquire() {
    if (fd_ >= 0) return true;
    const QByteArray native = QFile::encodeName(LockFilePath());
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    fd_ = fd;
    return true;
}

bool SingleInstance::Listen(std::function<void()> raise) {
    if (fd_ < 0) return false; // only the holder of the lock may own the socket
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a process that died is ours to replace: the lock says nobody listens.
    QLocalServer::removeServer(SocketPath());
    if (!server_->listen(SocketPath())) {
        server_.reset();
        return false;
    }
    QLocalServer* server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, raise] {
        while (QLocalSocket* peer = server->nextPendingConnection()) {
            QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer, raise] {
                if (!peer->canReadLine()) return;
                if (peer->readLine() == kRaise) {
                    raise();
                    peer->write(kRaised);
                }
                peer->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::AskToRaise(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(SocketPath());
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(kRaise);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readLine() == kRaised;
}

} // namespace qm
