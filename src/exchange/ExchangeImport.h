#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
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
    QStringList skipped;          // the repeated notes the clerk chose to skip (RepeatedNoteText)
    bool cancelled = false;       // the clerk cancelled (at a repeated note or while it ran)
};

// Told how far an import has come: first the bytes of the files read of all their bytes, then the
// notes written of all notes. Returning false stops the import; nothing of it is written.
using ImportProgress = std::function<bool(qint64 done, qint64 total)>;

// A note of the files whose number, date and sender match a note already in the database, or a note
// of a file read before in the same import: importing the same note twice would give two notes of one
// number.
struct RepeatedNote {
    QString number, sender, file;
    QDate date;
    qlonglong existing = 0; // the main row's key of the note in the database
    QString earlierFile;    // or: the file of this import whose note it repeats
};
enum class RepeatChoice { Again, Skip, Cancel };
// The clerk's answer for a repeated note; without one every note is written.
using RepeatQuestion = std::function<RepeatChoice(const RepeatedNote&)>;

// The clerk's words for a repeated note: "Документ № 4711 от 01.12.2026 (отправитель …, файл «…»)
// уже есть в базе данных."
QString RepeatedNoteText(const RepeatedNote& note);

// Reads every file (the same row in several files taken once) and writes the notes they hold into the
// database as new notes, each by the same table-by-table writing as saving a note, all in one
// transaction. The list "smgs_list", when there is one, gets a row per new note. Files without a
// "doc" root add nothing.
// Before anything is written each repeated note is put to `question`: written again, skipped (told in
// skipped), or the whole import cancelled (nothing written, cancelled set, no error); a stop told by
// `progress` ends the same way.
ImportResult ImportFiles(DBStreamer* db, const QStringList& files, const RepeatQuestion& question = {},
                         const ImportProgress& progress = {});

} // namespace qm
