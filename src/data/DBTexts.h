#pragma once

#include <QString>

namespace qm::db_text {

// The clerk's texts both halves of the streamer use.
inline const QString NoConnection = QStringLiteral("Нет соединения с БД.");
inline const QString Lost = QStringLiteral("Соединение с сервером БД потеряно.");
// A dataset of this name is registered already (for a note: an editor holds it).
inline const QString AliasInUse = QStringLiteral("Указанное имя алиаса уже используется.");

} // namespace qm::db_text
