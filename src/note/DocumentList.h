#pragma once

#include "NoteListRow.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace qm {

class DBAlias;
class DBStreamer;

// The date range of the list: either end may be switched off.
struct ListRange {
    bool fromChecked = true;
    QDate from;
    bool toChecked = false;
    QDate to;
};

// The texts of the list's folded cells. A further line goes in with a line feed only when the
// cell already holds text, so an empty value of a child layer adds an empty line and the lines of
// the language, station and party cells stay level with each other.
QString AddLine(const QString& cell, const QString& line);
// The non-empty parts joined with one blank.
QString JoinParts(const QStringList& parts);

// The query of the notes of a range (every layer), and the two conditions that pick the notes'
// items: S for wagons and containers, C for cargo.
QString DocumentListQuery(const ListRange& range);
QString ItemNotesQuery(const ListRange& range);
QString CargoNotesCondition(const ListRange& range);

constexpr int kListSliceRows = 12288;

// Takes the rows of the list as they are read: first none, then one slice's rows at a time, with
// how many of the range's `total` layers have been read. Returns false to stop reading.
using ListRowsSink = std::function<bool(std::vector<NoteListRow>&& rows, qint64 done, qint64 total)>;

// Reads one row per note of the range with its languages, stations, parties, wagons, containers and
// cargo folded into multi-line cells. The notes are read in slices of `sliceRows` layers by key, each
// row delivered once with its cells complete, so that memory stays bounded by one slice besides the
// list. Needs nothing but the connection, so it may run on a connection of its own in another
// thread. False when reading cannot start (no connection); a failing item query leaves its cells
// empty.
bool ReadDocumentList(DBStreamer* db, const ListRange& range, const ListRowsSink& sink,
                      int sliceRows = kListSliceRows);

// The empty list "smgs_list" with its columns and indexes; none without a connection. A list
// registered under that name must have been taken away first.
DBAlias* NewDocumentList(DBStreamer* db);
// Appends rows to the list as they come (their texts are moved out).
void AppendListRows(DBAlias* list, std::vector<NoteListRow>& rows);
// Puts the list in the order it is shown in (date and number, oldest first), on its first row.
void OrderDocumentList(DBAlias* list);

// Builds the list "smgs_list" of the range at once on the given connection, ordered by date and
// number. Returns none when the list cannot be made (no connection).
DBAlias* RefreshDocumentList(DBStreamer* db, const ListRange& range, int sliceRows = kListSliceRows);

} // namespace qm
