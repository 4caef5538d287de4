#pragma once

#include <QtGlobal>

class QWidget;

namespace qm {

class DBStreamer;

// The list's export command once a note is current: tells when the note is gone, else asks for the
// file, proposing a name of the note's number and date (the dialog asks before
// replacing one), writes the note through a temporary file renamed into place, and warns under
// "Экспорт документа невозможен." when the note is gone or the file cannot be written.
void ExportNoteCommand(QWidget* owner, DBStreamer* db, qlonglong hid);

// The list's import command: asks for the files, asks about each note already in the database
// ("Импортировать ещё раз" / "Пропустить" / "Отмена"), writes their notes as new notes in one
// transaction (rows appear in "smgs_list"), and warns under "Импорт документа невозможен." with the
// file and the reason when anything fails, in which case nothing is written.
void ImportNotesCommand(QWidget* owner, DBStreamer* db);

} // namespace qm
