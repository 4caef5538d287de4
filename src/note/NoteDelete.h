#pragma once

#include <QString>

namespace qm {

class DBStreamer;

// Deletes a note: every language layer (the main NAKL row and its children) and the items of
// every layer, in one transaction, so a failure part way leaves the note as it was. The layers are
// held while deleting under the name a note open for editing holds ("edit" + key + "_nakl"), so a
// note open in an editor is refused. Returns false with the clerk's reason in *error:
// "Документ открыт на изменение!", "Документ был удален, обновите список документов на форме."
// (no such note any more), "Произошла ошибка при удалениии." (the database refused), or the
// connection's own message.
bool DeleteNote(DBStreamer* db, qlonglong hid, QString* error);

} // namespace qm
