#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

class DBStreamer;

// The caption of every message about a failed import.
QString ImportFailedCaption(); // "Импорт документа невозможен."

// What importing files came to. On failure nothing of the command is in the database, error tells
// which file failed and why, in the clerk's words, and file names it ("" when no file is to blame).
struct ImportResult {
    bool ok = false;
    QString error;
    QString file;
    std::vector<qlonglong> notes; // the keys of the new notes' main rows, in the order read
    QStringList warnings;         // on success: what the files' values lost on the way in
};

// Reads every file (the same row in several files taken once) and writes the notes they hold into the
// database as new notes, each by the same table-by-table writing as saving a note, all in one
// transaction. The list "smgs_list", when there is one, gets a row per new note. Files without a
// "doc" root add nothing.
ImportResult ImportFiles(DBStreamer* db, const QStringList& files);

} // namespace qm
