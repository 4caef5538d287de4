#pragma once

#include "DBField.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace qm {

// A parsed filter expression over the columns of a dataset:
//   comparisons = != <> < <= > >= between columns, numbers and quoted texts,
//   LIKE and NOT LIKE with % and _ (a backslash before a character makes it plain), IS [NOT] NULL, [NOT] IN
//   (...), AND, OR, NOT, parentheses.
// Texts compare without regard to letter case; a text compared with a number column compares as a
// number (HID='5' on an integer column is HID=5). Nulls satisfy no comparison.
class FilterExpr {
public:
    struct Node;

    // Parses the expression against the columns; returns null and sets *error when it is malformed
    // or names an unknown column.
    static std::unique_ptr<FilterExpr> Parse(const QString& text, const std::vector<FieldDef>& fields,
                                             QString* error);
    ~FilterExpr();

    bool Matches(const std::vector<QVariant>& row) const;
    // Whether the expression reads the column.
    bool Uses(int column) const;

private:
    FilterExpr();
    std::unique_ptr<Node> root_;
    std::vector<int> columns_;
};

// Makes "%", "_" and the backslash of a text stand for themselves in a LIKE pattern.
QString LikeEscape(const QString& text);
// Escapes a text for use inside a quoted literal of a filter expression.
QString FilterQuote(const QString& text);

} // namespace qm
