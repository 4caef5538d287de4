#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qm {

class DBAlias;

// The classes of column values that the rest of the program (and the exchange file) tells apart.
enum class FieldClass { Text, Integer, Decimal, Float, DateTime, Other };

// The platform's field type codes that callers pass to DBAlias::AddField. The numbers are the
// platform's own; codes not listed make a column of the class Other.
namespace FieldType {
enum Code : int {
    String = 1, // text with a size in characters
    SmallInt = 2,
    Integer = 3,
    Word = 4,
    Boolean = 5,
    Float = 6,
    Currency = 7,
    Bcd = 8, // exact decimal
    Date = 9,
    Time = 10,
    DateTime = 11,
    AutoInc = 14,
    Memo = 16,       // long text
    WideString = 24, // text with a size in characters
    LargeInt = 25,
    FmtBcd = 37,   // exact decimal (precision, scale)
    WideMemo = 39, // long text, size 0
};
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
// A number of a decimal or floating-point column as the clerk writes it: without the zeros after the
// decimal separator that add nothing ("1500.000" is "1500", "12.500" is "12.5"), with the decimal
// separator of the system's locale ("12,5" on a Russian desktop). Any other value: DisplayText.
QString NumberText(const QVariant& value, FieldClass cls);

} // namespace qm
