#pragma once

#include "ExchangeTypes.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qm {

// One row read from an exchange file: a value per column of the receiving table (null where the file
// has none), keys and links already turned into temporary keys (negated). Keys belong to the file
// they came from: every office starts counting at 1, so rows of two files never meet by their keys.
struct ImportRow {
    std::vector<QVariant> values;
    int file = 0; // position of the file it came from
};

struct ImportTable {
    std::vector<ColumnInfo> columns;         // the receiving table's columns
    std::vector<ImportRow> rows;             // in the order read
    QHash<QPair<int, qlonglong>, int> byKey; // (file, HID) -> position in rows
    int Column(const QString& upperName) const;
    // The row of the file with that HID; -1 when none.
    int Find(int file, qlonglong key) const { return byKey.value({file, key}, -1); }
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

// Limits that keep a hostile file from exhausting the machine.
struct ReaderLimits {
    int maxDepth = 16;                 // element nesting
    qsizetype maxValueChars = 1 << 20; // characters of one value
    qsizetype maxRows = 2000000;       // rows of one command
};

// Adds the rows of one exchange file to the set. Element names are compared without regard to case;
// unknown elements and tables are skipped; a file without a "doc" root adds nothing. False with the
// reason in the clerk's words on anything that is not a well-formed exchange file with sound values
// (the set may then hold part of the file and must not be written).
bool ReadExchangeFile(const QString& fileName, ImportSet* set, QString* error,
                      const ReaderLimits& limits = {});
// The same over bytes already in memory (fileName names them in messages).
bool ReadExchangeData(const QByteArray& data, const QString& fileName, ImportSet* set, QString* error,
                      const ReaderLimits& limits = {});

} // namespace qm
