#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qm {

class DBAlias;

// The classes of column values that the rest of the program (and the exchange file) tells apart.
enum class FieldClass { Text, Integer, Decimal, Float, DateTime, Other };

// Field type codes that callers pass to DBAlias::AddField.
namespace FieldType {
constexpr int Integer = 3;
constexpr int Float = 6;
constexpr int DateTime = 11;
constexpr int WideString = 24; // text with a size in characters
constexpr int LargeInt = 25;
constexpr int FmtBcd = 37;   // exact decimal (precision, scale)
constexpr int WideMemo = 39; // long text, size 0
} // namespace FieldType

// Description of one column.
struct FieldDef {
    QString name; // as the database or the caller named it (upper case by convention)
    FieldClass cls = FieldClass::Text;
    int size = 0;      // characters for text, 0 = long text
    int precision = 0; // digits for exact decimals
    int scale = 0;     // digits after the point for exact decimals
    bool memo = false; // long text
    bool autoIncrement = false;
    bool primaryKey = false;
    QString baseTable;  // the table the column comes from (live queries)
    QString baseColumn; // its name there
};

// A column of a named dataset; reads and writes the dataset's current row (or its pending row).
// Values: null is an invalid QVariant; integers are qlonglong, exact decimals keep their digits as
// QString, date-times are QDateTime (dates QDate), texts QString, binary data QByteArray.
class DBField {
public:
    DBField(DBAlias* owner, int index) : owner_(owner), index_(index) {}

    const FieldDef& Def() const;
    QString FieldName() const { return Def().name; }
    FieldClass Class() const { return Def().cls; }
    int Index() const { return index_; }

    QVariant Value() const;
    bool IsNull() const;
    QString AsString() const;
    qlonglong AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;

    // Sets the value of the pending row; raises DBError when no row is in insert or edit state.
    void SetValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }

private:
    friend class DBAlias;
    DBAlias* owner_;
    int index_;
};

// Converts a value to the class of a column (text "12" into an integer column becomes 12).
QVariant CoerceValue(const QVariant& value, const FieldDef& def);
// The text a value shows in a grid or search.
QString DisplayText(const QVariant& value);

} // namespace qm
