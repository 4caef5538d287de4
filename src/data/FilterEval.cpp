// Evaluating a filter over the cells of a dataset. A comparison of a column with constants is
// compiled once into a test on that column's typed cells; everything else (two columns, cells that
// do not fit their column's kind) is evaluated on values.
#include "FilterNode.h"

#include "ParseNumber.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>

namespace qm {

namespace {

// Both an invalid value and a typed null count as null here, so a null cell of any type fails
// comparisons.
bool IsNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// The text a value holds, read in place when it is a text.
const QString& TextOf(const QVariant& v, QString* scratch) {
    // Returns a reference into the variant itself when it holds a QString; otherwise the display
    // text is built into scratch. Either way the reference lives only as long as v or scratch.
    if (v.typeId() == QMetaType::QString) return *static_cast<const QString*>(v.constData());
    *scratch = DisplayText(v);
    return *scratch;
}

// Gives -1, 0 or 1 using only < and >, so the same template orders integers, doubles and
// QDateTime.
template <typename T> int Sign(T a, T b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Lowers ASCII capitals only; bytes of multi-byte UTF-8 sequences pass unchanged.
inline unsigned char Lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// ASCII texts without regard to case.
bool AsciiEq(const char* a, const char* b, size_t n) {
    // Only a is lowered, so b must already be folded. AsciiEq("ABc", "abc", 3) holds, but
    // AsciiEq("abc", "ABC", 3) does not.
    for (size_t i = 0; i < n; ++i)
        if (Lower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
    return true;
}

QString Decode(std::string_view t) {
    return QString::fromUtf8(t.data(), qsizetype(t.size()));
}

std::string Utf8(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

} // namespace

// Matches a SQL LIKE pattern case-insensitively by folding each character. When a step fails, it
// backtracks to the last % and lets that % absorb one more character. For pattern "%b_" and text
// "abbc", the first try stops at "c" after "bb". The % then takes "ab", and "b" and "_" take "bc".
bool LikeMatch(const QString& text, const QString& pattern) {
    // The pattern as items: a letter (escaped or not), or a wildcard.
    struct Item {
        QChar c;
        // A backslash before the last character makes that character a plain letter, even when it
        // is % or _. A trailing lone backslash is itself a letter.
        char wild; // 0 letter, '%' any run, '_' one character
    };
    std::vector<Item> items;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size())
            items.push_back({pattern[++i], 0});
        else if (c == '%' || c == '_')
            items.push_back({c, char(c.unicode())});
        else
            items.push_back({c, 0});
    }
    // starP is SIZE_MAX until a % has been passed, so there is nothing to backtrack to before
    // then.
    size_t p = 0, starP = SIZE_MAX;
    qsizetype t = 0, starT = 0;
    const qsizetype tn = text.size();
    const size_t pn = items.size();
    while (t < tn) {
        if (p < pn && items[p].wild == '%') {
            starP = p++;
            starT = t;
            continue;
        }
        if (p < pn && (items[p].wild == '_' || items[p].c.toCaseFolded() == text[t].toCaseFolded())) {
            ++p;
            ++t;
            continue;
        }
        // Retry just after the last %, with the text start moved one character further than
        // before.
        if (starP != SIZE_MAX) {
            p = starP + 1;
            t = ++starT;
            continue;
        }
        return false;
    }
    // Trailing % items match the empty rest of the text.
    while (p < pn && items[p].wild == '%')
        ++p;
    return p == pn;
}

// Reads a LongLong exactly through its storage. A text goes through ParseNumber and fails when it
// is not a number; any other type is first turned into text.
bool FilterExpr::Node::AsNumber(const QVariant& v, double* out) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
        *out = double(*static_cast<const qlonglong*>(v.constData()));
        return true;
    case QMetaType::Int:
        *out = v.toInt();
        return true;
    case QMetaType::Double:
        *out = v.toDouble();
        return true;
    case QMetaType::Bool:
        *out = v.toBool() ? 1 : 0;
        return true;
    case QMetaType::QString:
        return ParseNumber(*static_cast<const QString*>(v.constData()), out);
    default:
        return ParseNumber(v.toString(), out);
    }
}

// Moments compare by the wall clock, as the database holds them.
bool FilterExpr::Node::AsDateTime(const QVariant& v, QDateTime* out) {
    // Coerces through a DateTime field, then relabels the date and time as UTC without converting
    // them. Two moments therefore compare by their written clock. A plain date becomes midnight.
    FieldDef def;
    def.cls = FieldClass::DateTime;
    const QVariant c = CoerceValue(v, def);
    if (c.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = c.toDateTime();
        *out = QDateTime(dt.date(), dt.time(), Qt::UTC);
        return dt.isValid();
    }
    if (c.typeId() == QMetaType::QDate) {
        *out = QDateTime(c.toDate(), QTime(0, 0), Qt::UTC);
        return c.toDate().isValid();
    }
    return false;
}

// Turns a three-way order into the node's comparison. For example, order -1 with Le gives true.
bool FilterExpr::Node::Holds(int order) const {
    switch (cmp) {
    case FilterCmp::Eq:
        return order == 0;
    case FilterCmp::Ne:
        return order != 0;
    case FilterCmp::Lt:
        return order < 0;
    case FilterCmp::Le:
        return order <= 0;
    case FilterCmp::Gt:
        return order > 0;
    case FilterCmp::Ge:
        return order >= 0;
    }
    return false;
}

namespace {

using Operand = FilterExpr::Node::Operand;

// Picks how to order two values from the classes of both operands. If either side is numeric, two
// LongLongs compare exactly and other values compare as doubles when both parse. If either side is
// DateTime, both are compared as moments when both convert. Otherwise the folded UTF-8 texts are
// compared. So a text "10" against an Integer 9 gives 1, where text order would give -1.
int Order(const Operand& lo, const QVariant& l, const Operand& ro, const QVariant& r) {
    if (FilterExpr::Node::Numeric(lo.cls) || FilterExpr::Node::Numeric(ro.cls)) {
        if (l.typeId() == QMetaType::LongLong && r.typeId() == QMetaType::LongLong)
            return Sign(*static_cast<const qlonglong*>(l.constData()),
                        *static_cast<const qlonglong*>(r.constData()));
        double x, y;
        if (FilterExpr::Node::AsNumber(l, &x) && FilterExpr::Node::AsNumber(r, &y)) return Sign(x, y);
    }
    if (lo.cls == FieldClass::DateTime || ro.cls == FieldClass::DateTime) {
        QDateTime x, y;
        if (FilterExpr::Node::AsDateTime(l, &x) && FilterExpr::Node::AsDateTime(r, &y)) return Sign(x, y);
    }
    QString xs, ys;
    return CompareFolded(Utf8(TextOf(l, &xs)), Utf8(TextOf(r, &ys)));
}

// A column operand reads its cell in row r; a constant operand yields its fixed value.
QVariant Get(const Operand& o, const CellStore& s, RowId r) {
    return o.column >= 0 ? s.Column(o.column).Value(r) : o.value;
}

} // namespace

bool FilterExpr::Node::EvalValues(const CellStore& s, RowId r) const {
    switch (kind) {
    case IsNullTest: {
        const bool isNull = IsNull(Get(left, s, r));
        return negate ? !isNull : isNull;
    }
    case Compare: {
        const QVariant l = Get(left, s, r);
        const QVariant v = Get(right, s, r);
        // A null on either side makes the comparison false, whatever cmp is.
        if (IsNull(l) || IsNull(v)) return false;
        return Holds(Order(left, l, right, v));
    }
    case Like: {
        const QVariant l = Get(left, s, r);
        // A null cell fails LIKE and NOT LIKE alike, because the check comes before negate is
        // applied.
        if (IsNull(l)) return false;
        QString scratch, patternScratch;
        const QString& t = TextOf(l, &scratch);
        bool m = false;
        switch (shape) {
        // The shaped cases use likeCore, the pattern with its wildcards and escapes stripped. Only
        // General reads the pattern operand for each row, so that operand may be a column.
        case Exact:
            m = t.compare(likeCore, Qt::CaseInsensitive) == 0;
            break;
        case Prefix:
            m = t.startsWith(likeCore, Qt::CaseInsensitive);
            break;
        case Suffix:
            m = t.endsWith(likeCore, Qt::CaseInsensitive);
            break;
        case Contains:
            m = t.contains(likeCore, Qt::CaseInsensitive);
            break;
        case General:
            m = LikeMatch(t, TextOf(Get(right, s, r), &patternScratch));
            break;
        }
        return negate ? !m : m;
    }
    case In: {
        const QVariant l = Get(left, s, r);
        if (IsNull(l)) return false;
        bool found = false;
        for (const Operand& o : list) {
            const QVariant v = Get(o, s, r);
            // Null items in the list never match, and each item is ordered with the rules of
            // Order. For example, 10 IN ('10') is found.
            if (!IsNull(v) && Order(left, l, o, v) == 0) {
                found = true;
                break;
            }
        }
        return negate ? !found : found;
    }
    default:
        return false;
    }
}

// folded must already be case-folded. When both texts are ASCII, equality is a bytewise check of
// equal lengths with the cell lowered; otherwise CompareFolded decides.
bool FilterExpr::Node::FoldedEquals(std::string_view cell, const std::string& folded, bool ascii) const {
    if (ascii && IsAscii(cell))
        return cell.size() == folded.size() && AsciiEq(cell.data(), folded.data(), cell.size());
    return CompareFolded(cell, folded) == 0;
}

// text holds the folded UTF-8 core that Compile set, and textAscii says whether it is ASCII. The
// byte loops run only when the cell is ASCII too. Otherwise the cell is decoded and Qt's
// case-insensitive matching is used.
bool FilterExpr::Node::LikeFast(std::string_view cell) const {
    if (shape == Exact) return FoldedEquals(cell, text, textAscii);
    if (textAscii && IsAscii(cell)) {
        const size_t n = text.size();
        // A cell shorter than the core cannot start with it, end with it or contain it.
        if (cell.size() < n) return false;
        switch (shape) {
        case Prefix:
            return AsciiEq(cell.data(), text.data(), n);
        case Suffix:
            return AsciiEq(cell.data() + cell.size() - n, text.data(), n);
        case Contains:
            for (size_t i = 0; i + n <= cell.size(); ++i)
                if (AsciiEq(cell.data() + i, text.data(), n)) return true;
            return false;
        default:
            break;
        }
    }
    const QString t = Decode(cell);
    switch (shape) {
    case Prefix:
        return t.startsWith(likeCore, Qt::CaseInsensitive);
    case Suffix:
        return t.endsWith(likeCore, Qt::CaseInsensitive);
    case Contains:
        return t.contains(likeCore, Qt::CaseInsensitive);
    default:
        // General shape: the constant pattern is matched in full with LikeMatch.
        return LikeMatch(t, right.value.toString());
    }
}

// Returns 1 or 0 when the typed cell decides the row. It returns -1 to make Eval fall back to
// EvalValues: for a cell marked odd, an unparseable decimal text, or a fast kind it does not
// handle.
int FilterExpr::Node::EvalFast(const CellStore& s, RowId r) const {
    const CellColumn& col = s.Column(column);
    if (fast == Fast::Null) {
        const bool isNull = col.IsNull(r);
        return negate ? !isNull : isNull;
    }
    if (col.IsNull(r)) return 0; // nulls satisfy no comparison, IN or LIKE (NOT LIKE either)
    if (col.HasOdd() && col.Odd(r)) return -1;
    switch (fast) {
    case Fast::Int:
        return Holds(Sign(col.Int(r), integer));
    case Fast::Real:
        // A Real test on an Integer column widens each cell to double. For example, cell 3 against
        // 2.5 with Gt holds.
        return Holds(Sign(col.Kind() == CellKind::Integer ? double(col.Int(r)) : col.Real(r), number));
    case Fast::Decimal: {
        double d;
        if (!ParseNumber(col.Text(r), &d)) return -1;
        return Holds(Sign(d, number));
    }
    case Fast::Moment:
        // integer already holds MomentMs of the encoded constant, so both sides are in the same
        // unit.
        return Holds(Sign(MomentMs(col.Int(r)), integer));
    case Fast::Text:
        if (cmp == FilterCmp::Eq || cmp == FilterCmp::Ne)
            return FoldedEquals(col.Text(r), text, textAscii) == (cmp == FilterCmp::Eq);
        return Holds(CompareFolded(col.Text(r), text));
    case Fast::Like:
        // XOR with negate: a match under NOT LIKE yields 0.
        return LikeFast(col.Text(r)) != negate;
    case Fast::InInt:
        // The IN list is searched linearly. An empty list finds nothing, so NOT IN with an empty
        // list holds.
        return (std::find(ints.begin(), ints.end(), col.Int(r)) != ints.end()) != negate;
    case Fast::InText: {
        const std::string_view cell = col.Text(r);
        bool found = false;
        for (const std::string& t : texts)
            if ((found = FoldedEquals(cell, t, IsAscii(t)))) break;
        return found != negate;
    }
    default:
        return -1;
    }
}

// And and Or short-circuit, so b is not evaluated once a decides. A fast result of 0 or 1 is
// final; -1 falls through to the value path.
bool FilterExpr::Node::Eval(const CellStore& s, RowId r) const {
    switch (kind) {
    case And:
        return a->Eval(s, r) && b->Eval(s, r);
    case Or:
        return a->Eval(s, r) || b->Eval(s, r);
    case Not:
        return !a->Eval(s, r);
    case Constant:
        return constant;
    default:
        break;
    }
    if (fast != Fast::None) {
        const int f = EvalFast(s, r);
        if (f >= 0) return f == 1;
    }
    return EvalValues(s, r);
}

// Runs after parsing and compiles the children first. For a leaf that tests one column, it chooses
// a fast kind and precomputes its constant. When nothing fits, fast is left as it was and the leaf
// is evaluated on values.
void FilterExpr::Node::Compile(const std::vector<FieldDef>& fields) {
    if (a) a->Compile(fields);
    if (b) b->Compile(fields);
    const auto kindOf = [&](int c) { return CellKindOf(fields[size_t(c)].cls); };
    const auto setText = [&](const QString& t) {
        text = FoldUtf8(Utf8(t));
        textAscii = IsAscii(text);
    };
    switch (kind) {
    case IsNullTest:
        if (left.column >= 0) {
            fast = Fast::Null;
            column = left.column;
        }
        return;
    case Like:
        // Only a constant pattern on a Text column takes the fast path; a pattern taken from a
        // column stays on values.
        if (left.column >= 0 && right.column < 0 && kindOf(left.column) == CellKind::Text) {
            fast = Fast::Like;
            column = left.column;
            setText(likeCore);
        }
        return;
    case In: {
        if (left.column < 0) return;
        const CellKind k = kindOf(left.column);
        // InInt needs an Integer column and every item an integer constant. InText needs a Text
        // column and every item a text constant of Text class. One column item or one mismatched
        // constant keeps the whole list on values.
        bool allInt = k == CellKind::Integer, allText = k == CellKind::Text;
        for (const Operand& o : list) {
            allInt = allInt && o.column < 0 && o.value.typeId() == QMetaType::LongLong;
            allText = allText && o.column < 0 && o.cls == FieldClass::Text &&
                      o.value.typeId() == QMetaType::QString;
        }
        column = left.column;
        if (allInt) {
            fast = Fast::InInt;
            for (const Operand& o : list)
                ints.push_back(o.value.toLongLong());
        } else if (allText) {
            fast = Fast::InText;
            for (const Operand& o : list)
                texts.push_back(FoldUtf8(Utf8(o.value.toString())));
        }
        return;
    }
    case Compare:
        break;
    default:
        return;
    }
    // A column against a constant; a constant on the left turns the comparison round.
    if ((left.column >= 0) == (right.column >= 0)) return;
    // Swapping the operands must mirror the comparison: 5 < x becomes x > 5. Eq and Ne read the
    // same both ways.
    if (left.column < 0) {
        std::swap(left, right);
        switch (cmp) {
        case FilterCmp::Lt:
            cmp = FilterCmp::Gt;
            break;
        case FilterCmp::Le:
            cmp = FilterCmp::Ge;
            break;
        case FilterCmp::Gt:
            cmp = FilterCmp::Lt;
            break;
        case FilterCmp::Ge:
            cmp = FilterCmp::Le;
            break;
        default:
            break;
        }
    }
    column = left.column;
    const QVariant& v = right.value;
    // This reads the constant's parsed class, which Settle does not change, even when Settle has
    // rewritten the value.
    const bool numericLiteral = Numeric(right.cls);
    const bool isInt = v.typeId() == QMetaType::LongLong, isReal = v.typeId() == QMetaType::Double;
    switch (kindOf(column)) {
    // A long long constant compares exactly with integer cells. A double constant widens the
    // cells, so x < 2.5 works on an Integer column.
    case CellKind::Integer:
        if (isInt) {
            fast = Fast::Int;
            integer = v.toLongLong();
        } else if (isReal) {
            fast = Fast::Real;
            number = v.toDouble();
        }
        break;
    case CellKind::Real:
        if (isInt || isReal) {
            fast = Fast::Real;
            number = v.toDouble();
        }
        break;
    case CellKind::Decimal:
        if (isInt || isReal) {
            fast = Fast::Decimal;
            number = v.toDouble();
        }
        break;
    case CellKind::Moment: {
        qint64 raw;
        // A numeric literal never takes the moment path; such comparisons go through Order on
        // values.
        if (!numericLiteral && EncodeMoment(v, &raw)) {
            fast = Fast::Moment;
            integer = MomentMs(raw);
        }
        break;
    }
    case CellKind::Text:
        // A number compared with a text column compares as a number where the cell is one.
        if (!numericLiteral && v.typeId() == QMetaType::QString) {
            fast = Fast::Text;
            setText(v.toString());
        }
        break;
    // Variant columns have no typed cells to test, so they always use the value path.
    case CellKind::Variant:
        break;
    }
}

} // namespace qm
