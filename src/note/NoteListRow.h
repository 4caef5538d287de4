#pragma once

#include <QString>
#include <QVariant>

namespace qm {

class DBAlias;
class DBStreamer;

// The cells of one note's row of the list of notes, by the same rules as the whole list: the main
// layer's values, every further layer adding its lines (an empty value an empty line, so the cells
// stay level), the wagons and containers of the main layer, and one line per cargo with its names in
// every layer.
struct NoteListRow {
    QVariant hid;
    QVariant smgsdat;
    QVariant smgs;
    QVariant train;
    QVariant status;
    QString langid;
    QString stationo;
    QString stationn;
    QString sname;
    QString rname;
    QString wag;
    QString kont;
    QString gruz;
};

// The row of a note from its datasets: the layers ("nakl", the main row with PARENTID 0 first or
// not), cargo, wagons and containers (each may be none).
NoteListRow BuildNoteListRow(DBAlias* layers, DBAlias* cargo, DBAlias* wagons, DBAlias* containers);

// Puts the row into the list: the row with the note's key when there is one, a new row otherwise.
void WriteNoteListRow(DBAlias* list, const NoteListRow& row);

// Rebuilds the row of the note under the prefix in the list of notes from its working datasets;
// false when there is no list or no note.
bool UpdateNoteListRow(DBAlias* list, DBStreamer* db, const QString& prefix);

} // namespace qm
