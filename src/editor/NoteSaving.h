#pragma once

#include <QString>

namespace qm {

class DBStreamer;

// Writes the working datasets of the note under the prefix back to the database. The editor saves
// through this one function, so that the note library's saving plugs in here.
// Returns false with the reason in the clerk's words when nothing was written.
bool SaveNoteDatasets(DBStreamer* db, const QString& prefix, QString* error);

} // namespace qm
