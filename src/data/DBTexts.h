#pragma once

#include <QString>
#include <QStringView>

namespace qm::db_text {

// The clerk's texts both halves of the streamer use.
inline const QString NoConnection = QStringLiteral("Нет соединения с БД.");
inline const QString Lost = QStringLiteral("Соединение с сервером БД потеряно.");
// Another workstation changed the same rows at the same moment (on another node of a cluster the
// later commit loses, error 1213): the server took back the whole transaction.
inline const QString ChangedAtTheSameMoment =
    QStringLiteral("Те же записи в это же время изменены на другом рабочем месте; сервер БД отменил "
                   "эту запись целиком, ничего не записано. Повторите действие.");
inline constexpr unsigned int kConcurrentChangeCode = 1213;
// A dataset of this name is registered already (for a note: an editor holds it).
inline const QString AliasInUse = QStringLiteral("Указанное имя алиаса уже используется.");

// The disk that holds the database is full. Where: a database folder, or a server on the network
// ("network=HOST[:PORT]"). The statement that ran into it wrote nothing, and nothing written before
// it is lost.
QString DiskFull(const QString& location);
// A start of the embedded server that failed for want of room (free: what the disk has left).
QString DiskFullAtStart(const QString& folder, qint64 freeBytes);
// True for a text made by DiskFull or DiskFullAtStart.
bool IsDiskFull(QStringView text);
// True when the server's reason (its code and words) means that the disk it writes to is full.
bool DiskFullReason(unsigned int code, QStringView serverText);

} // namespace qm::db_text
