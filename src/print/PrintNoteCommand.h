#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qm {

class DBStreamer;

// A note loaded without windows, composed for printing: every box, the wagon and container
// statements, the cargo list and the additional sheet.
struct ComposedForPrint {
    QString excludedPages; // the attachment pages the composition did not need ("smgs07vag,smgs07dop")
    QStringList losses;    // what the composition could not put on the form, in the interface language
};

// Composes the note whose working datasets are registered under the prefix. False with the clerk's
// reason.
bool ComposeForPrint(DBStreamer* db, const QString& prefix, ComposedForPrint* result, QString* error);

// Writes the box print parameters of the note loaded under the prefix (its key hid) into the database
// at once, as a whole or not at all. False with the clerk's reason.
bool SavePrintParameters(DBStreamer* db, const QString& prefix, qlonglong hid, QString* error);

// "Печать документа" on a note of the list: loads it without windows, composes it, tells what does
// not fit on the form, opens the print dialog, saves the box font sizes the clerk kept there, and frees
// the note's datasets when it closes. Every failure is told to the clerk.
void PrintNoteCommand(QWidget* owner, DBStreamer* db, qlonglong hid);

} // namespace qm
