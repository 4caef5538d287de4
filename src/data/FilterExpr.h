#pragma once

#include "CellStore.h"
#include "DBField.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace qm {

// A parsed filter expression over the columns of a dataset:
//   comparisons = != <> < <= > >= between columns, numbers and quoted texts,
//   LIKE and NOT LIKE with % and _ (a backslash takes the next character as it is),
//   IS [NOT] NULL, [NOT] IN (...), AND, OR, NOT, parentheses.
// Texts compare without regard to letter case; a text compared with a number column compares as a
// number (HID='5' on an integer column is HID=5, MNET<'8,5' reads the comma as the decimal point);
// moments compare by the wall clock. Nulls satisfy no comparison. A comparison of a column with
// constants is compiled once, at Parse, into a test on that column's cells.
class FilterExpr {
public:
    struct Node;

    // Parses the expression against the columns; returns null and sets *error when it is malformed
    // or names an unknown column.
    static std::unique_ptr<FilterExpr> Parse(const QString& text, const std::vector<FieldDef>& fields,
                                             QString* error);
    ~FilterExpr();

    bool Matches(const CellStore& store, RowId row) const;
    // Whether the expression reads the column.
    bool Uses(int column) const;

private:
    FilterExpr();
    std::unique_ptr<Node> root_;
    std::vector<int> columns_;
};

// Escapes a text for use inside a quoted literal of a filter expression.
QString FilterQuote(const QString& text);
// The same for a text inside a LIKE pattern: its %, _ and \ match themselves.
QString FilterLikeQuote(const QString& text);

} // namespace qm
