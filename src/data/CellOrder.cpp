// The one ordering of cells: sorting, halving in Locate and the filters all compare through here.
#include "CellStore.h"

#include "ParseNumber.h"

#include <QChar>
#include <cstring>

namespace qm {

namespace {

inline unsigned char FoldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// One code point of UTF-8 at text[*i]; a stray byte stands for itself.
char32_t Decode(std::string_view s, size_t* i) {
    const unsigned char c = static_cast<unsigned char>(s[*i]);
    size_t need = 0;
    char32_t cp = c;
    // Lead bytes C2–DF, E0–EF and F0–F4 start sequences of two, three and four bytes, and keep
    // their low 5, 4 or 3 bits as the top of the code point; any other byte leaves need at 0.
    if (c >= 0xC2 && c < 0xE0) {
        need = 1;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c < 0xF0) {
        need = 2;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c < 0xF5) {
        need = 3;
        cp = c & 0x07;
    }
    // A sequence cut short by the end is not decoded: for "\xC3" alone, 0 + 1 >= 1, so the byte
    // 0xC3 itself is returned and the index moves by one.
    if (need == 0 || *i + need >= s.size()) {
        ++*i;
        return c;
    }
    for (size_t k = 1; k <= need; ++k) {
        const unsigned char x = static_cast<unsigned char>(s[*i + k]);
        if ((x & 0xC0) != 0x80) {
            ++*i;
            return c;
        }
        // Each continuation adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp = (cp << 6) | (x & 0x3F);
    }
    *i += need + 1;
    return cp;
}

// ASCII folds by shifting A–Z; other code points go through Qt's case folding, and FoldUtf8 and
// FoldedPrefix use this same fold, so they agree with CompareFolded.
char32_t Fold(char32_t c) {
    return c < 0x80 ? FoldAscii(static_cast<unsigned char>(c)) : QChar::toCaseFolded(c);
}

// Writes the UTF-8 form of c into out, which needs room for four bytes, and returns the count. A
// stray byte decoded as itself comes back in two bytes: 0xE9 becomes C3 A9.
size_t Encode(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = char(0xC0 | (c >> 6));
        out[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = char(0xE0 | (c >> 12));
        out[1] = char(0x80 | ((c >> 6) & 0x3F));
        out[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (c >> 18));
    out[1] = char(0x80 | ((c >> 12) & 0x3F));
    out[2] = char(0x80 | ((c >> 6) & 0x3F));
    out[3] = char(0x80 | (c & 0x3F));
    return 4;
}

// The first key byte lands highest, so comparing packed numbers orders keys as comparing their
// bytes would.
std::uint64_t Pack(const unsigned char (&key)[8]) {
    std::uint64_t v = 0;
    for (unsigned char k : key)
        v = (v << 8) | k;
    return v;
}

int Sign(qint64 a, qint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}
int Sign(double a, double b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

std::string Utf8Of(const QVariant& v) {
    const QByteArray b =
        (v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : DisplayText(v))
            .toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

// Text that is no number counts as 0, so such a decimal orders with zero.
double NumberOfText(std::string_view t) {
    double d = 0;
    return ParseNumber(t, &d) ? d : 0;
}

} // namespace

bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Compares folded code points, so "ABC" and "abc" give 0; when one text runs out first it is the
// smaller, so "ab" comes before "abc".
int CompareFolded(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[j]);
        // Both bytes ASCII: their folded bytes are compared without decoding. If only one is ASCII
        // both are decoded, and the ASCII code point is below the other.
        if ((x | y) < 0x80) {
            const unsigned char fx = FoldAscii(x), fy = FoldAscii(y);
            if (fx != fy) return fx < fy ? -1 : 1;
            ++i;
            ++j;
            continue;
        }
        const char32_t cx = Fold(Decode(a, &i)), cy = Fold(Decode(b, &j));
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
    if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0) return true;
    return CompareFolded(a, b) == 0;
}

// ASCII bytes are copied folded, other code points decoded, folded and re-encoded, so the result
// can differ in length from the input.
std::string FoldUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char buf[4];
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(char(FoldAscii(c)));
            ++i;
            continue;
        }
        out.append(buf, Encode(Fold(Decode(text, &i)), buf));
    }
    return out;
}

// Folds into at most eight zero-padded key bytes. UTF-8 byte order follows code point order, so
// two unequal keys order their texts as CompareFolded does. "Ab" and "aB" both give
// 0x6162000000000000, with *complete set.
std::uint64_t FoldedPrefix(std::string_view text, bool* complete) {
    unsigned char key[8] = {};
    size_t n = 0, i = 0;
    char buf[4];
    bool zero = false; // a NUL character would look like the padding
    while (i < text.size() && n < 8) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            zero = zero || c == 0;
            key[n++] = FoldAscii(c);
            ++i;
            continue;
        }
        const size_t len = Encode(Fold(Decode(text, &i)), buf);
        if (n + len > 8) { // the character does not fit whole: the key stops within it
            for (size_t k = 0; n < 8; ++k)
                key[n++] = static_cast<unsigned char>(buf[k]);
            *complete = false;
            return Pack(key);
        }
        for (size_t k = 0; k < len; ++k)
            key[n++] = static_cast<unsigned char>(buf[k]);
    }
    *complete = i >= text.size() && !zero;
    return Pack(key);
}

double NumberOfValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong*>(v.constData()));
    case QMetaType::Double:
        return *static_cast<const double*>(v.constData());
    case QMetaType::Int:
        return v.toInt();
    case QMetaType::QString: {
        double d = 0;
        return ParseNumber(*static_cast<const QString*>(v.constData()), &d) ? d : 0;
    }
    default: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? d : 0;
    }
    }
}

// Nulls (invalid or null variants) come first: a null against a value gives -1, and two nulls give
// 0.
int CompareCellValues(const QVariant& a, const QVariant& b, FieldClass cls) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (cls) {
    // Two 64-bit integers compare exactly; any other pair in an integer field falls through to
    // comparing doubles.
    case FieldClass::Integer:
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
            return Sign(qint64(*static_cast<const qlonglong*>(a.constData())),
                        qint64(*static_cast<const qlonglong*>(b.constData())));
        [[fallthrough]];
    case FieldClass::Decimal:
    case FieldClass::Float:
        return Sign(NumberOfValue(a), NumberOfValue(b));
    case FieldClass::DateTime: {
        qint64 x, y;
        // If either value is no date, both values are ordered by their folded text, like Text and
        // Other.
        if (EncodeMoment(a, &x) && EncodeMoment(b, &y)) return Sign(MomentMs(x), MomentMs(y));
        break;
    }
    case FieldClass::Text:
    case FieldClass::Other:
        break;
    }
    return CompareFolded(Utf8Of(a), Utf8Of(b));
}

int CompareCells(const CellColumn& col, FieldClass cls, RowId a, RowId b) {
    const bool an = col.IsNull(a), bn = col.IsNull(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    // A cell kept aside in the odd map has no typed slot, so both cells are compared as values;
    // columns with no odd cells skip the lookups.
    if (col.HasOdd() && (col.Odd(a) || col.Odd(b))) return CompareCellValues(col.Value(a), col.Value(b), cls);
    switch (col.Kind()) {
    case CellKind::Integer:
        return Sign(col.Int(a), col.Int(b));
    case CellKind::Moment:
        // Milliseconds only, so a date sorts equal to that day's midnight.
        return Sign(MomentMs(col.Int(a)), MomentMs(col.Int(b)));
    case CellKind::Real:
        return Sign(col.Real(a), col.Real(b));
    case CellKind::Text:
        return CompareFolded(col.Text(a), col.Text(b));
    case CellKind::Decimal:
        return Sign(NumberOfText(col.Text(a)), NumberOfText(col.Text(b)));
    case CellKind::Variant:
        break;
    }
    return CompareCellValues(col.Value(a), col.Value(b), cls);
}

// Reads the value once into the field that the column's kind compares in place. typed stays false
// when the type does not match, and the comparers then fall back to comparing values.
CellProbe MakeProbe(const QVariant& value, CellKind kind) {
    CellProbe p;
    p.value = value;
    p.null = !value.isValid() || value.isNull();
    if (p.null) return p;
    switch (kind) {
    case CellKind::Integer:
        p.typed = value.typeId() == QMetaType::LongLong;
        if (p.typed) p.integer = *static_cast<const qlonglong*>(value.constData());
        break;
    case CellKind::Moment: {
        qint64 raw;
        p.typed = EncodeMoment(value, &raw);
        p.integer = MomentMs(raw);
        break;
    }
    case CellKind::Real:
        p.typed = value.typeId() == QMetaType::Double;
        if (p.typed) p.number = *static_cast<const double*>(value.constData());
        break;
    case CellKind::Text:
    case CellKind::Decimal:
        p.typed = value.typeId() == QMetaType::QString;
        p.text = Utf8Of(value);
        // A text that is no number leaves number at 0 and isNumber false.
        p.isNumber = ParseNumber(std::string_view(p.text), &p.number);
        if (!p.isNumber) p.number = 0;
        break;
    case CellKind::Variant:
        break;
    }
    return p;
}

bool SameCellValue(const QVariant& a, const QVariant& b, FieldClass cls) {
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn) return an && bn;
    if (a.typeId() == b.typeId()) {
        if (a.typeId() == QMetaType::LongLong)
            return *static_cast<const qlonglong*>(a.constData()) ==
                   *static_cast<const qlonglong*>(b.constData());
        // Same-type strings compare exactly, with case, except in Decimal fields, where "10.50"
        // and "10.5" are compared as numbers below.
        if (a.typeId() == QMetaType::QString && cls != FieldClass::Decimal)
            return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
    }
    switch (cls) {
    case FieldClass::Integer:
    case FieldClass::Decimal:
    case FieldClass::Float:
        return NumberOfValue(a) == NumberOfValue(b);
    case FieldClass::DateTime:
        // A date equals its midnight date-time here; values that are not dates end in a folded
        // text comparison.
        return CompareCellValues(a, b, cls) == 0;
    default:
        return DisplayText(a) == DisplayText(b);
    }
}

bool CellEquals(const CellColumn& col, FieldClass cls, RowId r, const CellProbe& p) {
    if (col.IsNull(r) || p.null) return col.IsNull(r) && p.null;
    if (!p.typed || (col.HasOdd() && col.Odd(r))) return SameCellValue(col.Value(r), p.value, cls);
    switch (col.Kind()) {
    case CellKind::Integer:
        return col.Int(r) == p.integer;
    case CellKind::Moment:
        return MomentMs(col.Int(r)) == p.integer;
    case CellKind::Real:
        return col.Real(r) == p.number;
    case CellKind::Text:
        // Exact bytes, unlike CompareCellTo, which folds case: "Ab" equals "Ab" but not "ab".
        return col.Text(r) == std::string_view(p.text);
    case CellKind::Decimal: {
        // Decimals are equal by value when both are numbers ("10.50" is 10.5).
        double d = 0;
        if (p.isNumber && ParseNumber(col.Text(r), &d)) return d == p.number;
        return col.Text(r) == std::string_view(p.text);
    }
    case CellKind::Variant:
        break;
    }
    return SameCellValue(col.Value(r), p.value, cls);
}

int CompareCellTo(const CellColumn& col, FieldClass cls, RowId r, const CellProbe& p) {
    const bool an = col.IsNull(r);
    if (an || p.null) return an == p.null ? 0 : (an ? -1 : 1);
    if (!p.typed || (col.HasOdd() && col.Odd(r))) return CompareCellValues(col.Value(r), p.value, cls);
    switch (col.Kind()) {
    case CellKind::Integer:
        return Sign(col.Int(r), p.integer);
    case CellKind::Moment:
        return Sign(MomentMs(col.Int(r)), p.integer);
    case CellKind::Real:
        return Sign(col.Real(r), p.number);
    case CellKind::Text:
        return CompareFolded(col.Text(r), p.text);
    case CellKind::Decimal:
        // Non-numeric decimal text counts as 0 on both sides, as MakeProbe set the probe's number
        // to 0.
        return Sign(NumberOfText(col.Text(r)), p.number);
    case CellKind::Variant:
        break;
    }
    return CompareCellValues(col.Value(r), p.value, cls);
}

} // namespace qm
