#include "DBAlias.h"

#include "DBError.h"
#include "DBStreamer.h"

#include <QDateTime>
#include <algorithm>
#include <unordered_set>

namespace qm {

namespace {

// A null value is an empty QVariant: texts and numbers are never stored as "null but typed".
bool IsNull(const QVariant& v) {
    return !v.isValid();
}

const QVariant& NullValue() {
    static const QVariant null;
    return null;
}

double NumberOf(const QVariant& v) {
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok) d = v.toString().trimmed().replace(',', '.').toDouble(&ok);
    return ok ? d : 0;
}

// Ordering of two values of one column: nulls first, numbers by value, texts without regard to case.
int CompareValues(const QVariant& a, const QVariant& b, FieldClass cls) {
    const bool an = IsNull(a), bn = IsNull(b);
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    switch (cls) {
    case FieldClass::Integer:
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        [[fallthrough]];
    case FieldClass::Decimal:
    case FieldClass::Float: {
        const double x = NumberOf(a), y = NumberOf(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldClass::DateTime: {
        const auto moment = [](const QVariant& v) {
            if (v.typeId() == QMetaType::QDate) return v.toDate().toJulianDay() * 86400000LL;
            const QDateTime dt = v.toDateTime();
            return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
        };
        const qint64 x = moment(a), y = moment(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        const QString x = a.typeId() == QMetaType::QString ? a.toString() : DisplayText(a);
        const QString y = b.typeId() == QMetaType::QString ? b.toString() : DisplayText(b);
        return x.compare(y, Qt::CaseInsensitive);
    }
    }
}

// Exact, case-sensitive equality used by Locate.
bool SameValue(const QVariant& a, const QVariant& b, FieldClass cls) {
    const bool an = IsNull(a), bn = IsNull(b);
    if (an || bn) return an && bn;
    if (a.typeId() == b.typeId()) {
        if (a.typeId() == QMetaType::LongLong)
            return *static_cast<const qlonglong*>(a.constData()) ==
                   *static_cast<const qlonglong*>(b.constData());
        if (a.typeId() == QMetaType::QString && cls != FieldClass::Decimal)
            return *static_cast<const QString*>(a.constData()) == *static_cast<const QString*>(b.constData());
    }
    switch (cls) {
    case FieldClass::Integer:
    case FieldClass::Decimal:
    case FieldClass::Float:
        return NumberOf(a) == NumberOf(b);
    case FieldClass::DateTime:
        return CompareValues(a, b, cls) == 0;
    default:
        return DisplayText(a) == DisplayText(b);
    }
}

FieldDef DefForType(const QString& name, int dataType, int precision, int size) {
    FieldDef d;
    d.name = name;
    switch (dataType) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case 2:
    case 4:
    case 14:
        d.cls = FieldClass::Integer;
        break;
    case FieldType::FmtBcd:
    case 8:
        d.cls = FieldClass::Decimal;
        d.precision = precision;
        d.scale = size;
        break;
    case FieldType::Float:
        d.cls = FieldClass::Float;
        break;
    case FieldType::DateTime:
    case 9:
        d.cls = FieldClass::DateTime;
        break;
    case FieldType::WideMemo:
    case 16:
        d.cls = FieldClass::Text;
        d.memo = true;
        break;
    case FieldType::WideString:
    case 1:
        d.cls = FieldClass::Text;
        d.size = size;
        break;
    default:
        d.cls = FieldClass::Other;
        d.size = size;
        break;
    }
    return d;
}

QString NoRowMessage() {
    return QStringLiteral("Набор данных не содержит текущей записи.");
}

} // namespace

DBAlias::DBAlias(std::vector<FieldDef> fields, QObject* parent)
    : QObject(parent), fields_(std::move(fields)) {
    for (size_t i = 0; i < fields_.size(); ++i)
        fieldObjects_.push_back(std::make_unique<DBField>(this, int(i)));
}

DBAlias::~DBAlias() = default;

// ---------------------------------------------------------------- inspection

bool DBAlias::Bof() const {
    return bofHit_ || atBof_ || view_.empty();
}
bool DBAlias::Eof() const {
    return eofHit_ || atEof_ || view_.empty();
}

int DBAlias::FieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

DBField* DBAlias::FieldByName(const QString& name) {
    const int i = FieldIndex(name);
    return i < 0 ? nullptr : fieldObjects_[size_t(i)].get();
}

DBField* DBAlias::FieldByIndex(int index) {
    return index < 0 || index >= FieldCount() ? nullptr : fieldObjects_[size_t(index)].get();
}

const QVariant& DBAlias::CurrentValue(int column) const {
    if (column < 0 || column >= FieldCount()) return NullValue();
    if (state_ != State::Browse) return buffer_.values[size_t(column)];
    if (pos_ < 0 || pos_ >= int(view_.size())) return NullValue();
    return view_[size_t(pos_)]->values[size_t(column)];
}

QVariant DBAlias::ValueAt(int row, int column) const {
    if (row < 0 || row >= int(view_.size()) || column < 0 || column >= FieldCount()) return {};
    if (state_ == State::Edit && view_[size_t(row)] == editRow_) return buffer_.values[size_t(column)];
    return view_[size_t(row)]->values[size_t(column)];
}

bool DBAlias::IndexDescending() const {
    const IndexDef* ix = ActiveIndex();
    return ix && ix->descending;
}

const DBAlias::IndexDef* DBAlias::ActiveIndex() const {
    return activeIndex_ >= 0 ? &indexes_[size_t(activeIndex_)] : nullptr;
}

int DBAlias::IndexPosition(const QString& name) const {
    for (size_t i = 0; i < indexes_.size(); ++i)
        if (indexes_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}
// ---------------------------------------------------------------- order and filter

bool DBAlias::Passes(const Row& row) const {
    return !filter_ || filter_->Matches(row.values);
}

bool DBAlias::Before(const Row* a, const Row* b) const {
    if (const IndexDef* ix = ActiveIndex()) {
        for (int c : ix->columnIndexes) {
            const int o = CompareValues(a->values[size_t(c)], b->values[size_t(c)], fields_[size_t(c)].cls);
            if (o != 0) return ix->descending ? o > 0 : o < 0;
        }
    }
    return a->seq < b->seq;
}

void DBAlias::RebuildView() {
    view_.clear();
    view_.reserve(rows_.size());
    for (auto& r : rows_)
        if (Passes(*r)) view_.push_back(r.get());
    if (ActiveIndex()) SortView();
}

namespace {

// One column's value in a form that sorts fast: texts case-folded once, numbers and moments as numbers.
struct SortKey {
    enum Kind : char { Null, Number, Text } kind = Null;
    double number = 0;
    QString text;
};

qint64 MomentOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate) return v.toDate().toJulianDay() * 86400000LL;
    const QDateTime dt = v.toDateTime();
    return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
}

SortKey KeyOf(const QVariant& v, FieldClass cls) {
    SortKey k;
    if (IsNull(v)) return k;
    switch (cls) {
    case FieldClass::Integer:
    case FieldClass::Decimal:
    case FieldClass::Float:
        k.kind = SortKey::Number;
        k.number = v.typeId() == QMetaType::LongLong ? double(*static_cast<const qlonglong*>(v.constData()))
                                                     : NumberOf(v);
        break;
    case FieldClass::DateTime:
        k.kind = SortKey::Number;
        k.number = double(MomentOf(v));
        break;
    default:
        k.kind = SortKey::Text;
        k.text =
            (v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : DisplayText(v))
                .toCaseFolded();
        break;
    }
    return k;
}

int CompareKeys(const SortKey& a, const SortKey& b) {
    if (a.kind != b.kind) return a.kind < b.kind ? -1 : 1;
    if (a.kind == SortKey::Number) return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    if (a.kind == SortKey::Text) return a.text.compare(b.text);
    return 0;
}

} // namespace

// Orders the view by the index in use; each row's key is worked out once, not per comparison.
void DBAlias::SortView() {
    const IndexDef* ix = ActiveIndex();
    const size_t n = view_.size(), k = ix->columnIndexes.size();
    std::vector<SortKey> keys(n * k);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < k; ++c) {
            const int col = ix->columnIndexes[c];
            keys[r * k + c] = KeyOf(view_[r]->values[size_t(col)], fields_[size_t(col)].cls);
        }
    std::vector<int> order(n);
    for (size_t r = 0; r < n; ++r)
        order[r] = int(r);
    const bool descending = ix->descending;
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t c = 0; c < k; ++c) {
            const int o = CompareKeys(keys[size_t(a) * k + c], keys[size_t(b) * k + c]);
            if (o != 0) return descending ? o > 0 : o < 0;
        }
        return view_[size_t(a)]->seq < view_[size_t(b)]->seq;
    });
    std::vector<Row*> sorted(n);
    for (size_t r = 0; r < n; ++r)
        sorted[r] = view_[size_t(order[r])];
    view_.swap(sorted);
}

int DBAlias::PositionOf(const Row* row) const {
    for (size_t i = 0; i < view_.size(); ++i)
        if (view_[i] == row) return int(i);
    return -1;
}

bool DBAlias::ViewDependsOn(int column) const {
    if (filter_ && filter_->Uses(column)) return true;
    if (const IndexDef* ix = ActiveIndex())
        return std::find(ix->columnIndexes.begin(), ix->columnIndexes.end(), column) !=
               ix->columnIndexes.end();
    return false;
}

// Puts a changed or new row where the filter and the order want it; the cursor follows the row while
// it stays visible, otherwise it stays at the position the row had (the next row moves up).
void DBAlias::PlaceRow(Row* row, int oldPos) {
    if (oldPos >= 0) view_.erase(view_.begin() + oldPos);
    if (Passes(*row)) {
        auto at = std::upper_bound(view_.begin(), view_.end(), row,
                                   [this](Row* a, Row* b) { return Before(a, b); });
        const int p = int(at - view_.begin());
        view_.insert(at, row);
        pos_ = p;
    } else if (!view_.empty()) {
        pos_ = std::clamp(oldPos < 0 ? pos_ : oldPos, 0, int(view_.size()) - 1);
    } else {
        pos_ = -1;
    }
}

// ---------------------------------------------------------------- notifications

void DBAlias::NotifyReset() {
    if (Quiet()) return;
    emit Reset();
    emit CurrentChanged(pos_);
}

void DBAlias::NotifyCurrent() {
    if (!Quiet()) emit CurrentChanged(pos_);
}

void DBAlias::BeginUpdate() {
    ++updateLock_;
}

void DBAlias::EndUpdate() {
    if (updateLock_ == 0) return;
    if (--updateLock_ == 0) NotifyReset();
}

// ---------------------------------------------------------------- navigation

int DBAlias::First() {
    return GoToEnd(false);
}

int DBAlias::Last() {
    return GoToEnd(true);
}

// First and Last: the row at one end, standing at that end; an empty dataset hits its end.
int DBAlias::GoToEnd(bool last) {
    ClearHits();
    PostPending();
    if (view_.empty()) {
        pos_ = -1;
        eofHit_ = true;
        NotifyCurrent();
        return 0;
    }
    pos_ = last ? int(view_.size()) - 1 : 0;
    atBof_ = !last;
    atEof_ = last;
    NotifyCurrent();
    return pos_ + 1;
}

int DBAlias::Next() {
    ClearHits();
    if (Eof()) return 0;
    PostPending();
    if (pos_ + 1 < int(view_.size())) {
        ++pos_;
        atBof_ = atEof_ = false;
        NotifyCurrent();
        return pos_ + 1;
    }
    atEof_ = true;
    eofHit_ = true;
    return 0;
}

int DBAlias::Prior() {
    ClearHits();
    if (Bof()) return 0;
    PostPending();
    if (pos_ > 0) {
        --pos_;
        atBof_ = atEof_ = false;
        NotifyCurrent();
        return pos_ + 1;
    }
    atBof_ = true;
    bofHit_ = true;
    return 0;
}

bool DBAlias::MoveTo(int row) {
    if (row < 0 || row >= int(view_.size())) return false;
    PostPending();
    if (row >= int(view_.size())) return false;
    if (row != pos_) {
        pos_ = row;
        atBof_ = atEof_ = false;
        NotifyCurrent();
    }
    return true;
}

// ---------------------------------------------------------------- changing rows

void DBAlias::Append() {
    ClearHits();
    PostPending();
    buffer_.values.assign(fields_.size(), QVariant());
    buffer_.seq = 0;
    editRow_ = nullptr;
    state_ = State::Insert;
    atBof_ = atEof_ = false;
}

void DBAlias::Edit() {
    ClearHits();
    PostPending();
    if (pos_ < 0 || pos_ >= int(view_.size())) throw DBError(NoRowMessage());
    editRow_ = view_[size_t(pos_)];
    buffer_ = *editRow_;
    state_ = State::Edit;
    atBof_ = atEof_ = false;
}

void DBAlias::Post() {
    ClearHits();
    if (state_ == State::Browse)
        throw DBError(QStringLiteral("Набор данных не находится в режиме редактирования или вставки."));
    PostPending();
}

void DBAlias::Cancel() {
    state_ = State::Browse;
    editRow_ = nullptr;
    buffer_.values.clear();
}

void DBAlias::PostPending() {
    if (state_ == State::Browse) return;
    if (state_ == State::Insert) {
        auto row = std::make_unique<Row>(buffer_);
        if (kind_ != Memory) WriteInsert(*row);
        row->seq = nextSeq_++;
        Row* r = row.get();
        rows_.push_back(std::move(row));
        state_ = State::Browse;
        buffer_.values.clear();
        if (Passes(*r)) {
            PlaceRow(r, -1);
            if (!Quiet()) {
                emit RowInserted(pos_);
                emit CurrentChanged(pos_);
            }
        }
        return;
    }
    Row* r = editRow_;
    if (kind_ != Memory) WriteUpdate(*r, buffer_);
    bool moves = false;
    for (size_t c = 0; c < fields_.size() && !moves; ++c)
        if (ViewDependsOn(int(c)) && !(r->values[c] == buffer_.values[c])) moves = true;
    r->values = std::move(buffer_.values);
    buffer_.values.clear();
    state_ = State::Browse;
    editRow_ = nullptr;
    const int oldPos =
        pos_ >= 0 && pos_ < int(view_.size()) && view_[size_t(pos_)] == r ? pos_ : PositionOf(r);
    if (!moves) {
        if (!Quiet() && oldPos >= 0) emit RowChanged(oldPos);
        return;
    }
    PlaceRow(r, oldPos);
    NotifyReset();
}

void DBAlias::SetPendingValue(int column, const QVariant& value) {
    buffer_.values[size_t(column)] = CoerceValue(value, fields_[size_t(column)]);
    // Views show the pending value of the row being edited at once.
    if (state_ == State::Edit && !Quiet() && pos_ >= 0 && pos_ < int(view_.size()) &&
        view_[size_t(pos_)] == editRow_)
        emit RowChanged(pos_);
}

int DBAlias::CheckedColumn(const QString& column) const {
    const int c = FieldIndex(column);
    if (c < 0) throw DBError(QStringLiteral("Поле «%1» не найдено в наборе данных «%2».").arg(column, name_));
    return c;
}

void DBAlias::SetValue(const QString& column, const QVariant& value) {
    const int c = CheckedColumn(column);
    if (state_ == State::Browse) {
        Edit();
        SetPendingValue(c, value);
        Post();
    } else {
        SetPendingValue(c, value);
    }
}

void DBAlias::SetColumnOf(const std::vector<Row*>& targets, int column, const QVariant& value) {
    const QVariant v = CoerceValue(value, fields_[size_t(column)]);
    if (kind_ == Memory) {
        for (Row* r : targets)
            r->values[size_t(column)] = v;
        return;
    }
    for (Row* r : targets) {
        if (r->values[size_t(column)] == v && !(IsNull(v) != IsNull(r->values[size_t(column)]))) continue;
        if (kind_ != Memory) {
            Row after = *r;
            after.values[size_t(column)] = v;
            WriteUpdate(*r, after);
        }
        r->values[size_t(column)] = v;
    }
}

void DBAlias::SetValueAll(const QString& column, const QVariant& value) {
    const int c = CheckedColumn(column);
    if (view_.empty() && state_ != State::Insert) return;
    PostPending();
    if (view_.empty()) return;
    Row* remembered = pos_ >= 0 ? view_[size_t(pos_)] : nullptr;
    const std::vector<Row*> targets = view_;
    SetColumnOf(targets, c, value);
    if (ViewDependsOn(c)) {
        RebuildView();
        const int p = remembered ? PositionOf(remembered) : -1;
        pos_ = p >= 0 ? p : (view_.empty() ? -1 : 0);
    }
    NotifyReset();
}

void DBAlias::SetValueWhere(const QString& column, const QString& expression, const QVariant& value) {
    const int c = CheckedColumn(column);
    QString error;
    auto where = FilterExpr::Parse(expression, fields_, &error);
    if (!where) throw DBError(error);
    PostPending();
    Row* remembered = pos_ >= 0 ? view_[size_t(pos_)] : nullptr;
    std::vector<Row*> targets;
    for (auto& r : rows_)
        if (where->Matches(r->values)) targets.push_back(r.get());
    if (targets.empty()) return;
    SetColumnOf(targets, c, value);
    if (ViewDependsOn(c)) {
        RebuildView();
        const int p = remembered ? PositionOf(remembered) : -1;
        pos_ = p >= 0 ? p : (view_.empty() ? -1 : 0);
        atBof_ = pos_ <= 0;
        atEof_ = view_.empty();
    }
    NotifyReset();
}

void DBAlias::CopyToDeleted(const Row& row) {
    if (NoDeletedRows) return;
    if (!deletedRows_) deletedRows_ = std::make_unique<DBAlias>(fields_);
    DBAlias& d = *deletedRows_;
    auto copy = std::make_unique<Row>();
    copy->values.assign(d.fields_.size(), QVariant());
    for (size_t i = 0; i < d.fields_.size(); ++i) {
        const int src = FieldIndex(d.fields_[i].name);
        if (src >= 0) copy->values[i] = row.values[size_t(src)];
    }
    copy->seq = d.nextSeq_++;
    d.view_.push_back(copy.get());
    d.rows_.push_back(std::move(copy));
    if (d.pos_ < 0) d.pos_ = 0;
}

void DBAlias::Delete() {
    ClearHits();
    if (state_ == State::Insert) {
        Cancel();
        return;
    }
    if (state_ == State::Edit) Cancel();
    if (pos_ < 0 || pos_ >= int(view_.size())) throw DBError(NoRowMessage());
    Row* r = view_[size_t(pos_)];
    if (kind_ != Memory) WriteDelete(*r);
    CopyToDeleted(*r);
    const int oldPos = pos_;
    view_.erase(view_.begin() + oldPos);
    rows_.erase(std::find_if(rows_.begin(), rows_.end(), [r](const auto& p) { return p.get() == r; }));
    pos_ = view_.empty() ? -1 : std::min(oldPos, int(view_.size()) - 1);
    atBof_ = atEof_ = false;
    if (!Quiet()) {
        emit RowRemoved(oldPos);
        emit CurrentChanged(pos_);
    }
}

void DBAlias::DeleteAll() {
    ClearHits();
    PostPending();
    if (view_.empty()) return;
    const std::vector<Row*> targets = view_;
    std::unordered_set<Row*> gone;
    for (Row* r : targets) {
        if (kind_ != Memory) WriteDelete(*r); // a failure keeps the rows not yet deleted
        CopyToDeleted(*r);
        gone.insert(r);
    }
    view_.clear();
    rows_.erase(
        std::remove_if(rows_.begin(), rows_.end(), [&](const auto& p) { return gone.count(p.get()) > 0; }),
        rows_.end());
    pos_ = -1;
    NotifyReset();
}

void DBAlias::CopyColumnsFrom(DBAlias* other) {
    if (!other) return;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const int src = other->FieldIndex(fields_[i].name);
        if (src >= 0) SetPendingValue(int(i), other->CurrentValue(src));
    }
}

void DBAlias::AppendFrom(DBAlias* other) {
    if (state_ != State::Browse) {
        CopyColumnsFrom(other);
        return;
    }
    Append();
    CopyColumnsFrom(other);
    Post();
}

void DBAlias::UpdateFrom(DBAlias* other) {
    if (!other) return;
    if (state_ != State::Browse) {
        CopyColumnsFrom(other);
        return;
    }
    Edit();
    CopyColumnsFrom(other);
    Post();
}

// ---------------------------------------------------------------- finding, filtering, ordering

bool DBAlias::Locate(const QString& columns, const QVariantList& values) {
    ClearHits();
    PostPending();
    std::vector<int> cols;
    for (const QString& name : columns.split(';', Qt::SkipEmptyParts)) {
        const int c = FieldIndex(name.trimmed());
        if (c < 0) return false;
        cols.push_back(c);
    }
    if (cols.empty() || int(cols.size()) != values.size()) return false;
    std::vector<QVariant> wanted;
    for (size_t k = 0; k < cols.size(); ++k)
        wanted.push_back(CoerceValue(values[int(k)], fields_[size_t(cols[k])]));
    size_t from = 0;
    // When the order in use begins with the searched columns, the rows are found by halving.
    const IndexDef* ix = ActiveIndex();
    bool ordered = ix && !ix->descending && ix->columnIndexes.size() >= cols.size();
    for (size_t k = 0; ordered && k < cols.size(); ++k) {
        const FieldClass cls = fields_[size_t(cols[k])].cls;
        ordered = ix->columnIndexes[k] == cols[k] && cls != FieldClass::Text && cls != FieldClass::Other;
    }
    if (ordered) {
        auto below = [&](const Row* r) {
            for (size_t k = 0; k < cols.size(); ++k) {
                const int c = cols[k];
                const int o = CompareValues(r->values[size_t(c)], wanted[k], fields_[size_t(c)].cls);
                if (o != 0) return o < 0;
            }
            return false;
        };
        from = size_t(std::partition_point(view_.begin(), view_.end(), below) - view_.begin());
    }
    if (!ordered && cols.size() == 1 && wanted[0].typeId() == QMetaType::LongLong) {
        // The common search for a key: one integer column, compared in place.
        const size_t c = size_t(cols[0]);
        const qlonglong key = *static_cast<const qlonglong*>(wanted[0].constData());
        for (size_t i = 0; i < view_.size(); ++i) {
            const QVariant& v = view_[i]->values[c];
            if (v.typeId() == QMetaType::LongLong ? *static_cast<const qlonglong*>(v.constData()) != key
                                                  : !SameValue(v, wanted[0], fields_[c].cls))
                continue;
            if (int(i) != pos_) {
                pos_ = int(i);
                atBof_ = atEof_ = false;
                NotifyCurrent();
            }
            return true;
        }
        return false;
    }
    for (size_t i = from; i < view_.size(); ++i) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k) {
            const int c = cols[k];
            all = SameValue(view_[i]->values[size_t(c)], wanted[k], fields_[size_t(c)].cls);
        }
        if (all) {
            if (int(i) != pos_) {
                pos_ = int(i);
                atBof_ = atEof_ = false;
                NotifyCurrent();
            }
            return true;
        }
        if (ordered) break; // past the place where the key would stand
    }
    return false;
}

bool DBAlias::Search(const QString& columns, const QString& text) {
    ClearHits();
    if (text.isEmpty() || text == QLatin1String("%")) return false;
    PostPending();
    const int remembered = pos_;
    if (view_.empty() || pos_ < 0) return false;
    if (atEof_) return false; // stands at its end: a step past the last row failed
    const bool contains = text.startsWith('%');
    const QString pattern = (contains ? text.mid(1) : text).toUpper();
    std::vector<int> cols;
    for (const QString& name : columns.split(';')) {
        if (name.isEmpty()) continue;
        const int c = FieldIndex(name);
        if (c >= 0) cols.push_back(c);
    }
    for (int i = pos_; i < int(view_.size()); ++i) {
        for (int c : cols) {
            const QString value = DisplayText(view_[size_t(i)]->values[size_t(c)]).toUpper();
            if (contains ? value.contains(pattern) : value.startsWith(pattern)) {
                if (i != pos_) {
                    pos_ = i;
                    atBof_ = atEof_ = false;
                    NotifyCurrent();
                }
                return true;
            }
        }
    }
    pos_ = remembered;
    return false;
}

bool DBAlias::SetFilter(const QString& expression) {
    filterError_.clear();
    PostPending();
    const QString text = expression.trimmed();
    if (text == filterText_) return true;
    std::unique_ptr<FilterExpr> parsed;
    if (!text.isEmpty()) {
        parsed = FilterExpr::Parse(text, fields_, &filterError_);
        if (!parsed) return false;
    }
    filter_ = std::move(parsed);
    filterText_ = text;
    RebuildView();
    pos_ = view_.empty() ? -1 : 0;
    atBof_ = true;
    atEof_ = view_.empty();
    NotifyReset();
    return true;
}

void DBAlias::AddIndex(const QString& name, const QString& columns) {
    if (IndexPosition(name) >= 0) return;
    IndexDef ix;
    ix.name = name;
    for (const QString& c : columns.split(';', Qt::SkipEmptyParts)) {
        const int i = FieldIndex(c.trimmed());
        if (i < 0) return; // an index over a missing column is not made
        ix.columns << fields_[size_t(i)].name;
        ix.columnIndexes.push_back(i);
    }
    if (ix.columnIndexes.empty()) return;
    indexes_.push_back(ix);
}

void DBAlias::SetIndex(const QString& name, int direction) {
    PostPending();
    const int at = IndexPosition(name);
    if (at < 0) return;
    IndexDef* ix = &indexes_[size_t(at)];
    const bool inUse = activeIndex_ == at;
    if (direction == 1)
        ix->descending = false;
    else if (direction == 2)
        ix->descending = true;
    else if (!inUse)
        ix->descending = false;
    else
        ix->descending = !ix->descending;
    Row* current = pos_ >= 0 ? view_[size_t(pos_)] : nullptr;
    activeIndex_ = at;
    RebuildView();
    const int p = current ? PositionOf(current) : -1;
    pos_ = p >= 0 ? p : (view_.empty() ? -1 : 0);
    NotifyReset();
}

// ---------------------------------------------------------------- structure and copies

DBField* DBAlias::AddField(const QString& name, int dataType, int precision, int size) {
    PostPending();
    if (DBField* existing = FieldByName(name)) return existing;
    fields_.push_back(DefForType(name, dataType, precision, size));
    fieldObjects_.push_back(std::make_unique<DBField>(this, int(fields_.size()) - 1));
    for (auto& r : rows_)
        r->values.emplace_back();
    NotifyReset();
    return fieldObjects_.back().get();
}

void DBAlias::RemoveField(const QString& name) {
    PostPending();
    const int c = FieldIndex(name);
    if (c < 0) return;
    fields_.erase(fields_.begin() + c);
    fieldObjects_.erase(fieldObjects_.begin() + c);
    for (size_t i = size_t(c); i < fieldObjects_.size(); ++i)
        fieldObjects_[i]->index_ = int(i);
    for (auto& r : rows_)
        r->values.erase(r->values.begin() + c);
    // Indexes over the column go; the others keep their columns by name.
    const QString inUse = IndexName();
    indexes_.erase(std::remove_if(indexes_.begin(), indexes_.end(),
                                  [&](const IndexDef& ix) {
                                      return std::find(ix.columnIndexes.begin(), ix.columnIndexes.end(), c) !=
                                             ix.columnIndexes.end();
                                  }),
                   indexes_.end());
    for (IndexDef& ix : indexes_)
        for (int& i : ix.columnIndexes)
            if (i > c) --i;
    activeIndex_ = inUse.isEmpty() ? -1 : IndexPosition(inUse);
    if (filter_) {
        QString error;
        filter_ = FilterExpr::Parse(filterText_, fields_, &error);
        if (!filter_) filterText_.clear();
    }
    Row* current = pos_ >= 0 ? view_[size_t(pos_)] : nullptr;
    RebuildView();
    const int p = current ? PositionOf(current) : -1;
    pos_ = p >= 0 ? p : (view_.empty() ? -1 : 0);
    NotifyReset();
}

DBAlias* DBAlias::CopyTo(const QString& newName, const QString& expression, const QString& columns) {
    if (!streamer_ || streamer_->FindAlias(newName) || newName.isEmpty()) return nullptr;
    PostPending();
    std::unique_ptr<FilterExpr> where;
    if (!expression.trimmed().isEmpty()) {
        QString error;
        where = FilterExpr::Parse(expression, fields_, &error);
        if (!where) return nullptr;
    }
    const bool all = columns.isEmpty() || columns == QLatin1String("*");
    std::vector<int> picked;
    const QString list = "," + columns.toUpper() + ",";
    for (size_t i = 0; i < fields_.size(); ++i)
        if (all || list.contains("," + fields_[i].name.toUpper() + ",")) picked.push_back(int(i));

    std::vector<FieldDef> defs;
    for (int i : picked) {
        FieldDef d = fields_[size_t(i)];
        d.baseTable.clear();
        d.baseColumn.clear();
        defs.push_back(d);
    }
    auto target = std::make_unique<DBAlias>(defs);
    target->rows_.reserve(view_.size());
    for (Row* r : view_) {
        if (where && !where->Matches(r->values)) continue;
        auto copy = std::make_unique<Row>();
        copy->values.reserve(picked.size());
        for (int i : picked)
            copy->values.push_back(r->values[size_t(i)]);
        copy->seq = target->nextSeq_++;
        target->rows_.push_back(std::move(copy));
    }
    if (all) {
        target->indexes_ = indexes_;
        target->activeIndex_ = activeIndex_;
    }
    target->RebuildView();
    target->pos_ = target->view_.empty() ? -1 : 0;
    target->deletedRows_ = std::make_unique<DBAlias>(defs);
    target->name_ = newName;
    target->kind_ = Memory;
    return streamer_->Register(std::move(target));
}

// ---------------------------------------------------------------- writing to the database

bool DBAlias::Writable(const FieldDef& f) const {
    if (kind_ == Table) return true;
    return !f.baseColumn.isEmpty() && f.baseTable.compare(writeTable_, Qt::CaseInsensitive) == 0;
}

QString DBAlias::ColumnName(const FieldDef& f) const {
    return f.baseColumn.isEmpty() ? f.name : f.baseColumn;
}

void DBAlias::RequireDatabase() const {
    if (!streamer_ || !streamer_->Connected()) throw DBError(QStringLiteral("Нет соединения с БД."));
    if (writeTable_.isEmpty())
        throw DBError(
            QStringLiteral("Набор данных «%1» нельзя изменить: запрос не из одной таблицы.").arg(name_));
}

QString DBAlias::KeyCondition(const Row& row) const {
    QStringList parts;
    bool hasKey = false;
    for (const FieldDef& f : fields_)
        hasKey = hasKey || (f.primaryKey && Writable(f));
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        if (!Writable(f) || (hasKey && !f.primaryKey)) continue;
        if (!hasKey && (f.cls == FieldClass::Float || f.memo || f.cls == FieldClass::Other)) continue;
        parts << DBStreamer::QuoteName(ColumnName(f)) + " <=> " + streamer_->Quote(row.values[i]);
    }
    QString sql = parts.join(QStringLiteral(" AND "));
    if (!hasKey) sql += QStringLiteral(" LIMIT 1");
    return sql;
}

void DBAlias::WriteInsert(Row& row) {
    RequireDatabase();
    QStringList names, values;
    int autoColumn = -1;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        if (!Writable(f)) continue;
        const QVariant& v = row.values[i];
        if (f.autoIncrement) {
            autoColumn = int(i);
            // Temporary keys (0 and below) never reach the database: it gives the key.
            if (IsNull(v) || NumberOf(v) <= 0) continue;
        }
        if (IsNull(v)) continue;
        names << DBStreamer::QuoteName(ColumnName(f));
        values << streamer_->Quote(v);
    }
    streamer_->Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(DBStreamer::QuoteName(writeTable_), names.join(','), values.join(',')));
    if (autoColumn >= 0) {
        const QVariant& v = row.values[size_t(autoColumn)];
        if (IsNull(v) || NumberOf(v) <= 0) row.values[size_t(autoColumn)] = streamer_->LastInsertId();
    }
}

void DBAlias::WriteUpdate(const Row& before, const Row& after) {
    QStringList sets;
    bool changed = false;
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& f = fields_[i];
        const QVariant& a = before.values[i];
        const QVariant& b = after.values[i];
        if (IsNull(a) == IsNull(b) && (IsNull(a) || a == b)) continue;
        changed = true;
        if (Writable(f) && streamer_)
            sets << DBStreamer::QuoteName(ColumnName(f)) + "=" + streamer_->Quote(b);
    }
    if (!changed) return;
    RequireDatabase();
    if (sets.isEmpty()) return; // only columns the query computed changed
    streamer_->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                           .arg(DBStreamer::QuoteName(writeTable_), sets.join(','), KeyCondition(before)));
}

void DBAlias::WriteDelete(const Row& row) {
    RequireDatabase();
    streamer_->Execute(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(DBStreamer::QuoteName(writeTable_), KeyCondition(row)));
}

} // namespace qm
