#include "NetworkAccount.h"

#include "AppPaths.h"
#include "DatabaseLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSysInfo>

namespace qm {

namespace {

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool IsLocalHost(const QString& host) {
    const QString h = host.trimmed();
    return h.isEmpty() || h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           h == QLatin1String("127.0.0.1") || h == QLatin1String("::1") ||
           h.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) == 0;
}

} // namespace

QString NetworkPasswordPath() {
    return DataFolder() + QStringLiteral("/quillmark.password");
}

DBCredentials LoadNetworkCredentials() {
    DBCredentials credentials;
    QFile file(NetworkPasswordPath());
    if (!file.open(QIODevice::ReadOnly)) return credentials;
    QByteArray text = file.readAll();
    // A file written by hand may end with a line break; it is no part of the password.
    if (text.endsWith('\n')) text.chop(1);
    if (text.endsWith('\r')) text.chop(1);
    credentials.password = QString::fromUtf8(text);
    return credentials;
}

DBCredentials CredentialsFor(const QString& location, bool localWithoutPassword) {
    const DatabaseLocation parsed = ParseDatabaseLocation(location);
    if (!parsed.network) return {};
    // Without a password only when every server of the location is this machine.
    bool local = localWithoutPassword && !parsed.servers.empty();
    for (const ServerAddress& server : parsed.servers)
        local = local && IsLocalHost(server.host);
    if (local) return {};
    return LoadNetworkCredentials();
}

bool SaveNetworkPassword(const QString& password, QString* error) {
    const QString path = NetworkPasswordPath();
    if (password.isEmpty()) {
        if (!QFileInfo::exists(path) || QFile::remove(path)) return true;
        if (error) *error = QStringLiteral("the file %1 cannot be removed").arg(path);
        return false;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    // The temporary file is closed to everyone else before the first byte goes in.
    if (!file.setPermissions(kOwnerOnly)) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    file.write(password.toUtf8());
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qm
