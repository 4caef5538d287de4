#pragma once

#include <QString>

namespace qm::note_text {

// The clerk's words about a note that more than one part of the program says.
inline const QString AlreadyOpen = QStringLiteral("Документ уже открыт!");
inline const QString Gone = QStringLiteral("Документ был удален, обновите список документов на форме.");

} // namespace qm::note_text
