#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace qm {

class DBStreamer;

// How a column travels in an exchange file, by its type in the database.
//   Text     "C"  the text as it stands
//   Whole    "N"  a whole number (fractions of floating columns are rounded half to even)
//   Decimal  "N"  an exact decimal that keeps its fraction (masses, print sizes)
//   DateTime "T"  "dd.mm.yyyy hh:nn:ss"
//   Unknown  "Unknown", always empty
enum class ExchangeClass { Text, Whole, Decimal, DateTime, Unknown };

// The type code written in the file's types element.
QString TypeCode(ExchangeClass cls);

// The class of a MariaDB column type (the DATA_TYPE of information_schema, any letter case), with the
// range of whole numbers it holds. Every type of the note tables is in one table here.
struct ColumnType {
    ExchangeClass cls = ExchangeClass::Unknown;
    qlonglong min = 0, max = 0; // whole numbers: the values the column holds
};
ColumnType TypeOfColumn(const QString& dataType, bool isUnsigned);

// One column of a note table as the database describes it.
struct ColumnInfo {
    QString name; // upper case
    ExchangeClass cls = ExchangeClass::Unknown;
    qlonglong min = 0, max = 0;   // whole numbers
    int precision = 0, scale = 0; // exact decimals
    qlonglong maxChars = 0;       // texts: characters (0 = no limit known)
    qlonglong maxBytes = 0;       // texts: bytes in UTF-8 (0 = no limit known)
    bool dateOnly = false;        // a date without a time of day
};

// The place of a note table (NoteTables(), the order of the file) by its name in any letter case;
// -1 when not a note table.
int NoteTableIndex(const QString& name);

// The columns of every note table in the database's order; false with the reason when the database
// cannot describe them.
bool LoadNoteColumns(DBStreamer* db, std::vector<std::vector<ColumnInfo>>* tables, QString* error);

// Key and link columns: their values in a file are keys of the exporting database.
bool IsKeyColumn(const QString& upperName);

} // namespace qm
