/*
 * Turns a location string into either a folder for the embedded server or a list of network
 * servers. On failure it sets problem and reason; the caller tests Valid(). ParseServer handles
 * each comma-separated item.
 */
#include "DatabaseLocation.h"

#include <QStringList>

namespace qm {

namespace {

// One "HOST[:PORT]" of a network location; false with the problem and the clerk's words.
bool ParseServer(const QString& text, ServerAddress* server, DatabaseLocation* parsed) {
    const QString item = text.trimmed();
    // The port is taken after the last colon: "db1:3307" gives host "db1" and port 3307. Without a
    // colon the port keeps its default of 3306.
    const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
    server->host = colon >= 0 ? item.left(colon).trimmed() : item;
    if (colon >= 0) {
        bool ok = false;
        server->port = item.mid(colon + 1).trimmed().toInt(&ok);
        // toInt fails on empty text, so "db1:" counts as a bad port.
        if (!ok || server->port < 1 || server->port > 65535) {
            parsed->problem = QStringLiteral("bad port");
            parsed->reason = QStringLiteral("Номер порта сервера БД должен быть числом от 1 до 65535.");
            return false;
        }
    }
    // The port is checked before the host, so ":0" reports a bad port, while "" or ":3307" reports
    // no host.
    if (server->host.isEmpty()) {
        parsed->problem = QStringLiteral("no host");
        parsed->reason = QStringLiteral("Не указано имя сервера БД.");
        return false;
    }
    return true;
}

} // namespace

DatabaseLocation ParseDatabaseLocation(const QString& location) {
    DatabaseLocation parsed;
    const QString prefix = QStringLiteral("network=");
    if (location.startsWith(prefix, Qt::CaseInsensitive)) {
        parsed.network = true;
        for (const QString& item : location.mid(prefix.size()).split(QLatin1Char(','))) {
            ServerAddress server;
            const bool ok = ParseServer(item, &server, &parsed);
            // Host and port come from the first item even when that item fails, before anything is
            // added to servers.
            if (parsed.servers.empty()) {
                parsed.host = server.host;
                parsed.port = server.port;
            }
            // Parsing stops at the first bad item; servers keeps only the items before it.
            if (!ok) break;
            parsed.servers.push_back(server);
        }
    } else {
        parsed.folder = location;
        // Only a blank location is a problem; the folder itself is kept untrimmed.
        if (location.trimmed().isEmpty()) {
            parsed.problem = QStringLiteral("empty location");
            parsed.reason = QStringLiteral("Не указан путь к базе данных.");
        }
    }
    // This check runs last and overwrites any earlier problem: "network=:x;" reports the ";"
    // rather than the bad port.
    if (location.contains(QLatin1Char(';'))) {
        parsed.problem = QStringLiteral("';' in the location");
        parsed.reason = QStringLiteral("Путь к базе данных не может содержать знак «;».");
    }
    return parsed;
}

} // namespace qm
