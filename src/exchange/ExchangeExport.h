#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qm {

class DBStreamer;

// The caption of every message about a failed export.
QString ExportFailedCaption(); // "Экспорт документа невозможен."

// What an export came to. NoteDeleted: the note is no longer in the database (deleted elsewhere);
// Failed: error holds the reason in the clerk's words. Nothing is written unless Done.
struct ExportResult {
    enum Status { Done, NoteDeleted, Failed } status = Failed;
    QString error;
    // Done: what the file leaves out, one line per column (characters no exchange file can carry,
    // with the note, table and column), in the clerk's words; empty when the note is whole.
    QStringList warnings;
};

// The exchange text of the note whose main row has the key hid: every layer and every item row of
// the thirteen note tables, without indentation or line breaks between elements, in UTF-8. fileName,
// when given, gets the name proposed for its file (see NoteFileName).
ExportResult BuildNoteXml(DBStreamer* db, qlonglong hid, QByteArray* text, QString* fileName = nullptr);

// Writes the note into the file through a temporary file renamed into place, so that a failure never
// leaves a truncated file; an existing file is replaced.
ExportResult ExportNote(DBStreamer* db, qlonglong hid, const QString& fileName);
// The same for a text BuildNoteXml made (built: what it came to).
ExportResult WriteNoteFile(const QString& fileName, const QByteArray& text, const ExportResult& built);

// The name proposed for the note's file, made of its number and date: "SMGS_4711_2026-12-01.xml"
// ("SMGS_4711.xml" without a date, "SMGS_2026-12-01.xml" without a number; characters a file name
// may not hold become "_"). NoteDeleted when the note is no longer in the database.
ExportResult NoteFileName(DBStreamer* db, qlonglong hid, QString* name);

// Writes each note into a file of the folder named after its number and date (the key added to the
// second of two notes that would share a name), in the order given; a note that fails does not stop
// the others. `told` hears of each note as it is done: its key, its file and what came of it. The
// folder is made when missing; false with the reason when it cannot be.
using NoteExported = std::function<void(qlonglong hid, const QString& file, const ExportResult& result)>;
bool ExportNotesIntoFolder(DBStreamer* db, const QList<qlonglong>& keys, const QString& folder,
                           const NoteExported& told, QString* error);

// The exchange form of single values (for the file and its tests).
QString EscapeXml(const QString& text);
QString WholeNumberText(double value);       // rounded to the nearest whole number, halves to even
QString DecimalText(double value);           // at most 15 significant digits, the locale's separator
QString DateTimeText(const QVariant& value); // "dd.mm.yyyy hh:nn:ss", empty for null

} // namespace qm
