#pragma once

// The parsed form of a filter expression, shared by its parser (FilterExpr.cpp) and its evaluation
// (FilterEval.cpp).

#include "CellStore.h"
#include "FilterExpr.h"

#include <string>
#include <vector>

namespace qm {

enum class FilterCmp { Eq, Ne, Lt, Le, Gt, Ge };

struct FilterExpr::Node {
    enum Kind { And, Or, Not, Compare, Like, IsNullTest, In, Constant } kind;
    // An operand: a column (index >= 0) or a constant.
    struct Operand {
        int column = -1;
        QVariant value;
        FieldClass cls = FieldClass::Text;
    };
    std::unique_ptr<Node> a, b;
    Operand left, right;
    std::vector<Operand> list;
    FilterCmp cmp = FilterCmp::Eq;
    bool negate = false;
    bool constant = false;

    // LIKE: the shapes worth a fast path; likeCore is the pattern's letters with escapes resolved.
    enum LikeShape { General, Exact, Prefix, Suffix, Contains } shape = General;
    QString likeCore;

    // The test compiled once for a column compared with constants; rows whose cell does not fit the
    // column's kind fall back to the evaluation on values.
    enum class Fast { None, Null, Int, Real, Decimal, Moment, Text, Like, InInt, InText } fast = Fast::None;
    int column = -1;
    qint64 integer = 0;
    double number = 0;
    std::string text; // a text constant, case-folded UTF-8
    bool textAscii = false;
    std::vector<qint64> ints;
    std::vector<std::string> texts;

    explicit Node(Kind k) : kind(k) {}

    bool Eval(const CellStore& s, RowId r) const;
    // Works out the fast test of this node and of the nodes below it.
    void Compile(const std::vector<FieldDef>& fields);

    static bool AsNumber(const QVariant& v, double* out);
    static bool AsDateTime(const QVariant& v, QDateTime* out);
    static bool Numeric(FieldClass c) {
        return c == FieldClass::Integer || c == FieldClass::Decimal || c == FieldClass::Float;
    }

private:
    int EvalFast(const CellStore& s, RowId r) const; // 1 true, 0 false, -1 undecided
    bool EvalValues(const CellStore& s, RowId r) const;
    bool Holds(int order) const;
    bool FoldedEquals(std::string_view cell, const std::string& folded, bool ascii) const;
    bool LikeFast(std::string_view cell) const;
};

// Whether a text matches a LIKE pattern: % any run, _ one character, \ takes the next one as it is;
// letters compare without regard to case.
bool LikeMatch(const QString& text, const QString& pattern);

} // namespace qm
