/*
 * Keeps a dataset's cells column by column. Each CellColumn holds one typed array chosen by its
 * CellKind, a bitmap of null flags, and a map of values that did not fit that kind. Text columns
 * also share one growable byte buffer, addressed by 32-bit offset and length. CellStore keeps its
 * columns in step, one cell per row slot, and marks deleted rows in a second bitmap until Compact
 * rebuilds every column from the live rows. Fetch parses MySQL's text rows straight into the typed
 * arrays, packing dates the way EncodeMoment does.
 */
#include "CellStore.h"

#include "DBError.h"

#include <QDate>
#include <QDateTime>

#include <mysql.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qm {

TextBytes::~TextBytes() {
    std::free(data_);
}

// Capacity 0 frees the buffer, and data() then gives "". On a failed realloc the old block stays
// valid and bad_alloc is thrown, so the contents survive.
void TextBytes::Resize(size_t capacity) {
    if (capacity == capacity_) return;
    if (capacity == 0) {
        std::free(data_);
        data_ = nullptr;
        capacity_ = 0;
        return;
    }
    char* grown = static_cast<char*>(std::realloc(data_, capacity));
    if (!grown) throw std::bad_alloc();
    data_ = grown;
    capacity_ = capacity;
}

void TextBytes::append(const char* bytes, size_t n) {
    if (n == 0) return;
    // Grows by half plus 64 bytes, or to exactly what is needed when that is more. At capacity 64
    // holding 60 bytes, adding 10 grows to 64 + 32 + 64 = 160.
    if (size_ + n > capacity_) Resize(std::max(size_ + n, capacity_ + capacity_ / 2 + 64));
    std::memcpy(data_ + size_, bytes, n);
    size_ += n;
}

void TextBytes::reserve(size_t n) {
    if (n > capacity_) Resize(n);
}

void TextBytes::shrink_to_fit() {
    Resize(size_);
}

CellKind CellKindOf(FieldClass cls) {
    switch (cls) {
    case FieldClass::Integer:
        return CellKind::Integer;
    case FieldClass::DateTime:
        return CellKind::Moment;
    case FieldClass::Float:
        return CellKind::Real;
    case FieldClass::Text:
        return CellKind::Text;
    case FieldClass::Decimal:
        return CellKind::Decimal;
    case FieldClass::Other:
        break;
    }
    return CellKind::Variant;
}

namespace {

constexpr qint64 kDayMs = 86400000;

bool IsNullValue(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

bool Texty(CellKind k) {
    return k == CellKind::Text || k == CellKind::Decimal;
}

} // namespace

// ---------------------------------------------------------------- moments

bool EncodeMoment(const QVariant& value, qint64* raw) {
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime& dt = *static_cast<const QDateTime*>(value.constData());
        if (!dt.isValid()) return false;
        *raw = (dt.date().toJulianDay() * kDayMs + dt.time().msecsSinceStartOfDay()) * 2;
        return true;
    }
    if (value.typeId() == QMetaType::QDate) {
        const QDate& d = *static_cast<const QDate*>(value.constData());
        if (!d.isValid()) return false;
        *raw = d.toJulianDay() * kDayMs * 2 + 1;
        return true;
    }
    return false;
}

QVariant DecodeMoment(qint64 raw) {
    const qint64 ms = MomentMs(raw);
    // Division rounds toward zero, so a negative remainder is moved into the previous day: ms = -1
    // becomes day -1, 86399999 ms in.
    qint64 day = ms / kDayMs, rest = ms % kDayMs;
    if (rest < 0) {
        --day;
        rest += kDayMs;
    }
    const QDate date = QDate::fromJulianDay(day);
    if (raw & 1) return date;
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(rest)), Qt::UTC);
}

// ---------------------------------------------------------------- a column

QVariant CellColumn::Value(RowId r) const {
    if (IsNull(r)) return QVariant();
    if (const QVariant* odd = Odd(r)) return *odd;
    switch (kind_) {
    case CellKind::Integer:
        return qlonglong(ints_[r]);
    case CellKind::Moment:
        return DecodeMoment(ints_[r]);
    case CellKind::Real:
        return reals_[r];
    case CellKind::Text:
    case CellKind::Decimal: {
        const std::string_view t = Text(r);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    case CellKind::Variant:
        return vars_[r];
    }
    return QVariant();
}

QString CellColumn::String(RowId r) const {
    if (IsNull(r)) return QString();
    // The UTF-8 is decoded directly only while the column has no odd cells; otherwise Value looks
    // them up.
    if (Texty(kind_) && odd_.empty()) {
        const std::string_view t = Text(r);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    return DisplayText(Value(r));
}

bool CellColumn::Same(RowId r, const QVariant& v) const {
    const bool vn = IsNullValue(v);
    if (IsNull(r) || vn) return IsNull(r) && vn;
    // Type and value must both match, so a text "5" kept aside is not the same as the integer 5.
    if (const QVariant* odd = Odd(r)) return odd->typeId() == v.typeId() && *odd == v;
    switch (kind_) {
    case CellKind::Integer:
        return v.typeId() == QMetaType::LongLong && *static_cast<const qlonglong*>(v.constData()) == ints_[r];
    case CellKind::Moment: {
        qint64 raw;
        // Raw values are compared, so a date and that day's midnight date-time differ here, though
        // the comparers take them as equal.
        return EncodeMoment(v, &raw) && raw == ints_[r];
    }
    case CellKind::Real:
        return v.typeId() == QMetaType::Double && *static_cast<const double*>(v.constData()) == reals_[r];
    case CellKind::Text:
    case CellKind::Decimal:
        return v.typeId() == QMetaType::QString &&
               static_cast<const QString*>(v.constData())->toUtf8() ==
                   QByteArray::fromRawData(Text(r).data(), qsizetype(Text(r).size()));
    case CellKind::Variant:
        return vars_[r].typeId() == v.typeId() && vars_[r] == v;
    }
    return false;
}

void CellColumn::AppendNull() {
    const RowId r = size_++;
    // A word of null bits is added whenever the row number reaches a multiple of 64: row 64 needs
    // word 1.
    if ((r >> 6) >= nulls_.size()) nulls_.push_back(0);
    SetNullBit(r, true);
    switch (kind_) {
    case CellKind::Integer:
    case CellKind::Moment:
        ints_.push_back(0);
        break;
    case CellKind::Real:
        reals_.push_back(0);
        break;
    case CellKind::Text:
    case CellKind::Decimal:
        refs_.push_back(TextRef());
        break;
    case CellKind::Variant:
        vars_.emplace_back();
        break;
    }
}

void CellColumn::SetNull(RowId r) {
    ClearOdd(r);
    if (Texty(kind_)) ForgetText(r);
    if (kind_ == CellKind::Variant) vars_[r] = QVariant();
    SetNullBit(r, true);
}

void CellColumn::SetInt(RowId r, qint64 v) {
    ClearOdd(r);
    ints_[r] = v;
    SetNullBit(r, false);
}

void CellColumn::SetReal(RowId r, double v) {
    ClearOdd(r);
    reals_[r] = v;
    SetNullBit(r, false);
}

void CellColumn::SetText(RowId r, std::string_view utf8) {
    SetTextRef(r, AddText(utf8));
}

TextRef CellColumn::AddText(std::string_view utf8) {
    // Compacts once the buffer passes 64 KiB and under half of it is pointed at: 100000 bytes with
    // 40000 live gives 50000 > 40000. Compaction moves every stored text, so a TextRef from
    // AddText must be placed by SetTextRef before the next AddText or SetText.
    if (bytes_.size() > 65536 && bytes_.size() / 2 > live_) CompactText();
    // Offsets are 32-bit, so the buffer may not pass UINT32_MAX; one compaction is tried before
    // DBError.
    if (bytes_.size() + utf8.size() > UINT32_MAX) {
        CompactText();
        if (bytes_.size() + utf8.size() > UINT32_MAX)
            throw DBError(QStringLiteral("Слишком много текста в одном столбце набора данных."));
    }
    TextRef ref{std::uint32_t(bytes_.size()), std::uint32_t(utf8.size())};
    bytes_.append(utf8.data(), utf8.size());
    return ref;
}

void CellColumn::SetTextRef(RowId r, TextRef ref) {
    ClearOdd(r);
    // live_ counts per cell, so one 5-byte reference shared by three cells adds 15.
    live_ -= refs_[r].length;
    refs_[r] = ref;
    live_ += ref.length;
    SetNullBit(r, false);
}

void CellColumn::SetVar(RowId r, const QVariant& v) {
    ClearOdd(r);
    vars_[r] = v;
    SetNullBit(r, false);
}

void CellColumn::Set(RowId r, const QVariant& v) {
    if (IsNullValue(v)) {
        SetNull(r);
        return;
    }
    switch (kind_) {
    case CellKind::Integer:
        if (v.typeId() == QMetaType::LongLong)
            return SetInt(r, *static_cast<const qlonglong*>(v.constData()));
        break;
    case CellKind::Moment: {
        qint64 raw;
        if (EncodeMoment(v, &raw)) return SetInt(r, raw);
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return SetNull(r); // invalid
        break;
    }
    case CellKind::Real:
        if (v.typeId() == QMetaType::Double) return SetReal(r, *static_cast<const double*>(v.constData()));
        break;
    case CellKind::Text:
    case CellKind::Decimal:
        if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = static_cast<const QString*>(v.constData())->toUtf8();
            return SetText(r, std::string_view(utf8.constData(), size_t(utf8.size())));
        }
        break;
    case CellKind::Variant:
        return SetVar(r, v);
    }
    // Not of the column's kind: kept aside as given.
    if (Texty(kind_)) ForgetText(r);
    if (kind_ == CellKind::Integer || kind_ == CellKind::Moment) ints_[r] = 0;
    if (kind_ == CellKind::Real) reals_[r] = 0;
    odd_[r] = v;
    SetNullBit(r, false);
}

void CellColumn::Reserve(RowId rows, size_t textBytes) {
    nulls_.reserve((size_t(rows) + 63) / 64);
    switch (kind_) {
    case CellKind::Integer:
    case CellKind::Moment:
        ints_.reserve(rows);
        break;
    case CellKind::Real:
        reals_.reserve(rows);
        break;
    case CellKind::Text:
    case CellKind::Decimal:
        refs_.reserve(rows);
        bytes_.reserve(textBytes);
        break;
    case CellKind::Variant:
        vars_.reserve(rows);
        break;
    }
}

void CellColumn::ShrinkToFit() {
    const auto shrink = [](auto& v) {
        // Shrinks only when spare room passes an eighth of the size plus 64: 800 elements may keep
        // up to 964. TextBytes has the same three members, so one lambda serves every array.
        if (v.capacity() > v.size() + v.size() / 8 + 64) v.shrink_to_fit();
    };
    shrink(nulls_);
    shrink(ints_);
    shrink(reals_);
    shrink(refs_);
    shrink(bytes_);
    shrink(vars_);
}

void CellColumn::AppendRows(const CellColumn& src, const std::vector<RowId>& rows) {
    // Only the source array matching this column's kind is read, so src must be of the same kind.
    const RowId from = size_;
    const size_t n = rows.size();
    size_ += RowId(n);
    nulls_.resize((size_t(size_) + 63) / 64, 0);
    for (size_t i = 0; i < n; ++i)
        SetNullBit(from + RowId(i), src.IsNull(rows[i]));
    switch (kind_) {
    case CellKind::Integer:
    case CellKind::Moment:
        ints_.resize(size_);
        for (size_t i = 0; i < n; ++i)
            ints_[from + i] = src.ints_[rows[i]];
        break;
    case CellKind::Real:
        reals_.resize(size_);
        for (size_t i = 0; i < n; ++i)
            reals_[from + i] = src.reals_[rows[i]];
        break;
    case CellKind::Text:
    case CellKind::Decimal: {
        size_t text = bytes_.size();
        // The total is checked before copying. Texts shared by several source cells are copied
        // once per cell, so the summed lengths are what the buffer will hold.
        for (RowId r : rows)
            text += src.refs_[r].length;
        if (text > UINT32_MAX)
            throw DBError(QStringLiteral("Слишком много текста в одном столбце набора данных."));
        bytes_.reserve(text);
        refs_.resize(size_);
        for (size_t i = 0; i < n; ++i) {
            const TextRef t = src.refs_[rows[i]];
            refs_[from + i] = TextRef{std::uint32_t(bytes_.size()), t.length};
            bytes_.append(src.bytes_.data() + t.offset, t.length);
            live_ += t.length;
        }
        break;
    }
    case CellKind::Variant:
        // push_back relies on vars_ holding exactly one entry per existing row.
        vars_.reserve(size_);
        for (size_t i = 0; i < n; ++i)
            vars_.push_back(src.vars_[rows[i]]);
        break;
    }
    if (src.HasOdd())
        for (size_t i = 0; i < n; ++i)
            if (const QVariant* odd = src.Odd(rows[i])) odd_[from + RowId(i)] = *odd;
}

void CellColumn::KeepRows(const std::vector<RowId>& keep) {
    CellColumn out(kind_);
    out.AppendRows(*this, keep);
    *this = std::move(out);
}

void CellColumn::CompactText() {
    TextBytes out;
    out.reserve(size_t(live_));
    TextRef lastOld{UINT32_MAX, 0}, lastNew;
    for (RowId r = 0; r < size_; ++r) {
        TextRef& t = refs_[r];
        if (t.length == 0) {
            t = TextRef();
            continue;
        }
        // Runs of cells sharing one text (a value set in many rows) stay shared.
        if (t.offset == lastOld.offset && t.length == lastOld.length) {
            t = lastNew;
            continue;
        }
        lastOld = t;
        const TextRef moved{std::uint32_t(out.size()), t.length};
        out.append(bytes_.data() + t.offset, t.length);
        t = lastNew = moved;
    }
    bytes_.swap(out);
}

void CellColumn::Clear() {
    *this = CellColumn(kind_);
}

// ---------------------------------------------------------------- the store

void CellStore::AddColumn(CellKind kind) {
    // The new column gets a null for every slot, dead ones included, so it stays in step with the
    // other columns.
    CellColumn col(kind);
    col.Reserve(rows_, 0);
    for (RowId r = 0; r < rows_; ++r)
        col.AppendNull();
    columns_.push_back(std::move(col));
}

void CellStore::RemoveColumn(int c) {
    columns_.erase(columns_.begin() + c);
}

RowId CellStore::AppendRow() {
    // Row numbers stop short of kNoRow, which marks dead rows in Compact's map.
    if (rows_ == kNoRow - 1) throw DBError(QStringLiteral("Слишком много строк в наборе данных."));
    const RowId r = rows_++;
    if ((r >> 6) >= deadBits_.size()) deadBits_.push_back(0);
    for (CellColumn& c : columns_)
        c.AppendNull();
    return r;
}

void CellStore::AppendRows(const CellStore& src, const std::vector<int>& columns,
                           const std::vector<RowId>& rows) {
    // columns must name one source column for each column of this store, and the appended rows all
    // start alive, whatever their state in src.
    for (size_t k = 0; k < columns.size(); ++k)
        columns_[k].AppendRows(src.columns_[size_t(columns[k])], rows);
    rows_ += RowId(rows.size());
    deadBits_.resize((size_t(rows_) + 63) / 64, 0);
}

void CellStore::Kill(RowId r) {
    if (!Alive(r)) return;
    deadBits_[r >> 6] |= std::uint64_t(1) << (r & 63);
    ++dead_;
}

void CellStore::Clear() {
    for (CellColumn& c : columns_)
        c.Clear();
    deadBits_.clear();
    rows_ = dead_ = 0;
}

bool CellStore::Compact(std::vector<RowId>* map) {
    // Compacts only when at least half the slots are dead: 10 slots with 5 dead are compacted, but
    // with 4 dead they are not.
    if (dead_ == 0 || (dead_ < 1024 && dead_ * 4 < rows_) || dead_ * 2 < rows_) return false;
    std::vector<RowId> keep;
    keep.reserve(LiveRows());
    map->assign(rows_, kNoRow);
    for (RowId r = 0; r < rows_; ++r)
        if (Alive(r)) {
            (*map)[r] = RowId(keep.size());
            keep.push_back(r);
        }
    for (CellColumn& c : columns_)
        c.KeepRows(keep);
    rows_ = RowId(keep.size());
    dead_ = 0;
    deadBits_.assign((size_t(rows_) + 63) / 64, 0);
    return true;
}

namespace {

int Digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

} // namespace

bool CellStore::Fetch(st_mysql* conn, st_mysql_res* res, const std::vector<FetchAs>& how, QString* error) {
    const size_t n = how.size();
    for (size_t c = 0; c < n; ++c)
        columns_[c].Reserve(4096, how[c] == FetchAs::Text ? 65536 : 0);
    // mysql_fetch_row returns null both at the end and on an error, so mysql_errno is checked
    // after the loop.
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* len = mysql_fetch_lengths(res);
        const RowId r = rows_++;
        if ((r >> 6) >= deadBits_.size()) deadBits_.push_back(0);
        for (size_t c = 0; c < n; ++c) {
            CellColumn& col = columns_[c];
            const char* p = row[c];
            // The cell starts null and its typed slot is filled in place without the setters; a
            // SQL NULL arrives as a null pointer and leaves the cell null.
            col.AppendNull();
            if (!p) continue;
            const size_t l = len[c];
            switch (how[c]) {
            case FetchAs::Integer: {
                long long v = 0;
                const auto got = std::from_chars(p, p + l, v);
                // When from_chars fails, say on a value out of range, strtoll decides, clamping to
                // the long long limits.
                if (got.ec != std::errc()) v = std::strtoll(p, nullptr, 10);
                col.ints_[r] = v;
                col.SetNullBit(r, false);
                break;
            }
            case FetchAs::Real: {
                double v = 0;
                const auto got = std::from_chars(p, p + l, v);
                if (got.ec != std::errc()) v = std::strtod(p, nullptr);
                col.reals_[r] = v;
                col.SetNullBit(r, false);
                break;
            }
            case FetchAs::Date:
            case FetchAs::DateTime: {
                // The date is read as YYYY-MM-DD at positions 0, 5 and 8; shorter text leaves the
                // cell null.
                if (l < 10) break;
                const int y = Digits(p, 4), m = Digits(p + 5, 2), d = Digits(p + 8, 2);
                if (!QDate::isValid(y, m, d)) break; // 0000-00-00 and the like are no date
                const qint64 day = QDate(y, m, d).toJulianDay() * kDayMs;
                // Date columns, and date-time text shorter than YYYY-MM-DD hh:mm:ss, are kept as
                // dates with the low bit set; digits after the seconds are never read.
                if (how[c] == FetchAs::Date || l < 19) {
                    col.ints_[r] = day * 2 + 1;
                } else {
                    // Moments are kept as the wall clock the database holds.
                    const qint64 t =
                        (Digits(p + 11, 2) * 3600 + Digits(p + 14, 2) * 60 + Digits(p + 17, 2)) * 1000;
                    // Time comes from positions 11, 14 and 17: 01:02:03 adds (3600 + 120 + 3) *
                    // 1000 = 3723000 ms.
                    col.ints_[r] = (day + t) * 2;
                }
                col.SetNullBit(r, false);
                break;
            }
            case FetchAs::Text:
            case FetchAs::Decimal: {
                // The same 32-bit limit as AddText, with no compaction tried. The failure empties
                // the whole store, including rows held before this call.
                if (col.bytes_.size() + l > UINT32_MAX) {
                    *error = QStringLiteral("too much text in one column");
                    Clear();
                    return false;
                }
                col.refs_[r] = TextRef{std::uint32_t(col.bytes_.size()), std::uint32_t(l)};
                col.bytes_.append(p, l);
                col.live_ += l;
                col.SetNullBit(r, false);
                break;
            }
            case FetchAs::Latin1Text:
                col.SetVar(r, QString::fromLatin1(p, qsizetype(l)));
                break;
            case FetchAs::Bytes:
                col.SetVar(r, QByteArray(p, qsizetype(l)));
                break;
            }
        }
    }
    // A failed read empties every column, so no partial result remains.
    if (mysql_errno(conn) != 0) {
        *error = QString::fromUtf8(mysql_error(conn));
        Clear();
        return false;
    }
    for (CellColumn& c : columns_)
        c.ShrinkToFit();
    deadBits_.shrink_to_fit();
    return true;
}

} // namespace qm
