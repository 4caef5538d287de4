#pragma once

#include "DBField.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct st_mysql;
struct st_mysql_res;

namespace qm {

using RowId = std::uint32_t;
constexpr RowId kNoRow = UINT32_MAX;

// How a column keeps its cells.
enum class CellKind : std::uint8_t {
    Integer, // 64-bit integers
    Moment,  // wall-clock moments (see EncodeMoment)
    Real,    // doubles
    Text,    // UTF-8 in the column's buffer, decoded only when a cell is read
    Decimal, // exact decimals: their digits as text, like Text
    Variant, // anything else (binary data, times of day): one QVariant per cell
};
CellKind CellKindOf(FieldClass cls);

// A moment is kept as the wall clock the database holds: milliseconds since the start of the
// julian day count, times two, plus one for a date without a time of day. Ordering and equality
// look at the milliseconds only (a date equals the same day at midnight).
bool EncodeMoment(const QVariant& value, qint64* raw); // false for anything that is not a date
QVariant DecodeMoment(qint64 raw);
inline qint64 MomentMs(qint64 raw) {
    return raw >> 1;
}

// The UTF-8 bytes of a text column in one buffer, grown with realloc: the C library moves the pages
// of a large buffer rather than copying them, so a column of hundreds of megabytes grows without
// holding the thread that fills it.
class TextBytes {
public:
    TextBytes() = default;
    TextBytes(const TextBytes& other) { append(other.data_, other.size_); }
    TextBytes(TextBytes&& other) noexcept { swap(other); }
    TextBytes& operator=(TextBytes other) noexcept {
        swap(other);
        return *this;
    }
    ~TextBytes();

    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    const char* data() const { return data_ ? data_ : ""; }
    void append(const char* bytes, size_t n);
    void reserve(size_t n);
    void shrink_to_fit();
    void swap(TextBytes& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }

private:
    void Resize(size_t capacity);
    char* data_ = nullptr;
    size_t size_ = 0, capacity_ = 0;
};

// Where a text cell's bytes lie in its column's buffer.
struct TextRef {
    std::uint32_t offset = 0, length = 0;
};

// One column of a dataset. A cell is null when its null bit is set, and only then (an empty text is
// a value). A value that does not fit the column's kind (a text put into an integer column, which
// the database will judge) is kept aside as it was given; such cells are rare, and every reader asks
// Odd() before trusting the typed arrays.
class CellColumn {
public:
    explicit CellColumn(CellKind kind) : kind_(kind) {}

    CellKind Kind() const { return kind_; }
    RowId Size() const { return size_; }
    bool IsNull(RowId r) const { return (nulls_[r >> 6] >> (r & 63)) & 1; }
    bool HasOdd() const { return !odd_.empty(); }
    const QVariant* Odd(RowId r) const {
        if (odd_.empty()) return nullptr;
        const auto it = odd_.find(r);
        return it == odd_.end() ? nullptr : &it->second;
    }
    qint64 Int(RowId r) const { return ints_[r]; } // Integer, and Moment (raw)
    double Real(RowId r) const { return reals_[r]; }
    std::string_view Text(RowId r) const { // Text and Decimal
        const TextRef t = refs_[r];
        return std::string_view(bytes_.data() + t.offset, t.length);
    }
    const QVariant& Var(RowId r) const { return vars_[r]; }

    QVariant Value(RowId r) const;               // null is an invalid QVariant
    QString String(RowId r) const;               // the text the cell shows ("" for null)
    bool Same(RowId r, const QVariant& v) const; // whether setting v would change nothing

    void AppendNull();
    void SetNull(RowId r);
    void Set(RowId r, const QVariant& v); // v in the column's class (CoerceValue)
    void SetInt(RowId r, qint64 v);
    void SetReal(RowId r, double v);
    void SetText(RowId r, std::string_view utf8);
    // One text for many cells: the bytes are kept once and shared.
    TextRef AddText(std::string_view utf8);
    void SetTextRef(RowId r, TextRef ref);
    void SetVar(RowId r, const QVariant& v);
    // Appends the given cells of another column of the same kind, in that order.
    void AppendRows(const CellColumn& src, const std::vector<RowId>& rows);
    void Reserve(RowId rows, size_t textBytes);
    void ShrinkToFit();
    // Keeps only the rows keep[0..] in that order.
    void KeepRows(const std::vector<RowId>& keep);
    void Clear();

private:
    friend class CellStore;
    void SetNullBit(RowId r, bool null) {
        if (null)
            nulls_[r >> 6] |= std::uint64_t(1) << (r & 63);
        else
            nulls_[r >> 6] &= ~(std::uint64_t(1) << (r & 63));
    }
    void ClearOdd(RowId r) {
        if (!odd_.empty()) odd_.erase(r);
    }
    void ForgetText(RowId r) {
        live_ -= refs_[r].length;
        refs_[r] = TextRef();
    }
    void CompactText();

    CellKind kind_;
    RowId size_ = 0;
    std::vector<std::uint64_t> nulls_;
    std::vector<qint64> ints_;
    std::vector<double> reals_;
    std::vector<TextRef> refs_;
    TextBytes bytes_;
    std::uint64_t live_ = 0; // bytes that cells point at (shared bytes counted per cell)
    std::vector<QVariant> vars_;
    std::unordered_map<RowId, QVariant> odd_;
};

// How a fetched column is read from the database's text form.
enum class FetchAs : std::uint8_t { Integer, Real, Date, DateTime, Text, Decimal, Latin1Text, Bytes };

// The rows of a dataset, column by column. Rows are numbered in the order they came (the natural
// order); a deleted row stays as a dead slot until Compact.
class CellStore {
public:
    int Columns() const { return int(columns_.size()); }
    RowId Rows() const { return rows_; } // slots, dead ones included
    RowId LiveRows() const { return rows_ - dead_; }
    bool Alive(RowId r) const { return !((deadBits_[r >> 6] >> (r & 63)) & 1); }
    const CellColumn& Column(int c) const { return columns_[size_t(c)]; }
    CellColumn& Column(int c) { return columns_[size_t(c)]; }

    void AddColumn(CellKind kind);
    void RemoveColumn(int c);
    RowId AppendRow(); // every cell null
    // Appends the given rows of another store; column k of this store takes column columns[k] there.
    void AppendRows(const CellStore& src, const std::vector<int>& columns, const std::vector<RowId>& rows);
    void Kill(RowId r);
    void Clear();
    // Drops the dead rows when they are many; *map then tells the new number of every old row
    // (kNoRow for the dead). Returns whether it did.
    bool Compact(std::vector<RowId>* map);
    // Appends every row of a result (mysql_use_result) straight into the columns. False, with the
    // server's message, when the rows could not all be read; the store is then left empty.
    bool Fetch(st_mysql* conn, st_mysql_res* res, const std::vector<FetchAs>& how, QString* error);

private:
    std::vector<CellColumn> columns_;
    std::vector<std::uint64_t> deadBits_;
    RowId rows_ = 0;
    RowId dead_ = 0;
};

// --- the one ordering of cells, shared by sorting, locating and filters

// Texts without regard to letter case: code points compared after case folding.
int CompareFolded(std::string_view a, std::string_view b);
bool EqualsFolded(std::string_view a, std::string_view b);
// The first eight bytes of the folded text, as a number that orders as the texts do; *complete
// when the folded text has no more bytes than that.
std::uint64_t FoldedPrefix(std::string_view text, bool* complete);
std::string FoldUtf8(std::string_view text);
bool IsAscii(std::string_view text);

// Ordering of two values of one column: nulls first, numbers by value, moments by the wall clock,
// texts without regard to case.
int CompareCellValues(const QVariant& a, const QVariant& b, FieldClass cls);
// Ordering of two cells of one column, the same as CompareCellValues of their values.
int CompareCells(const CellColumn& col, FieldClass cls, RowId a, RowId b);

// A value in a column's class, prepared once for comparing with many cells of that column.
struct CellProbe {
    QVariant value;
    bool null = true;
    bool typed = false; // of the column's kind: the cells are compared in place
    qint64 integer = 0; // Integer; the milliseconds of a Moment
    double number = 0;  // Real; a Decimal read as a number (0 when it is none)
    bool isNumber = false;
    std::string text; // Text and Decimal, UTF-8
};
CellProbe MakeProbe(const QVariant& value, CellKind kind);
// Exact (case-sensitive) equality, as Locate wants it.
bool CellEquals(const CellColumn& col, FieldClass cls, RowId r, const CellProbe& p);
// The ordering of CompareCells between a cell and a value.
int CompareCellTo(const CellColumn& col, FieldClass cls, RowId r, const CellProbe& p);
// Exact equality of two values of one column class.
bool SameCellValue(const QVariant& a, const QVariant& b, FieldClass cls);
// The number a value stands for (texts read leniently; 0 when it is none).
double NumberOfValue(const QVariant& v);

} // namespace qm
