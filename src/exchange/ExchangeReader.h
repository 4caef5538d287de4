#pragma once

#include "ExchangeTypes.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace qm {

// One row read from an exchange file: a value per column of the receiving table (null where the file
// has none), keys and links already turned into temporary keys (negated). Keys belong to the file
// they came from: every office starts counting at 1, so rows of two files never meet by their keys.
// Its values are held by its table (ImportTable::Value).
struct ImportRow {
    quint32 block = 0; // the block of the table's packed values that holds its values
    quint32 at = 0;    // where they start in it
    quint32 size = 0;  // and how many bytes they take
    int file = 0;      // position of the file it came from
};

// The rows of one table. Only the values the files give are held, packed one after another in the
// order of the columns, in blocks that are filled and never moved, so a row takes about the room it
// takes in the file: a file of many short rows does not grow into a value slot per column of every
// row, nor a file of long texts into copies of them.
struct ImportTable {
    std::vector<ColumnInfo> columns;         // the receiving table's columns
    std::vector<ImportRow> rows;             // in the order read
    QHash<QPair<int, qlonglong>, int> byKey; // (file, HID) -> position in rows
    int Column(const QString& upperName) const;
    // The row of the file with that HID; -1 when none.
    int Find(int file, qlonglong key) const { return byKey.value({file, key}, -1); }

    // A row from a value per column (nulls left out); its position.
    int Add(const std::vector<QVariant>& values, int file);
    QVariant Value(size_t row, size_t column) const;             // null when the file gives none
    void SetValue(size_t row, size_t column, const QVariant& v); // null takes the value out
    std::vector<QVariant> Values(size_t row) const;              // a value per column
    bool SameValues(size_t a, size_t b) const;
    // Whether the row holds just these values (a value per column).
    bool Holds(size_t row, const std::vector<QVariant>& values) const;

private:
    void Store(size_t row, const QByteArray& packed);
    QByteArrayView Packed(size_t row) const;
    std::vector<QByteArray> blocks_; // per value: its column, its kind, the value
};

// The rows of every note table read from one or more files; within a file the same row (same key, same
// values) is taken once.
struct ImportSet {
    std::vector<ImportTable> tables; // in the order of NoteTables()
    QStringList files;
    QStringList warnings; // characters left out of values (file, table, column), in the clerk's words
};

// An empty set for the receiving database's columns.
ImportSet MakeImportSet(const std::vector<std::vector<ColumnInfo>>& columns);

// Limits that keep a hostile or broken file from exhausting the machine; a file beyond them is refused
// as soon as the reading comes to it, with the limit in the message. An exported file holds one note;
// a train of a hundred wagons with containers, seals and cargo in three languages is some two thousand
// rows; the longest text column holds 65,535 bytes.
struct ReaderLimits {
    int maxDepth = 16;                // element nesting
    qsizetype maxValueBytes = 65535;  // bytes of one value (in UTF-8)
    qsizetype maxNotesPerFile = 100;  // notes (main rows of NAKL) in one file
    qsizetype maxRowsPerNote = 10000; // rows of one note, all tables and layers together
    qsizetype maxRows = 2000000;      // rows of one command
};

// Adds the rows of one exchange file to the set. Element names are compared without regard to case;
// unknown elements and tables are skipped; a file without a "doc" root adds nothing. False with the
// reason in the clerk's words on anything that is not a well-formed exchange file with sound values
// (the set may then hold part of the file and must not be written).
// onChunk, when given, is told the bytes of the file read so far after each piece of it; when it
// returns false the reading stops (false, error: the reading was stopped).
bool ReadExchangeFile(const QString& fileName, ImportSet* set, QString* error,
                      const ReaderLimits& limits = {}, const std::function<bool(qint64)>& onChunk = {});
// The same over bytes already in memory (fileName names them in messages).
bool ReadExchangeData(const QByteArray& data, const QString& fileName, ImportSet* set, QString* error,
                      const ReaderLimits& limits = {});

} // namespace qm
