#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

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

// Builds the list "smgs_list": one row per note of the range with its languages, stations,
// parties, wagons, containers and cargo folded into multi-line cells, ordered by date and number.
// The notes are read in slices of `sliceRows` layers by key, each row appended once with its cells
// complete, so that memory stays bounded by one slice besides the list. Returns none when the list
// cannot be made (no connection); a failing item query leaves its cells empty.
constexpr int kListSliceRows = 12288;
DBAlias* RefreshDocumentList(DBStreamer* db, const ListRange& range, int sliceRows = kListSliceRows);

} // namespace qm
