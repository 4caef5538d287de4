#include "NoteSaving.h"

namespace qm {

// Saving a note is not part of the program yet: the editor says so instead of pretending to have
// written anything.
bool SaveNoteDatasets(DBStreamer*, const QString&, QString* error) {
    if (error) *error = QStringLiteral("Сохранение документа пока недоступно.");
    return false;
}

} // namespace qm
