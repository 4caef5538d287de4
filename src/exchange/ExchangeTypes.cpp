/*
 * Describes the receiving database's note tables for the exchange reader. kTypes maps each MariaDB
 * data type to an exchange class and a signed range, which TypeOfColumn widens for unsigned
 * columns. LoadNoteColumns reads information_schema into one ColumnInfo list per note table,
 * indexed through NoteTableIndex. It fails unless every note table ends up with a whole-number HID
 * column.
 */
#include "ExchangeTypes.h"

#include "DBError.h"
#include "DBStreamer.h"
#include "NoteTables.h"

#include <limits>

namespace qm {

namespace {

// Each constant is the size of the signed minimum, so a range runs from -k to k-1; tinyint, for
// example, gives -128..127.
constexpr qlonglong kI8 = 128, kI16 = 32768, kI24 = 8388608, kI32 = 2147483648LL;
constexpr qlonglong kLLMax = std::numeric_limits<qlonglong>::max();
constexpr qlonglong kLLMin = std::numeric_limits<qlonglong>::min();

struct TypeRow {
    const char* type;
    ExchangeClass cls;
    qlonglong min, max; // signed range of whole numbers
};

// Every MariaDB column type and its class in the exchange file. Floating columns are numbers whose
// fraction does not travel; DECIMAL keeps its digits; binary data, bits, times of day and the like
// travel as empty values.
const TypeRow kTypes[] = {
    {"tinyint", ExchangeClass::Whole, -kI8, kI8 - 1},
    {"smallint", ExchangeClass::Whole, -kI16, kI16 - 1},
    {"mediumint", ExchangeClass::Whole, -kI24, kI24 - 1},
    {"int", ExchangeClass::Whole, -kI32, kI32 - 1},
    {"bigint", ExchangeClass::Whole, kLLMin, kLLMax},
    {"year", ExchangeClass::Whole, 1901, 2155},
    {"float", ExchangeClass::Whole, -(1LL << 53), 1LL << 53},
    {"double", ExchangeClass::Whole, -(1LL << 53), 1LL << 53},
    {"decimal", ExchangeClass::Decimal, 0, 0},
    {"char", ExchangeClass::Text, 0, 0},
    {"varchar", ExchangeClass::Text, 0, 0},
    {"tinytext", ExchangeClass::Text, 0, 0},
    {"text", ExchangeClass::Text, 0, 0},
    {"mediumtext", ExchangeClass::Text, 0, 0},
    {"longtext", ExchangeClass::Text, 0, 0},
    {"enum", ExchangeClass::Text, 0, 0},
    {"set", ExchangeClass::Text, 0, 0},
    {"date", ExchangeClass::DateTime, 0, 0},
    {"datetime", ExchangeClass::DateTime, 0, 0},
    {"timestamp", ExchangeClass::DateTime, 0, 0},
};

} // namespace

QString TypeCode(ExchangeClass cls) {
    switch (cls) {
    case ExchangeClass::Text:
        return QStringLiteral("C");
    case ExchangeClass::Whole:
    case ExchangeClass::Decimal:
        return QStringLiteral("N");
    case ExchangeClass::DateTime:
        return QStringLiteral("T");
    case ExchangeClass::Unknown:
        break;
    }
    // ExchangeClass::Unknown falls through to this code.
    return QStringLiteral("Unknown");
}

ColumnType TypeOfColumn(const QString& dataType, bool isUnsigned) {
    for (const TypeRow& t : kTypes) {
        if (dataType.compare(QLatin1String(t.type), Qt::CaseInsensitive) != 0) continue;
        ColumnType c{t.cls, t.min, t.max};
        // An unsigned type moves its range up to start at 0 and doubles its span: int becomes
        // 0..2147483647*2+1 = 4294967295. Bigint keeps kLLMax because doubling it would overflow.
        // Year is left alone because its minimum is not negative.
        if (isUnsigned && t.cls == ExchangeClass::Whole && t.min < 0) {
            c.min = 0;
            c.max = t.max == kLLMax ? kLLMax : t.max * 2 + 1;
        }
        return c;
    }
    // A type not in kTypes gives a default-constructed ColumnType.
    return {};
}

int NoteTableIndex(const QString& name) {
    const NoteTableInfo* t = FindNoteTable(name);
    // The table FindNoteTable returns must also carry this name, ignoring case; otherwise the
    // result is -1.
    return t && t->table.compare(name, Qt::CaseInsensitive) == 0 ? int(t->id) : -1;
}

bool IsKeyColumn(const QString& upperName) {
    // The comparison is case-sensitive, so callers pass names already in upper case.
    static const QStringList keys = {"HID", "NAKL", "PARENTID", "WAG", "KONT"};
    return keys.contains(upperName);
}

namespace {

// The columns of the note tables that the condition on TABLE_NAME picks, added to those read before.
bool ReadNoteColumns(DBStreamer* db, const QString& tableCondition,
                     std::vector<std::vector<ColumnInfo>>* tables, QString* error) {
    // Names come back upper-cased so that the exact comparisons in ImportTable::Column and
    // IsKeyColumn match. Ordering by ORDINAL_POSITION keeps the columns in table order.
    DBReader reader(db,
                    QStringLiteral("SELECT UPPER(TABLE_NAME), UPPER(COLUMN_NAME), DATA_TYPE, COLUMN_TYPE, "
                                   "NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH, "
                                   "CHARACTER_OCTET_LENGTH FROM information_schema.COLUMNS "
                                   "WHERE TABLE_SCHEMA=DATABASE() AND %1 "
                                   "ORDER BY TABLE_NAME, ORDINAL_POSITION")
                        .arg(tableCondition));
    if (!reader.Ok()) {
        if (error) *error = reader.Error();
        return false;
    }
    while (reader.Next()) {
        const int t = NoteTableIndex(reader.Text(0));
        // Rows for tables that are not note tables are skipped.
        if (t < 0) continue;
        ColumnInfo c;
        c.name = reader.Text(1);
        const ColumnType type = TypeOfColumn(
            reader.Text(2), reader.Text(3).contains(QLatin1String("unsigned"), Qt::CaseInsensitive));
        c.cls = type.cls;
        c.min = type.min;
        c.max = type.max;
        c.precision = int(reader.Integer(4));
        c.scale = int(reader.Integer(5));
        c.maxChars = reader.Integer(6);
        c.maxBytes = reader.Integer(7);
        // A DATE column makes Convert store a QDate rather than a UTC QDateTime.
        c.dateOnly = reader.Text(2).compare(QLatin1String("date"), Qt::CaseInsensitive) == 0;
        (*tables)[size_t(t)].push_back(c);
    }
    return true;
}

} // namespace

bool LoadNoteColumns(DBStreamer* db, std::vector<std::vector<ColumnInfo>>* tables, QString* error) {
    // A table named exactly is looked up by itself, which is quick; a table the server keeps under
    // another case is then looked for among all of them.
    tables->assign(NoteTables().size(), {});
    // If any table's exact-name query returns no columns, for instance because the server stores
    // the name in another case, the broader query below runs.
    bool allFound = true;
    for (const NoteTableInfo& t : NoteTables()) {
        if (!ReadNoteColumns(db, QStringLiteral("TABLE_NAME='%1'").arg(t.table), tables, error)) return false;
        allFound = allFound && !(*tables)[size_t(NoteTableIndex(t.table))].empty();
    }
    if (!allFound) {
        // The lists are cleared first so that columns found in the first pass are not added a
        // second time.
        tables->assign(NoteTables().size(), {});
        QStringList names;
        for (const NoteTableInfo& t : NoteTables())
            names << QStringLiteral("'%1'").arg(t.table);
        if (!ReadNoteColumns(db,
                             QStringLiteral("UPPER(TABLE_NAME) IN (%1)").arg(names.join(QLatin1Char(','))),
                             tables, error))
            return false;
    }
    // The reader keys, finds and counts rows by HID, so a table without a whole HID column cannot
    // be imported.
    for (size_t t = 0; t < NoteTables().size(); ++t) {
        bool hasKey = false;
        for (const ColumnInfo& c : (*tables)[t])
            hasKey = hasKey || (c.name == QLatin1String("HID") && c.cls == ExchangeClass::Whole);
        if (!hasKey) {
            if (error)
                *error = QStringLiteral("Отсутствует или не доступна указанная таблица.") + QLatin1Char(' ') +
                         NoteTables()[t].table;
            return false;
        }
    }
    return true;
}

} // namespace qm
