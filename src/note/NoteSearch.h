#pragma once

#include "DocumentList.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

class DBStreamer;

// Finding a note in the whole database by what the clerk knows of it, whatever the list's range.

// What a note was found by.
enum class NoteMatchKind { Number = 1, Wagon, Container, Seal, Sender };

struct NoteMatch {
    NoteMatchKind kind;
    QString value; // the note's own text that matched
};

// A note found: its main layer's row and everything that matched in it.
struct FoundNote {
    qlonglong hid = 0;
    QDateTime date;
    QString number;
    QString sender;
    QString stationFrom;
    QString stationTo;
    std::vector<NoteMatch> matches;
};

// At most this many matches are read; the newest notes come first.
constexpr int kFoundNotesCap = 500;

// The one SELECT that finds notes by a text, every branch through an index: the consignment number,
// wagon and container numbers (also a container's owner prefix and number typed together,
// "CSQU3054383") and seal signs beginning with the text; the sender's name in any layer or code
// beginning with it, or a name or seal sign holding words that begin with the words of the text.
// Empty when the text is blank. Its rows: HID, SMGSDAT, SMGS, SNAME, STATIONON, STATIONNN of the
// main layer, KIND (a NoteMatchKind) and VAL (what matched), newest note first.
QString FindNotesQuery(DBStreamer* db, const QString& text, int cap = kFoundNotesCap);

// The notes the query finds, one per note with its matches in the order of their kinds. False, with
// the server's words in `error`, when the query failed; a blank text finds nothing.
bool FindNotes(DBStreamer* db, const QString& text, std::vector<FoundNote>* found, QString* error = nullptr);

// The list's range moved so that it shows a note of `date`: kept when it shows it already; otherwise
// it starts on that day and keeps its length (an open end counted up to today), with both ends set.
ListRange RangeShowing(const ListRange& range, const QDate& date, const QDate& today);

} // namespace qm
