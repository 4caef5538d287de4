#pragma once

#include <QString>

namespace qm::db_text {

// The clerk's texts both halves of the streamer use.
inline const QString NoConnection = QStringLiteral("Нет соединения с БД.");
inline const QString Lost = QStringLiteral("Соединение с сервером БД потеряно.");

} // namespace qm::db_text
