#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace qm {

class DBStreamer;

// One column of the view row "nakl_view": a box part of the printed note.
struct ViewColumn {
    QString name; // "G1_1", "G19_2_3"
    int size = 0; // characters; 0 for a long text
};

// The box columns of "nakl_view" in their order (the key HID, which comes first, not included).
const QVector<ViewColumn>& NaklViewColumns();

// The item view datasets (suffixes after the alias prefix) that the item grids show.
const QStringList& ItemViewSuffixes();

// Every box of a box list, in the order of the form ("G1" … "G64"), and the columns of "nakl_view"
// each writes; none for a name that is not a box ("G0").
const QStringList& BoxNames();
QStringList BoxColumns(const QString& box);

// Turns the working dataset "nakl_view" of a note (one column HID, one row with the note's key) into
// the view row: marks it and the item views as never saved, makes the missing item view datasets
// (HID and NAKL, no rows) and adds every box column with one row keeping the note's key. When the box
// columns are there already the dataset is left empty and the next composition makes its row.
// Returns false when "nakl_view" is missing.
bool BuildViewDatasets(DBStreamer* db, const QString& prefix);

} // namespace qm
