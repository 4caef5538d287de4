/*
 * Builds the clerk's messages about a full disk and recognises them again: DiskFull and
 * DiskFullAtStart both begin with kDiskFull, and IsDiskFull tests only for that opening.
 * DiskFullReason sorts a server's error code and text into full disk or not, so that a caller can
 * choose DiskFull over the server's own words.
 */
#include "DBTexts.h"

#include <QLatin1String>

namespace qm::db_text {

namespace {

// Both disk-full texts must keep this opening, because IsDiskFull checks only for it.
const QString kDiskFull = QStringLiteral("На диске нет места");

// Where the database lies, in the clerk's words.
QString Where(const QString& location) {
    // The prefix matches in any letter case, and mid(8) drops its eight letters, so
    // "Network=db1:3307" shows as "db1:3307".
    if (location.startsWith(QLatin1String("network="), Qt::CaseInsensitive))
        return QStringLiteral("на сервере БД %1").arg(location.mid(8));
    return QStringLiteral("в папке «%1»").arg(location);
}

} // namespace

QString DiskFull(const QString& location) {
    return kDiskFull + QStringLiteral(" для базы данных %1. Ничего не потеряно: то, что было записано "
                                      "раньше, цело, а эта запись отменена целиком. Освободите место на "
                                      "диске и повторите.")
                           .arg(Where(location));
}

QString DiskFullAtStart(const QString& folder, qint64 freeBytes) {
    // The free space is shown in whole megabytes, rounded down: 1572864 bytes shows as 1.
    return kDiskFull + QStringLiteral(" для базы данных в папке «%1» (свободно %2 МБ): сервер БД не может "
                                      "начать работу. Данные не потеряны: освободите место на диске и "
                                      "запустите программу снова.")
                           .arg(folder)
                           .arg(freeBytes / (1024 * 1024));
}

bool IsDiskFull(QStringView text) {
    return text.startsWith(kDiskFull);
}

bool DiskFullReason(unsigned int code, QStringView serverText) {
    // 1114: a table cannot grow ("The table 'NAKL_VAG' is full"); 1021: the disk is full while
    // writing; any other reason that carries the system's error 28 (ENOSPC).
    if (code == 1114 || code == 1021) return true;
    // The trailing space in each pattern keeps codes such as 280 from matching code 28.
    return serverText.contains(QLatin1String("No space left on device"), Qt::CaseInsensitive) ||
           serverText.contains(QLatin1String("errno: 28 ")) ||
           serverText.contains(QLatin1String("Errcode: 28 ")) ||
           serverText.contains(QLatin1String("error 28 ")) ||
           serverText.contains(QLatin1String("error number 28 "));
}

} // namespace qm::db_text
