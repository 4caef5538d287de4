#include "DatabaseLocation.h"

namespace qm {

DatabaseLocation ParseDatabaseLocation(const QString& location) {
    DatabaseLocation parsed;
    const QString prefix = QStringLiteral("network=");
    if (location.startsWith(prefix, Qt::CaseInsensitive)) {
        parsed.network = true;
        const QString rest = location.mid(prefix.size()).trimmed();
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        parsed.host = colon >= 0 ? rest.left(colon).trimmed() : rest;
        if (colon >= 0) {
            bool ok = false;
            parsed.port = rest.mid(colon + 1).trimmed().toInt(&ok);
            if (!ok || parsed.port < 1 || parsed.port > 65535) parsed.problem = QStringLiteral("bad port");
        }
        if (parsed.host.isEmpty()) parsed.problem = QStringLiteral("no host");
    } else {
        parsed.folder = location;
        if (location.trimmed().isEmpty()) parsed.problem = QStringLiteral("empty location");
    }
    if (location.contains(QLatin1Char(';'))) parsed.problem = QStringLiteral("';' in the location");
    return parsed;
}

} // namespace qm
