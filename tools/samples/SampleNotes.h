#pragma once

#include <QDate>

namespace qm {

class DBStreamer;

// Inserts `count` notes with believable contents: each note has the layers RUS, ENG and (every
// third one) DEU, two wagons, two containers and three cargo lines in every layer; their dates are
// spread evenly over `days` days ending with `last`, in the order the notes are made (newer notes,
// higher keys). Returns the HID of the first main row inserted.
// Rows are written many to a statement under keys counted on from each table's highest, in
// transactions of ten thousand notes.
qlonglong InsertSampleNotes(DBStreamer* db, int count, const QDate& last, int days, int seed = 1);

} // namespace qm
